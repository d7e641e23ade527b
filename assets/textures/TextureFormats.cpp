/*
 * Holds one constexpr table of TextureFormat rows, built by four helpers, that ties format codes
 * and file header values to how the converter writes each format and how the preview decodes it.
 * Every lookup scans the table in order and returns the first row that matches, so row order
 * settles ties. Code 2 appears twice, and the second row is reached only through the fixed
 * reference rgbaFirst4444. Lookups by format code filter on numbering, while lookups by DXGI
 * number, FourCC or PVR format filter on file kind, so the preview-only rows of code -1 are found
 * only by the latter. The pointers returned point into the static table and stay valid for the
 * life of the program.
 */
#include "assets/textures/TextureFormats.h"

#include "assets/textures/DdsHeader.h"

#include <array>

namespace tarnwick {

namespace {

using enum TextureFileKind;
using enum TextureNumbering;
using enum PixelPermutation;
using enum LinearSize;
using enum PreviewDecoder;

// Short names for the DDS pixel-format flags that the masked rows pass.
constexpr uint32_t alphaOnly = dds::pixelsAlphaOnly, rgb = dds::pixelsRgb,
                   rgbAlpha = dds::pixelsRgbAlpha;

// An uncompressed row of the older DDS layout, told by its channel masks.
constexpr TextureFormat masked(int32_t code, TextureNumbering numbering, uint32_t flags,
                               uint32_t bits, ChannelMasks masks, PixelPermutation order) {
    // An uncompressed pixel is one 1 × 1 block of bits / 8 bytes (24 bits gives 3). FourCC, linear
    // size and DXGI stay zero, and the preview reads the pixels through the masks.
    return {.code = code,
            .numbering = numbering,
            .fileKind = Dds,
            .pixelFormatFlags = flags,
            .rgbBitCount = bits,
            .redMask = masks.red,
            .greenMask = masks.green,
            .blueMask = masks.blue,
            .alphaMask = masks.alpha,
            .order = order,
            .blocks = {1, 1, static_cast<int>(bits / 8)},
            .preview = maskedPixels};
}

// A row of the older DDS layout named by a FourCC.
constexpr TextureFormat withFourCC(int32_t code, TextureNumbering numbering, const char (&name)[5],
                                   LinearSize linearSize, TextureBlocks blocks,
                                   PreviewDecoder preview) {
    // `name` must be exactly four characters plus the terminator, and dds::fourCC packs them into
    // the field's value. The masks stay zero, which is what lets findFourCCFormat tell these rows
    // apart.
    return {.code = code,
            .numbering = numbering,
            .fileKind = Dds,
            .pixelFormatFlags = dds::pixelsFourCC,
            .fourCC = dds::fourCC(name),
            .linearSize = linearSize,
            .blocks = blocks,
            .preview = preview};
}

// A DDS with the DX10 header; its pixels are copied unchanged.
constexpr TextureFormat dx10(int32_t code, uint32_t dxgiFormat, int blockSide, int blockBytes,
                             PreviewDecoder preview) {
    // Numbering follows from the code: a negative code is preview-only, and any other code belongs
    // to Unity 5.5 on. As a result, findTextureFormat, which wants `both`, never returns a DX10
    // row. Blocks are square, and the order stays Unchanged.
    return {.code = code,
            .numbering = code < 0 ? previewOnly : fromUnity5_5,
            .fileKind = Dx10Dds,
            .dxgiFormat = dxgiFormat,
            .blocks = {blockSide, blockSide, blockBytes},
            .preview = preview};
}

// A PVR version 3 file; its pixels are copied unchanged.
constexpr TextureFormat pvrFile(int32_t code, TextureNumbering numbering, uint64_t pixelFormat,
                                uint32_t channelType, int blockSide, int blockBytes,
                                PreviewDecoder preview) {
    // Passing 0 block bytes, as the PVRTC rows do, marks the block size as unknown, and
    // unityTextureBlocks then returns none.
    return {.code = code,
            .numbering = numbering,
            .fileKind = Pvr,
            .pvrPixelFormat = pixelFormat,
            .pvrChannelType = channelType,
            .blocks = {blockSide, blockSide, blockBytes},
            .preview = preview};
}

// Masks read a pixel as a little-endian value. RGB24 is written B, G, R by SwapRedBlue3, which
// puts red in the third byte (0xFF0000). argb4 keeps alpha in the high nibble, and rgba4 keeps red
// there.
constexpr ChannelMasks bgr8{0xFF0000, 0x00FF00, 0x0000FF, 0},
    bgra8{0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}, argb4{0x0F00, 0x00F0, 0x000F, 0xF000},
    rgba4{0xF000, 0x0F00, 0x00F0, 0x000F};

// A search by code finds the first row of that code in its numbering.
constexpr auto formats = std::to_array<TextureFormat>({
    masked(1, both, alphaOnly, 8, {0, 0, 0, 0xFF}, Unchanged),                   // Alpha8
    masked(2, both, rgbAlpha, 16, argb4, Unchanged),                             // ARGB4444
    masked(3, both, rgb, 24, bgr8, SwapRedBlue3),                                // RGB24
    masked(4, both, rgbAlpha, 32, bgra8, SwapRedBlue4),                          // RGBA32
    masked(5, both, rgbAlpha, 32, bgra8, Reverse4),                              // ARGB32
    masked(7, both, rgb, 16, {0xF800, 0x07E0, 0x001F, 0}, Unchanged),            // RGB565
    dx10(9, dxgi::r16Unorm, 1, 2, unorm16),                                      // R16
    withFourCC(10, both, "DXT1", HalfArea, {4, 4, 8}, dxt1),                     // DXT1
    withFourCC(12, both, "DXT5", Area, {4, 4, 16}, dxt5),                        // DXT5
    masked(13, both, rgbAlpha, 16, argb4, RotateRight4),                         // RGBA4444
    masked(14, fromUnity5_5, rgbAlpha, 32, bgra8, Unchanged),                    // BGRA32
    dx10(15, dxgi::r16Float, 1, 2, half),                                        // RHalf
    dx10(16, dxgi::r16g16Float, 1, 4, half),                                     // RGHalf
    dx10(17, dxgi::r16g16b16a16Float, 1, 8, half),                               // RGBAHalf
    dx10(18, dxgi::r32Float, 1, 4, float32),                                     // RFloat
    dx10(19, dxgi::r32g32Float, 1, 8, float32),                                  // RGFloat
    dx10(20, dxgi::r32g32b32a32Float, 1, 16, float32),                           // RGBAFloat
    withFourCC(21, fromUnity5_5, "YUY2", None, {2, 1, 4}, yuy2),                 // YUY2
    dx10(22, dxgi::r9g9b9e5SharedExp, 1, 4, rgb9e5),                             // RGB9e5Float
    dx10(24, dxgi::bc6hUf16, 4, 16, bc6h),                                       // BC6H
    dx10(25, dxgi::bc7Unorm, 4, 16, bc7),                                        // BC7
    dx10(26, dxgi::bc4Unorm, 4, 8, bc4),                                         // BC4
    dx10(27, dxgi::bc5Unorm, 4, 16, bc5),                                        // BC5
    pvrFile(30, both, pvr::pvrtcRgb2, 0, 1, 0, none),                            // PVRTC_RGB2
    pvrFile(31, both, pvr::pvrtcRgba2, 0, 1, 0, none),                           // PVRTC_RGBA2
    pvrFile(32, both, pvr::pvrtcRgb4, 0, 1, 0, none),                            // PVRTC_RGB4
    pvrFile(33, both, pvr::pvrtcRgba4, 0, 1, 0, none),                           // PVRTC_RGBA4
    pvrFile(34, fromUnity5_5, pvr::etc1, pvr::unsignedByteNorm, 4, 8, etc1),     // ETC_RGB4
    pvrFile(41, fromUnity5_5, pvr::eacR11, pvr::unsignedByteNorm, 4, 8, eacR11), // EAC_R
    pvrFile(42, fromUnity5_5, pvr::eacR11, pvr::signedByteNorm, 4, 8, eacR11Signed),
    pvrFile(43, fromUnity5_5, pvr::eacRg11, pvr::unsignedByteNorm, 4, 16, eacRg11), // EAC_RG
    pvrFile(44, fromUnity5_5, pvr::eacRg11, pvr::signedByteNorm, 4, 16, eacRg11Signed),
    pvrFile(45, fromUnity5_5, pvr::etc2Rgb, pvr::unsignedByteNorm, 4, 8, etc2Rgb), // ETC2_RGB4
    pvrFile(46, fromUnity5_5, pvr::etc2RgbA1, pvr::unsignedByteNorm, 4, 8, etc2RgbA1),
    pvrFile(47, fromUnity5_5, pvr::etc2Rgba, pvr::unsignedByteNorm, 4, 16, etc2Rgba), // ETC2_RGBA8
    pvrFile(48, fromUnity5_5, pvr::astc4x4, pvr::unsignedByteNorm, 4, 16, astc), // ASTC_RGB_4x4
    pvrFile(49, fromUnity5_5, pvr::astc5x5, pvr::unsignedByteNorm, 5, 16, astc),
    pvrFile(50, fromUnity5_5, pvr::astc6x6, pvr::unsignedByteNorm, 6, 16, astc),
    pvrFile(51, fromUnity5_5, pvr::astc8x8, pvr::unsignedByteNorm, 8, 16, astc),
    pvrFile(52, fromUnity5_5, pvr::astc10x10, pvr::unsignedByteNorm, 10, 16, astc),
    pvrFile(53, fromUnity5_5, pvr::astc12x12, pvr::unsignedByteNorm, 12, 16, astc),
    pvrFile(54, fromUnity5_5, pvr::astc4x4, pvr::unsignedByteNorm, 4, 16, astc), // ASTC_RGBA_4x4
    pvrFile(55, fromUnity5_5, pvr::astc5x5, pvr::unsignedByteNorm, 5, 16, astc),
    pvrFile(56, fromUnity5_5, pvr::astc6x6, pvr::unsignedByteNorm, 6, 16, astc),
    pvrFile(57, fromUnity5_5, pvr::astc8x8, pvr::unsignedByteNorm, 8, 16, astc),
    pvrFile(58, fromUnity5_5, pvr::astc10x10, pvr::unsignedByteNorm, 10, 16, astc),
    pvrFile(59, fromUnity5_5, pvr::astc12x12, pvr::unsignedByteNorm, 12, 16, astc),
    dx10(62, dxgi::r8g8Unorm, 1, 2, unorm8),                                   // RG16
    dx10(63, dxgi::r8Unorm, 1, 1, unorm8),                                     // R8
    pvrFile(66, fromUnity5_5, pvr::astc4x4, pvr::signedFloat, 4, 16, astcHdr), // ASTC_HDR_4x4
    pvrFile(67, fromUnity5_5, pvr::astc5x5, pvr::signedFloat, 5, 16, astcHdr),
    pvrFile(68, fromUnity5_5, pvr::astc6x6, pvr::signedFloat, 6, 16, astcHdr),
    pvrFile(69, fromUnity5_5, pvr::astc8x8, pvr::signedFloat, 8, 16, astcHdr),
    pvrFile(70, fromUnity5_5, pvr::astc10x10, pvr::signedFloat, 10, 16, astcHdr),
    pvrFile(71, fromUnity5_5, pvr::astc12x12, pvr::signedFloat, 12, 16, astcHdr),
    dx10(72, dxgi::r16g16Unorm, 1, 4, unorm16),                                     // RG32
    pvrFile(73, fromUnity5_5, pvr::rgb(16), pvr::unsignedShortNorm, 1, 6, unorm16), // RGB48
    dx10(74, dxgi::r16g16b16a16Unorm, 1, 8, unorm16),                               // RGBA64
    dx10(75, dxgi::r8Snorm, 1, 1, snorm8),                                          // R8_SIGNED
    dx10(76, dxgi::r8g8Snorm, 1, 2, snorm8),                                        // RG16_SIGNED
    pvrFile(77, fromUnity5_5, pvr::rgb(8), pvr::signedByteNorm, 1, 3, snorm8),      // RGB24_SIGNED
    dx10(78, dxgi::r8g8b8a8Snorm, 1, 4, snorm8),                                    // RGBA32_SIGNED
    dx10(79, dxgi::r16Snorm, 1, 2, snorm16),                                        // R16_SIGNED
    dx10(80, dxgi::r16g16Snorm, 1, 4, snorm16),                                     // RG32_SIGNED
    pvrFile(81, fromUnity5_5, pvr::rgb(16), pvr::signedShortNorm, 1, 6, snorm16),   // RGB48_SIGNED
    dx10(82, dxgi::r16g16b16a16Snorm, 1, 8, snorm16),                               // RGBA64_SIGNED
    // The ARGB4444 row for files that store red in the high nibble and alpha in the low one; a
    // search by code finds the row of the other order first.
    masked(2, both, rgbAlpha, 16, rgba4, Unchanged),
    // Layouts the converter does not write that the preview reads in files of other tools.
    withFourCC(-1, previewOnly, "DXT3", None, {4, 4, 16}, dxt3),
    dx10(-1, dxgi::r8g8b8a8Unorm, 1, 4, unorm8),
    dx10(-1, dxgi::bc1Unorm, 4, 8, dxt1),
    dx10(-1, dxgi::bc2Unorm, 4, 16, dxt3),
    dx10(-1, dxgi::bc3Unorm, 4, 16, dxt5),
    dx10(-1, dxgi::bc7UnormSrgb, 4, 16, bc7),
});
// Counting back over the six preview-only rows that follow it, size() - 7 lands on the second
// ARGB4444 row. Adding or removing rows after it moves that index, and the assertion below then
// fails at compile time.
constexpr const TextureFormat& rgbaFirst4444 = formats[formats.size() - 7];
// A red mask of 0xF000 tells this row apart from the alpha-high one, whose red mask is 0x0F00.
static_assert(rgbaFirst4444.code == 2 && rgbaFirst4444.redMask == 0xF000);

// The platform field of files built for iOS.
constexpr int32_t iosPlatform = 9;

// A linear scan that returns the first row for which `matches` is true, or nullptr when none is.
template <typename Matches> const TextureFormat* findRow(Matches matches) {
    for (const TextureFormat& format : formats)
        if (matches(format))
            return &format;
    return nullptr;
}

} // namespace

Argb4444Order argb4444OrderFor(int32_t targetPlatform) {
    // Platform 9 maps to Rgba; every other value, including the -1 of files without the field,
    // maps to Argb.
    return targetPlatform == iosPlatform ? Argb4444Order::Rgba : Argb4444Order::Argb;
}

ChannelMasks argb4444Masks(Argb4444Order order) {
    // The table holds a code-2 row for both orders, so this lookup finds a row for either order.
    // Argb, for example, yields 0x0F00, 0x00F0, 0x000F, 0xF000.
    const TextureFormat& row = *findTextureFormat(2, order);
    return {row.redMask, row.greenMask, row.blueMask, row.alphaMask};
}

// The span covers the whole table, including the code -1 rows, and it is never empty.
std::span<const TextureFormat> textureFormatRows() {
    return formats;
}

const TextureFormat* findTextureFormat(int32_t code, Argb4444Order argb4444) {
    // This has to come before the scan, because the scan would stop at the first code-2 row, which
    // is the alpha-high order.
    if (code == rgbaFirst4444.code && argb4444 == Argb4444Order::Rgba)
        return &rgbaFirst4444;
    // Only `both` rows qualify, so codes of Unity 5.5 on, such as 14 (BGRA32) or the DX10 and ETC
    // rows, give nullptr here.
    return findRow([&](const TextureFormat& f) { return f.code == code && f.numbering == both; });
}

const TextureFormat* findUnityTextureFormat(int32_t code) {
    // Accepts `both` as well as `fromUnity5_5`. For code 2, the scan stops at the alpha-high row,
    // so the other ARGB4444 order is never returned here.
    return findRow(
        [&](const TextureFormat& f) { return f.code == code && f.numbering != previewOnly; });
}

const TextureFormat* findDx10Format(uint32_t dxgiFormat) {
    // Returns the first Dx10Dds row with this DXGI number; preview-only rows are included.
    return findRow([&](const TextureFormat& f) {
        return f.fileKind == Dx10Dds && f.dxgiFormat == dxgiFormat;
    });
}

const TextureFormat* findFourCCFormat(uint32_t fourCC) {
    return findRow([&](const TextureFormat& f) {
        // Requiring exactly the FourCC flag skips the masked rows, whose fourCC field is 0, so
        // only the DXT1, DXT5, YUY2 and DXT3 rows can match.
        return f.fileKind == Dds && f.pixelFormatFlags == dds::pixelsFourCC && f.fourCC == fourCC;
    });
}

const TextureFormat* findPvrFormat(uint64_t pixelFormat, uint32_t channelType) {
    return findRow([&](const TextureFormat& f) {
        // The channel type is needed because one pixel format comes with several channel types:
        // EAC R11 is used by codes 41 and 42, and ASTC 4 × 4 by 48, 54 and 66. With duplicates,
        // the first row wins, so the values of code 54 return the row of code 48.
        return f.fileKind == Pvr && f.pvrPixelFormat == pixelFormat &&
               f.pvrChannelType == channelType;
    });
}

PixelPermutation unityPixelOrder(int32_t code) {
    const TextureFormat* format = findUnityTextureFormat(code);
    // Unknown codes keep their bytes as they are.
    return format ? format->order : PixelPermutation::Unchanged;
}

std::optional<TextureBlocks> unityTextureBlocks(int32_t code) {
    const TextureFormat* format = findUnityTextureFormat(code);
    // Codes without a row and the rows with zero block bytes (PVRTC, codes 30 to 33) both give
    // none.
    if (!format || format->blocks.bytes == 0)
        return std::nullopt;
    return format->blocks;
}

} // namespace tarnwick
