/*
 * Maps Unity texture format codes to the way the converter writes them. A table sorted by code
 * gives each code either a DDS with the DX10 header (with its DXGI number) or a PVR version 3 file
 * (with its pixel format and channel type), along with its block geometry. Codes missing from that
 * table fall back to the older DDS rows, which are the rows of findTextureFormat plus two extras.
 * unityTextureBlocks consults the sorted table first and then derives blocks from a legacy row's
 * fourCC or bit count. unityPixelOrder reads only the legacy rows.
 */
#include "assets/textures/UnityTextureFormats.h"

#include <algorithm>
#include <iterator>

namespace tarnwick {

namespace {

using enum UnityImageFormat::Container;

// Blocks are square. Uncompressed formats use a side of 1, so blockBytes is the size of one pixel,
// for example 16 for RGBAFloat. The PVR fields stay zero.
constexpr UnityImageFormat dx10(int32_t code, uint32_t dxgiFormat, int blockSide, int blockBytes) {
    return {code, dx10Dds, dxgiFormat, 0, 0, blockSide, blockSide, blockBytes};
}

// The DXGI number stays zero. Side and bytes are the same as for dx10.
constexpr UnityImageFormat pvrFile(int32_t code, uint64_t pixelFormat, uint32_t channelType,
                                   int blockSide, int blockBytes) {
    return {code, pvr, 0, pixelFormat, channelType, blockSide, blockSide, blockBytes};
}

// Rows must stay in ascending code order because the lookup is a binary search. Different codes
// may share a PVR pixel format, for example 48 and 54 both give 4x4 blocks of 16 bytes.
constexpr UnityImageFormat imageFormats[] = {
    dx10(9, dxgi::r16Unorm, 1, 2),                              // R16
    dx10(15, dxgi::r16Float, 1, 2),                             // RHalf
    dx10(16, dxgi::r16g16Float, 1, 4),                          // RGHalf
    dx10(17, dxgi::r16g16b16a16Float, 1, 8),                    // RGBAHalf
    dx10(18, dxgi::r32Float, 1, 4),                             // RFloat
    dx10(19, dxgi::r32g32Float, 1, 8),                          // RGFloat
    dx10(20, dxgi::r32g32b32a32Float, 1, 16),                   // RGBAFloat
    dx10(22, dxgi::r9g9b9e5SharedExp, 1, 4),                    // RGB9e5Float
    dx10(24, dxgi::bc6hUf16, 4, 16),                            // BC6H
    dx10(25, dxgi::bc7Unorm, 4, 16),                            // BC7
    dx10(26, dxgi::bc4Unorm, 4, 8),                             // BC4
    dx10(27, dxgi::bc5Unorm, 4, 16),                            // BC5
    pvrFile(34, pvr::etc1, pvr::unsignedByteNorm, 4, 8),        // ETC_RGB4
    pvrFile(41, pvr::eacR11, pvr::unsignedByteNorm, 4, 8),      // EAC_R
    pvrFile(42, pvr::eacR11, pvr::signedByteNorm, 4, 8),        // EAC_R_SIGNED
    pvrFile(43, pvr::eacRg11, pvr::unsignedByteNorm, 4, 16),    // EAC_RG
    pvrFile(44, pvr::eacRg11, pvr::signedByteNorm, 4, 16),      // EAC_RG_SIGNED
    pvrFile(45, pvr::etc2Rgb, pvr::unsignedByteNorm, 4, 8),     // ETC2_RGB4
    pvrFile(46, pvr::etc2RgbA1, pvr::unsignedByteNorm, 4, 8),   // ETC2_RGB4_PUNCHTHROUGH_ALPHA
    pvrFile(47, pvr::etc2Rgba, pvr::unsignedByteNorm, 4, 16),   // ETC2_RGBA8
    pvrFile(48, pvr::astc4x4, pvr::unsignedByteNorm, 4, 16),    // ASTC_RGB_4x4
    pvrFile(49, pvr::astc5x5, pvr::unsignedByteNorm, 5, 16),    // ASTC_RGB_5x5
    pvrFile(50, pvr::astc6x6, pvr::unsignedByteNorm, 6, 16),    // ASTC_RGB_6x6
    pvrFile(51, pvr::astc8x8, pvr::unsignedByteNorm, 8, 16),    // ASTC_RGB_8x8
    pvrFile(52, pvr::astc10x10, pvr::unsignedByteNorm, 10, 16), // ASTC_RGB_10x10
    pvrFile(53, pvr::astc12x12, pvr::unsignedByteNorm, 12, 16), // ASTC_RGB_12x12
    pvrFile(54, pvr::astc4x4, pvr::unsignedByteNorm, 4, 16),    // ASTC_RGBA_4x4
    pvrFile(55, pvr::astc5x5, pvr::unsignedByteNorm, 5, 16),    // ASTC_RGBA_5x5
    pvrFile(56, pvr::astc6x6, pvr::unsignedByteNorm, 6, 16),    // ASTC_RGBA_6x6
    pvrFile(57, pvr::astc8x8, pvr::unsignedByteNorm, 8, 16),    // ASTC_RGBA_8x8
    pvrFile(58, pvr::astc10x10, pvr::unsignedByteNorm, 10, 16), // ASTC_RGBA_10x10
    pvrFile(59, pvr::astc12x12, pvr::unsignedByteNorm, 12, 16), // ASTC_RGBA_12x12
    dx10(62, dxgi::r8g8Unorm, 1, 2),                            // RG16
    dx10(63, dxgi::r8Unorm, 1, 1),                              // R8
    pvrFile(66, pvr::astc4x4, pvr::signedFloat, 4, 16),         // ASTC_HDR_4x4
    pvrFile(67, pvr::astc5x5, pvr::signedFloat, 5, 16),         // ASTC_HDR_5x5
    pvrFile(68, pvr::astc6x6, pvr::signedFloat, 6, 16),         // ASTC_HDR_6x6
    pvrFile(69, pvr::astc8x8, pvr::signedFloat, 8, 16),         // ASTC_HDR_8x8
    pvrFile(70, pvr::astc10x10, pvr::signedFloat, 10, 16),      // ASTC_HDR_10x10
    pvrFile(71, pvr::astc12x12, pvr::signedFloat, 12, 16),      // ASTC_HDR_12x12
    dx10(72, dxgi::r16g16Unorm, 1, 4),                          // RG32
    pvrFile(73, pvr::rgb(16), pvr::unsignedShortNorm, 1, 6),    // RGB48
    dx10(74, dxgi::r16g16b16a16Unorm, 1, 8),                    // RGBA64
    dx10(75, dxgi::r8Snorm, 1, 1),                              // R8_SIGNED
    dx10(76, dxgi::r8g8Snorm, 1, 2),                            // RG16_SIGNED
    pvrFile(77, pvr::rgb(8), pvr::signedByteNorm, 1, 3),        // RGB24_SIGNED
    dx10(78, dxgi::r8g8b8a8Snorm, 1, 4),                        // RGBA32_SIGNED
    dx10(79, dxgi::r16Snorm, 1, 2),                             // R16_SIGNED
    dx10(80, dxgi::r16g16Snorm, 1, 4),                          // RG32_SIGNED
    pvrFile(81, pvr::rgb(16), pvr::signedShortNorm, 1, 6),      // RGB48_SIGNED
    dx10(82, dxgi::r16g16b16a16Snorm, 1, 8),                    // RGBA64_SIGNED
};
// A row added out of order breaks the build instead of silently making the lookup miss.
static_assert(std::ranges::is_sorted(imageFormats, {}, &UnityImageFormat::code));

constexpr uint32_t fourCC(const char (&code)[5]) {
    // Packs the four characters with the first in the lowest byte, which is how DDS stores a
    // fourCC. This lets the switch below compare a row's value directly against a literal.
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

using enum PixelPermutation;
using enum LinearSize;

// Formats of Unity 5.5 that the older DDS layout holds and the table of findTextureFormat lacks,
// because those codes meant something else before.
constexpr TextureFormat legacyDdsFormats[] = {
    {14, TextureFileKind::Dds, 0x41, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, Unchanged,
     None, 0},                                                                          // BGRA32
    {21, TextureFileKind::Dds, 0x4, fourCC("YUY2"), 0, 0, 0, 0, 0, Unchanged, None, 0}, // YUY2
};

} // namespace

const UnityImageFormat* findUnityImageFormat(int32_t code) {
    // lower_bound lands on the first row whose code is not less than the one asked for, so the
    // equality test is still needed. For example, code 10 lands on row 15 and yields nullptr.
    const auto* found = std::ranges::lower_bound(imageFormats, code, {}, &UnityImageFormat::code);
    return found != std::end(imageFormats) && found->code == code ? found : nullptr;
}

const TextureFormat* findUnityLegacyDdsFormat(int32_t code) {
    // The rows of findTextureFormat are searched first, so the two extra rows answer only codes it
    // does not return.
    if (const TextureFormat* format = findTextureFormat(code))
        return format;
    for (const TextureFormat& format : legacyDdsFormats)
        if (format.code == code)
            return &format;
    return nullptr;
}

PixelPermutation unityPixelOrder(int32_t code) {
    const TextureFormat* legacy = findUnityLegacyDdsFormat(code);
    // Codes without a legacy row keep their bytes in order.
    return legacy ? legacy->order : PixelPermutation::Unchanged;
}

std::optional<TextureBlocks> unityTextureBlocks(int32_t code) {
    // The sorted table wins over any legacy row for the same code.
    if (const UnityImageFormat* image = findUnityImageFormat(code))
        return TextureBlocks{image->blockWidth, image->blockHeight, image->blockBytes};
    const TextureFormat* legacy = findUnityLegacyDdsFormat(code);
    // Legacy rows for files other than DDS give no blocks.
    if (!legacy || legacy->fileKind != TextureFileKind::Dds)
        return std::nullopt;
    switch (legacy->fourCC) {
    case 0:
        // A fourCC of 0 marks an uncompressed layout whose size comes from its bit count. For
        // example, BGRA32 at 32 bits gives 1 x 1 blocks of 4 bytes.
        return TextureBlocks{1, 1, static_cast<int>(legacy->rgbBitCount / 8)};
    case fourCC("DXT1"):
        return TextureBlocks{4, 4, 8};
    case fourCC("YUY2"):
        // Two pixels share 4 bytes.
        return TextureBlocks{2, 1, 4};
    default:
        // Every other fourCC is taken as 4 x 4 blocks of 16 bytes.
        return TextureBlocks{4, 4, 16};
    }
}

} // namespace tarnwick
