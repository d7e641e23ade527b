#include "SeedWriter.h"

#include "fixtures/AssetsBuilder.h"
#include "fuzz/FuzzInput.h"

#include <string_view>

namespace tarnwick::fuzz {

namespace {

using namespace tarnwick::fixtures;

// One object of each class whose window the import takes apart differently: named with a
// length-prefixed window (text, shader, audio), named without (texture, movie, material) and
// without a name.
BuiltAssets assetsOf(int32_t version) {
    TextureSpec logo;
    logo.pixels.assign(16, 0x5A);
    AssetsBuilder builder(version, version == 15 ? "5.0.2f1" : "4.6.1f1");
    if (version == 8)
        builder.trailing();
    if (version >= 14)
        builder.typeRecords({-1, 28, 49});
    builder.add(49, textAsset("Intro", "GAME start"))
        .add(49, textAsset("Sys", "\"SYS counted short"))
        .add(48, shaderObject("Hidden/Blit", "Shader {}"))
        .add(83, audioInline("Shot", "OggS data"))
        .add(28, texture("Logo", logo))
        .add(152, movieTexture("Intro", "OggS movie"))
        .add(21, namedObject("Mat", std::vector<uint8_t>(8, 1)))
        .add(114, std::vector<uint8_t>(12, 3));
    return builder.build();
}

constexpr int objectCount = 8;

} // namespace

// Every object of small files of each table layout, with a longer, a shorter and an empty
// replacement; "Fix Import (test)" on and off; one row with a cell that no longer matches.
void writeRebuildSeeds(SeedWriter& seeds) {
    constexpr std::string_view replacements[] = {"a longer replacement of the data", "short", ""};
    for (int32_t version : {8, 9, 14, 15}) {
        const BuiltAssets assets = assetsOf(version);
        for (uint16_t entry = 0; entry < objectCount; ++entry) {
            for (std::string_view replacement : replacements) {
                RebuildInput input;
                input.flags = replacement.empty() ? RebuildInput::fixImportOffBit : 0;
                input.entry = entry;
                input.imageLength = static_cast<uint16_t>(assets.bytes.size());
                input.image = assets.bytes;
                input.replacement = {reinterpret_cast<const uint8_t*>(replacement.data()),
                                     replacement.size()};
                seeds.add(input.write());
            }
        }
    }
    const BuiltAssets assets = assetsOf(9);
    RebuildInput stale;
    stale.flags = RebuildInput::replaceCellBit;
    stale.cellColumn = 1; // SIZE
    stale.cellValue = 9;
    stale.imageLength = static_cast<uint16_t>(assets.bytes.size());
    stale.image = assets.bytes;
    seeds.add(stale.write());
}

} // namespace tarnwick::fuzz
