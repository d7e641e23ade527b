/*
 * Builds the synthetic inputs the benchmarks share through the fixtures builders: a version-15
 * assets file with a repeating mix of four object kinds, and DXT5 Texture2D data filled with
 * random blocks.
 */
#include "SyntheticAssets.h"

#include "fixtures/AssetsBuilder.h"

#include <random>
#include <string>

namespace tarnwick::bench {

std::vector<uint8_t> syntheticAssetsFile(int objectCount) {
    using namespace tarnwick::fixtures;
    AssetsBuilder builder(15, "5.0.2f1");
    builder.typeRecords({1, 4, 21, 28, 49, 114});
    const std::vector<uint8_t> component(92, 0x5A);
    TextureSpec smallTexture;
    smallTexture.format = 10;
    smallTexture.pixels.assign(32, 0x33);
    for (int i = 0; i < objectCount; ++i) {
        const std::string name = "Object_" + std::to_string(i);
        // The value i % 4 cycles through component, material, text and texture, so 200,000 objects
        // give 50,000 of each.
        switch (i % 4) {
        case 0:
            builder.add(1, component);
            break;
        case 1:
            builder.add(21, namedObject(name + ":mat", std::vector<uint8_t>(72, 1)));
            break;
        case 2:
            builder.add(
                49, textAsset(name, "GAME line of text for translators, about eighty bytes long."));
            break;
        default:
            builder.add(28, texture(name, smallTexture));
            break;
        }
    }
    return builder.build().bytes;
}

std::vector<uint8_t> dxt5TextureData(int side, bool mipChain, unsigned seed) {
    std::size_t bytes = 0;
    // Counts 16-byte blocks level by level. For side 2048, level 0 is 512 × 512 × 16 = 4,194,304
    // bytes. With the chain, levels are added down to 1 × 1, which rounds up to one block; s then
    // becomes 0 and the loop stops.
    for (int s = side; s >= 1; s /= 2) {
        bytes += std::size_t((s + 3) / 4) * std::size_t((s + 3) / 4) * 16;
        if (!mipChain)
            break;
    }
    std::vector<uint8_t> pixels(bytes);
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(seed);
    for (uint8_t& b : pixels)
        b = static_cast<uint8_t>(random());
    return fixtures::textureData(
        {side, side, 12, uint8_t(mipChain ? 1 : 0), std::move(pixels), 56});
}

} // namespace tarnwick::bench
