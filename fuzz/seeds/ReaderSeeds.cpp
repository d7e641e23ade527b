/*
 * Writes four seeds, one per table layout (versions 8, 9, 14 and 15). Each seed holds the same
 * nine objects of classes 21, 28, 48, 49, 83, 128, 152 and 114, with two audio clips, one in resS
 * and one inline.
 */
#include "SeedWriter.h"

#include "fixtures/AssetsBuilder.h"

namespace tarnwick::fuzz {

// Small files of every layout with one object of each class the classifier reads.
void writeReaderSeeds(SeedWriter& seeds) {
    using namespace tarnwick::fixtures;
    TextureSpec dxt5;
    dxt5.format = 12;
    dxt5.pixels.assign(16, 0x77);
    for (int version : {8, 9, 14, 15}) {
        AssetsBuilder builder(version, "4.6.1f1");
        // Only the version 8 layout gets the trailing part, and only versions 14 and up get type
        // records for −1, 28 and 49.
        if (version == 8)
            builder.trailing();
        if (version >= 14)
            builder.typeRecords({-1, 28, 49});
        builder.add(21, namedObject("Mat", std::vector<uint8_t>(8, 1)))
            .add(28, texture("Logo", dxt5))
            .add(48, shaderObject("Hidden/Blit", "Shader {}"))
            .add(49, textAsset("Lines", "GAME text"))
            .add(83, audioInResS("Theme", 14, 100, 16))
            .add(83, audioInline("Shot", "OggS data"))
            .add(128, namedObject("Font", std::vector<uint8_t>(60, 0)))
            .add(152, movieTexture("Intro", "OggS movie"))
            .add(114, std::vector<uint8_t>(12, 0));
        seeds.add(builder.build().bytes);
    }
}

} // namespace tarnwick::fuzz
