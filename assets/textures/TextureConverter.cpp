/*
 * Turns Texture2D data, or a typed TextureImage, into a complete DDS or PVR file held in memory.
 * Both entry paths look up a TextureFormat row and build a TextureImage whose pixel span points
 * into the caller's bytes. They then hand it to writeTextureFile, which picks the header writer by
 * the row's file kind and afterwards appends the pixels reordered by the row's permutation. The
 * header writers only append, so the header has to go in before appendPermuted runs. The caller's
 * data has to stay alive until the call returns, because the image only views it.
 */
#include "assets/textures/TextureConverter.h"

#include "assets/AssetsErrors.h"
#include "assets/textures/DdsHeader.h"
#include "assets/textures/PixelPermutation.h"
#include "assets/textures/PvrHeader.h"
#include "assets/textures/TextureFormats.h"

#include <algorithm>
#include <bit>

namespace tarnwick {

namespace {

// Rounds value / 2 to the nearest integer, ties to even.
int64_t halfRoundedToEven(int64_t value) {
    // Division truncates toward zero, and an odd quotient is then moved one step away from zero: 7
    // gives 3, then 4; 5 gives 2, which stays; -7 gives -3, then -4.
    int64_t half = value / 2;
    if (value % 2 != 0 && half % 2 != 0)
        half += value > 0 ? 1 : -1;
    return half;
}

uint32_t linearSizeOf(const TextureFormat& format, const TextureImage& image, bool chain) {
    // Without a mip chain, the linear size field is written as 0.
    if (!chain)
        return 0;
    const int64_t area = int64_t(image.width) * image.height;
    switch (format.linearSize) {
    case LinearSize::HalfArea:
        // DXT1 at 256 × 256 gives 65536 / 2 = 32768; DXT5 (Area) gives 65536.
        return static_cast<uint32_t>(halfRoundedToEven(area));
    case LinearSize::Area:
        return static_cast<uint32_t>(area);
    case LinearSize::None:
        break;
    }
    return 0;
}

std::span<const uint8_t> pixelBytes(std::span<const uint8_t> data, const TextureHeader& texture) {
    // A zero or negative declared size yields no pixels, so the file is the header alone.
    if (texture.pixelDataSize <= 0)
        return {};
    const std::size_t declared = static_cast<std::size_t>(texture.pixelDataSize);
    const std::size_t held = data.size() - texture.pixelStart;
    // Only the declared count is taken; bytes past it are ignored. For example, 1000 bytes with
    // pixels starting at 100 hold 900, so a declared 950 throws.
    if (declared > held)
        throw DamagedFileError("texture data holds " + std::to_string(held) +
                               " pixel bytes after position " + std::to_string(texture.pixelStart) +
                               " but declares " + std::to_string(declared));
    return data.subspan(texture.pixelStart, declared);
}

// The header fields every DDS shares; `chain` announces a mip chain.
DdsHeader ddsHeaderOf(const TextureImage& image, bool chain) {
    DdsHeader header;
    constexpr uint32_t flags =
        dds::flagCaps | dds::flagHeight | dds::flagWidth | dds::flagPixelFormat;
    // mipMapCount is filled in either way, but only a chain sets the flag that tells readers to
    // use it.
    header.flags = chain ? flags | dds::flagMipMapCount : flags;
    header.height = static_cast<uint32_t>(image.height);
    header.width = static_cast<uint32_t>(image.width);
    header.mipMapCount = static_cast<uint32_t>(image.mipCount);
    header.caps = chain ? dds::capsComplex | dds::capsTexture | dds::capsMipMap : dds::capsTexture;
    return header;
}

void writeDds(std::vector<uint8_t>& out, const TextureFormat& format, const TextureImage& image,
              bool chain) {
    DdsHeader header = ddsHeaderOf(image, chain);
    header.pitchOrLinearSize = linearSizeOf(format, image, chain);
    header.pixelFormatFlags = format.pixelFormatFlags;
    // Both the FourCC and the masks are copied, and the row leaves zero whichever of them its
    // layout does not use.
    header.fourCC = format.fourCC;
    header.rgbBitCount = format.rgbBitCount;
    header.redMask = format.redMask;
    header.greenMask = format.greenMask;
    header.blueMask = format.blueMask;
    header.alphaMask = format.alphaMask;
    writeDDSheader(out, header);
}

void writePvr(std::vector<uint8_t>& out, uint64_t pixelFormat, uint32_t channelType,
              const TextureImage& image) {
    PvrHeader header;
    header.pixelFormat = pixelFormat;
    header.channelType = channelType;
    header.height = static_cast<uint32_t>(image.height);
    header.width = static_cast<uint32_t>(image.width);
    header.mipMapCount = static_cast<uint32_t>(image.mipCount);
    writePVRheader(out, header);
}

// Bytes of the full-size level: whole blocks across and down.
uint32_t topLevelBytes(const TextureBlocks& blocks, const TextureImage& image) {
    const auto count = [](int32_t side, int block) {
        // Partial blocks count as whole ones: BC7 at 10 × 10 with 4 × 4 blocks of 16 bytes gives 3
        // × 3 × 16 = 144 bytes; a side of zero or less gives 0.
        return side > 0 ? (int64_t(side) + block - 1) / block : 0;
    };
    return static_cast<uint32_t>(count(image.width, blocks.width) *
                                 count(image.height, blocks.height) * blocks.bytes);
}

// A DDS with the DX10 header (DDS_HEADER_DXT10 after the DDS header).
void writeDx10Dds(std::vector<uint8_t>& out, const TextureFormat& format, const TextureImage& image,
                  bool chain) {
    // Block formats announce the linear size of the top level; uncompressed ones announce the row
    // pitch instead, for example RGBAFloat at width 64 gives 64 × 16 = 1024.
    const bool blocks = format.blocks.width > 1;
    DdsHeader header = ddsHeaderOf(image, chain);
    header.flags |= blocks ? dds::flagLinearSize : dds::flagPitch;
    header.pitchOrLinearSize =
        blocks ? topLevelBytes(format.blocks, image)
               : static_cast<uint32_t>(std::max(image.width, 0) * format.blocks.bytes);
    header.pixelFormatFlags = dds::pixelsFourCC;
    header.fourCC = dds::dx10FourCC;
    writeDDSheader(out, header);
    // The DX10 extension has to follow the DDS header directly, so this order is required.
    writeDx10Header(out, format.dxgiFormat);
}

// The file of the format's row, its pixels reordered by the row.
void writeTextureFile(const TextureFormat& format, const TextureImage& image, bool chain,
                      ConvertedTexture& out) {
    // Dx10Dds rows also get ".dds".
    out.extension = format.fileKind == TextureFileKind::Pvr ? ".pvr" : ".dds";
    // clear() keeps the vector's capacity, which is what lets the out-parameter overloads reuse
    // one buffer across calls.
    out.bytes.clear();
    out.bytes.reserve(dds::dx10HeaderSize + image.pixels.size());
    switch (format.fileKind) {
    case TextureFileKind::Dds:
        writeDds(out.bytes, format, image, chain);
        break;
    case TextureFileKind::Dx10Dds:
        writeDx10Dds(out.bytes, format, image, chain);
        break;
    case TextureFileKind::Pvr:
        writePvr(out.bytes, format.pvrPixelFormat, format.pvrChannelType, image);
        break;
    }
    // The header is already in place, so the pixels land after it; trailing bytes that do not fill
    // a unit are copied unchanged.
    appendPermuted(out.bytes, image.pixels, format.order);
}

} // namespace

int32_t fullMipChainLength(int32_t width, int32_t height) {
    const int32_t larger = std::max(width, height);
    // bit_width counts the halvings down to 1: 256 gives 9 levels, and 300 also gives 9 because
    // 256 ≤ 300 < 512.
    return larger > 0 ? static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(larger))) : 1;
}

ConvertedTexture convertTexture(std::span<const uint8_t> textureData, VersionDigits digits,
                                Argb4444Order argb4444) {
    ConvertedTexture converted;
    convertTexture(textureData, digits, converted, argb4444);
    return converted;
}

void convertTexture(std::span<const uint8_t> textureData, VersionDigits digits,
                    ConvertedTexture& out, Argb4444Order argb4444) {
    const TextureHeader texture = readTextureHeader(textureData, digits);
    const TextureFormat* format = findTextureFormat(texture.format, argb4444);
    if (format == nullptr)
        throw UnsupportedFormatError("texture format " + std::to_string(texture.format) +
                                     " is not supported");
    // Only the exact value 1 means a chain; any other value writes a single level.
    const bool chain = texture.mipMapFlag == 1;
    const TextureImage image{.width = texture.width,
                             .height = texture.height,
                             .format = texture.format,
                             .mipCount =
                                 chain ? fullMipChainLength(texture.width, texture.height) : 1,
                             .pixels = pixelBytes(textureData, texture)};
    writeTextureFile(*format, image, chain, out);
}

ConvertedTexture convertTextureImage(const TextureImage& image) {
    ConvertedTexture converted;
    convertTextureImage(image, converted);
    return converted;
}

void convertTextureImage(const TextureImage& image, ConvertedTexture& out) {
    // A damaged mip count still gives a file of one level at least.
    TextureImage levels = image;
    levels.mipCount = std::max(image.mipCount, 1);
    // Uses the Unity 5.5 numbering, so code 2 always gets the alpha-high ARGB4444 row, and the
    // rows of that numbering that are written with the DX10 header are reachable here.
    const TextureFormat* format = findUnityTextureFormat(image.format);
    if (format == nullptr)
        throw UnsupportedFormatError("texture format " + std::to_string(image.format) +
                                     " is not supported");
    // A mip chain is announced exactly when more than one level is present.
    writeTextureFile(*format, levels, levels.mipCount > 1, out);
}

} // namespace tarnwick
