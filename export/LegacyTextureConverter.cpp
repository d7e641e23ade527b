/*
 * Converts a texture object to DDS the older way: a fixed header taken from a table of templates,
 * chosen by the format byte and the mip-map flag byte, gets the texture's width and height patched
 * in and is followed by the pixel bytes, each 4-byte unit reversed for the templates that ask for
 * it. Only the ARGB4444 template changes further, its masks taken from the order passed in.
 */
#include "export/LegacyTextureConverter.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/textures/DdsHeader.h"
#include "assets/textures/PixelPermutation.h"
#include "assets/textures/TextureLayout.h"

#include <array>
#include <string>

namespace tarnwick {

namespace {

// The pixels are read from where the layout of version 3.5 on has them, in every layout.
constexpr std::size_t legacyPixelStart = pixelStartFrom3_5;
// Input shorter than this is refused, since the width, height, format and flag bytes would lie
// beyond the end.
constexpr std::size_t fieldsRead =
    textureFieldsEnd; // width, height, pixel size, format, mip-map flag

constexpr uint32_t dxt1 = dds::fourCC("DXT1"), dxt3 = dds::fourCC("DXT3"),
                   dxt5 = dds::fourCC("DXT5");

struct LegacyTemplate {
    // A format byte is 0..255, so the -1 entry never matches in templateFor and is reached only as
    // the fallback.
    int code;       // format byte; -1 for the fallback
    bool mipMapped; // DXT1 only: the template of a set flag byte
    // When set, each 4-byte pixel unit is written in reverse byte order.
    bool reverseUnits;
    // Every template's height and width are zero; TEXtoDDS fills them from the texture.
    DdsHeader header; // height and width are replaced
};

// flags, height, width, pitch, mips, pf flags, fourCC, bits, red, green, blue, alpha, caps, caps2
constexpr std::array<LegacyTemplate, 10> templates = {{
    {1,
     false,
     true,
     {0x1007, 0, 0, 0, 0, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x1002, 0}},
    {2,
     false,
     false,
     {0x81007, 0, 0, 32768, 0, 0x41, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 0x1000, 0}},
    {3, false, false, {0x81007, 0, 0, 49152, 0, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0x1000, 0}},
    {4,
     false,
     false,
     {0x100F, 0, 0, 1024, 0, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x1000, 0}},
    {5,
     false,
     true,
     {0x81007, 0, 0, 65536, 0, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x1000, 0}},
    {7, false, false, {0x81007, 0, 0, 32768, 0, 0x40, 0, 16, 0xF800, 0x07E0, 0x001F, 0, 0x1000, 0}},
    {10, false, false, {0x81007, 0, 0, 8192, 0, 0x4, dxt1, 0, 0, 0, 0, 0, 0x1000, 0}},
    {10, true, false, {0xA1007, 0, 0, 8192, 8, 0x4, dxt1, 0, 0, 0, 0, 0, 0x401008, 0}},
    {11, false, false, {0x81007, 0, 0, 16384, 0, 0x4, dxt3, 0, 0, 0, 0, 0, 0x1000, 0}},
    {-1, false, false, {0x81007, 0, 0, 16384, 0, 0x4, dxt5, 0, 0, 0, 0, 0, 0x1000, 0}},
}};

const LegacyTemplate& templateFor(uint8_t code, bool mipMapped) {
    // The first match wins; for code 10 the mip-map flag must also match, so a set flag selects
    // the second DXT1 entry. Code 11 gives the DXT3 entry, while a code with no entry, such as 12,
    // falls through to the last, DXT5, template.
    for (const LegacyTemplate& candidate : templates)
        if (candidate.code == code && (code != 10 || candidate.mipMapped == mipMapped))
            return candidate;
    return templates.back();
}

} // namespace

std::vector<uint8_t> TEXtoDDS(std::span<const uint8_t> textureData, Argb4444Order argb4444) {
    if (textureData.size() < fieldsRead)
        throw DamagedFileError("texture data of " + std::to_string(textureData.size()) +
                               " bytes is shorter than the fields the converter reads (" +
                               std::to_string(fieldsRead) + " bytes)");
    // Fields are read at fixed offsets rather than in sequence, so each read seeks to its own
    // position.
    ByteReader reader(textureData, textureWidthAt);
    const uint32_t width = reader.readU32LE();
    const uint32_t height = reader.readU32LE();
    reader.seek(textureFormatAt);
    const uint8_t code = reader.readU8();
    reader.seek(textureMipMapFlagAt);
    // Any nonzero flag byte counts as a mip-mapped texture.
    const bool mipMapped = reader.readU8() != 0;

    const LegacyTemplate& chosen = templateFor(code, mipMapped);
    // A copy, so patching the size and masks leaves the shared table unchanged.
    DdsHeader header = chosen.header;
    header.height = height;
    header.width = width;
    // Tested on the chosen template, not the raw byte, so a fallback texture never gets these
    // masks.
    if (chosen.code == 2) {
        const ChannelMasks masks = argb4444Masks(argb4444);
        header.redMask = masks.red;
        header.greenMask = masks.green;
        header.blueMask = masks.blue;
        header.alphaMask = masks.alpha;
    }
    // Data ending at or before the pixel start yields a header-only file instead of an error.
    const std::span<const uint8_t> pixels = textureData.size() > legacyPixelStart
                                                ? textureData.subspan(legacyPixelStart)
                                                : std::span<const uint8_t>();
    std::vector<uint8_t> out;
    out.reserve(dds::headerSize + pixels.size());
    writeDDSheader(out, header);
    // Only the Alpha8 and ARGB32 templates set reverseUnits; all other formats copy their bytes
    // unchanged.
    appendPermuted(out, pixels,
                   chosen.reverseUnits ? PixelPermutation::Reverse4 : PixelPermutation::Unchanged);
    return out;
}

} // namespace tarnwick
