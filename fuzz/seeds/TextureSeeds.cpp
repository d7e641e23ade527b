#include "SeedWriter.h"

#include "assets/textures/TextureConverter.h"
#include "export/LegacyTextureConverter.h"
#include "fixtures/AssetsBuilder.h"
#include "fuzz/FuzzInput.h"

namespace tarnwick::fuzz {

namespace {

using fixtures::TextureSpec;

// Every format code the converters know, and one they do not.
constexpr int32_t formatCodes[] = {1, 2, 3, 4, 5, 7, 10, 12, 13, 30, 31, 32, 33, 14};

// Pixel bytes of the full-size level of a picture `width` × `height` in the format.
std::size_t levelSize(int32_t format, int32_t width, int32_t height) {
    const auto blocks = static_cast<std::size_t>((width + 3) / 4 * ((height + 3) / 4));
    const auto area = static_cast<std::size_t>(width * height);
    switch (format) {
    case 1:
        return area;
    case 2:
    case 7:
    case 13:
        return area * 2;
    case 3:
        return area * 3;
    case 4:
    case 5:
        return area * 4;
    case 10:
    case 30:
    case 31:
    case 32:
    case 33:
        return blocks * 8;
    default:
        return blocks * 16;
    }
}

TextureSpec textureOf(int32_t format, VersionDigits version, int32_t width, int32_t height,
                      uint8_t mipMapFlag = 0) {
    TextureSpec spec;
    spec.width = width;
    spec.height = height;
    spec.format = format;
    spec.mipMapFlag = mipMapFlag;
    spec.pixelStart = static_cast<int>(pixelDataStart(version));
    spec.pixels.resize(levelSize(format, width, height));
    for (std::size_t i = 0; i < spec.pixels.size(); ++i)
        spec.pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    return spec;
}

std::vector<uint8_t> withMode(uint8_t mode, const std::vector<uint8_t>& texture) {
    return InputWriter().u8(mode).bytes(texture).take();
}

// The three layouts: pixels at 56, 52 and 48, with the layout bits DdsImportInput reads.
struct Layout {
    VersionDigits version;
    uint8_t bits;
};
constexpr Layout layouts[] = {{{3, 5}, 0 << DdsImportInput::layoutShift},
                              {{3, 4}, 1 << DdsImportInput::layoutShift},
                              {{2, 6}, 2 << DdsImportInput::layoutShift}};

} // namespace

// Texture data of every format in every version, a mip-mapped one, sides that are no multiple
// of four, and data whose layout the converter finds for itself.
void writeConvertTextureSeeds(SeedWriter& seeds) {
    for (int32_t format : formatCodes)
        for (uint8_t choice = 0; choice < textureVersions.size(); ++choice)
            seeds.add(withMode(
                choice, fixtures::textureData(textureOf(format, textureVersions[choice], 4, 4))));
    for (const Layout& layout : layouts) {
        seeds.add(withMode(6, fixtures::textureData(textureOf(3, layout.version, 5, 3))));
        seeds.add(withMode(7 | convertFlipBit,
                           fixtures::textureData(textureOf(10, layout.version, 8, 8, 1))));
    }
    seeds.add(withMode(3 | convertFlipBit, fixtures::textureData(textureOf(12, {4, 6}, 6, 5, 1))));
}

// The files both converters write for every format, whole and cut short.
void writeDdsImageSeeds(SeedWriter& seeds) {
    for (int32_t format : formatCodes) {
        if (format == 14)
            continue;
        for (const auto& [width, height] : {std::pair{4, 4}, std::pair{5, 3}}) {
            const std::vector<uint8_t> data =
                fixtures::textureData(textureOf(format, {4, 6}, width, height));
            std::vector<uint8_t> converted = convertTexture(data, {4, 6}).bytes;
            seeds.add(converted);
            seeds.add(TEXtoDDS(data));
            converted.resize(converted.size() - 3);
            seeds.add(converted);
        }
    }
}

// Raw texture files with the DDS files converted from them, inside an image with room around
// the window; and, in round-trip mode, texture data of every layout for the target to convert.
void writeDdsImportSeeds(SeedWriter& seeds) {
    for (int32_t format : formatCodes) {
        if (format >= 14)
            continue;
        for (const Layout& layout : layouts) {
            const std::vector<uint8_t> tex =
                fixtures::textureData(textureOf(format, layout.version, 4, 2));
            const std::vector<uint8_t> dds = convertTexture(tex, layout.version).bytes;
            DdsImportInput input;
            input.flags = layout.bits;
            input.imageLength = static_cast<uint16_t>(32 + tex.size() + 16);
            input.windowOffset = 32;
            input.windowSize = static_cast<int16_t>(tex.size());
            input.texLength = static_cast<uint16_t>(tex.size());
            input.tex = tex;
            input.dds = dds;
            seeds.add(input.write());
            input.flags = layout.bits | DdsImportInput::manualBit | DdsImportInput::reverseBit;
            seeds.add(input.write());
            input.flags = layout.bits | DdsImportInput::roundTripBit;
            input.dds = {};
            seeds.add(input.write());
        }
    }
}

} // namespace tarnwick::fuzz
