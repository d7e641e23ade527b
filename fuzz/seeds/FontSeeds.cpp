#include "SeedWriter.h"

#include "fixtures/AssetsBuilder.h"

namespace tarnwick::fuzz {

// Ordinary fonts with embedded data, several names and fallbacks, and fonts with a character or
// kerning table.
void writeFontSeeds(SeedWriter& seeds) {
    using fixtures::FontSpec;
    FontSpec plain;
    plain.fontData = {0, 1, 0, 0, 0, 4, 0x80, 0, 3, 0x70};
    seeds.add(fixtures::fontData(plain));

    FontSpec named = plain;
    named.names = {"Arial", "Liberation Sans", ""};
    named.fallbacks = {{0, 12}, {1, -3}};
    named.fontData.clear();
    seeds.add(fixtures::fontData(named));

    FontSpec characters = plain;
    characters.characterRects = 2;
    seeds.add(fixtures::fontData(characters));

    FontSpec kerning = plain;
    kerning.kerningValues = 1;
    seeds.add(fixtures::fontData(kerning));
}

} // namespace tarnwick::fuzz
