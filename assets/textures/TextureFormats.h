#pragma once

#include "assets/textures/PixelPermutation.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tarnwick {

// DXGI format numbers of the DDS files with the DX10 header extension.
namespace dxgi {
inline constexpr uint32_t r32g32b32a32Float = 2, r16g16b16a16Float = 10, r16g16b16a16Unorm = 11,
                          r16g16b16a16Snorm = 13, r32g32Float = 16, r8g8b8a8Unorm = 28,
                          r8g8b8a8Snorm = 31, r16g16Float = 34, r16g16Unorm = 35, r16g16Snorm = 37,
                          r32Float = 41, r8g8Unorm = 49, r8g8Snorm = 51, r16Float = 54,
                          r16Unorm = 56, r16Snorm = 58, r8Unorm = 61, r8Snorm = 63,
                          r9g9b9e5SharedExp = 67, bc1Unorm = 71, bc2Unorm = 74, bc3Unorm = 77,
                          bc4Unorm = 80, bc5Unorm = 83, bc6hUf16 = 95, bc7Unorm = 98,
                          bc7UnormSrgb = 99;
} // namespace dxgi

// PVR version 3 pixel formats: compressed formats by number; an uncompressed layout holds its
// channel names in the low four bytes and their bit counts in the high four.
namespace pvr {
inline constexpr uint64_t pvrtcRgb2 = 0, pvrtcRgba2 = 1, pvrtcRgb4 = 2, pvrtcRgba4 = 3, etc1 = 6,
                          etc2Rgb = 22, etc2Rgba = 23, etc2RgbA1 = 24, eacR11 = 25, eacRg11 = 26,
                          astc4x4 = 27, astc5x5 = 29, astc6x6 = 31, astc8x8 = 34, astc10x10 = 38,
                          astc12x12 = 40;
inline constexpr uint64_t rgb(uint8_t bits) {
    return uint64_t('r') | uint64_t('g') << 8 | uint64_t('b') << 16 | uint64_t(bits) << 32 |
           uint64_t(bits) << 40 | uint64_t(bits) << 48;
}
// Channel types: how the values of an uncompressed layout (and of EAC and ASTC) read.
inline constexpr uint32_t unsignedByteNorm = 0, signedByteNorm = 1, unsignedShortNorm = 4,
                          signedShortNorm = 5, signedFloat = 12;
} // namespace pvr

// The kind of file a texture format is written to: a DDS of the older layout (channel masks or a
// FourCC), a DDS with the DX10 header, or a PVR version 3 file.
enum class TextureFileKind { Dds, Dx10Dds, Pvr };

// Which numbering a row's code belongs to: the codes up to Unity 5.4 that kept their meaning
// belong to both; a row of neither is a layout only the preview reads (files of other tools).
enum class TextureNumbering { both, fromUnity5_5, previewOnly };

// The DXT formats announce a linear size for a mip chain: width × height ÷ 2 or width × height.
enum class LinearSize { None, HalfArea, Area };

// The blocks a format's pixels are stored in: width and height in pixels and their bytes (1 x 1
// and the bytes of one pixel for uncompressed layouts, 2 x 1 in 4 bytes for YUY2); no bytes where
// they are not known (PVRTC).
struct TextureBlocks {
    int width = 1;
    int height = 1;
    int bytes = 0;
};

// How the preview decodes a format's pixels: the block decoder, the packed layouts, or the type
// of the channels of an uncompressed layout (their count follows from the bytes of a pixel).
enum class PreviewDecoder {
    none,
    maskedPixels, // the DDS channel masks
    yuy2,
    dxt1,
    dxt3,
    dxt5,
    bc4,
    bc5,
    bc6h,
    bc7,
    etc1,
    etc2Rgb,
    etc2Rgba,
    etc2RgbA1,
    eacR11,
    eacR11Signed,
    eacRg11,
    eacRg11Signed,
    astc,
    astcHdr,
    unorm8,
    snorm8,
    unorm16,
    snorm16,
    half,
    float32,
    rgb9e5,
};

// One texture format: how the converter writes it (file kind and header values), how its pixel
// bytes are reordered on the way into the file (the imports undo it with inverseOf), its blocks,
// and how the preview decodes the file.
struct TextureFormat {
    int32_t code = -1;
    TextureNumbering numbering = TextureNumbering::previewOnly;
    TextureFileKind fileKind = TextureFileKind::Dds;
    uint32_t pixelFormatFlags = 0; // the older DDS layout
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    PixelPermutation order = PixelPermutation::Unchanged; // of the pixel bytes into the file
    LinearSize linearSize = LinearSize::None;
    uint32_t dxgiFormat = 0;     // Dx10Dds
    uint64_t pvrPixelFormat = 0; // Pvr
    uint32_t pvrChannelType = 0;
    TextureBlocks blocks;
    PreviewDecoder preview = PreviewDecoder::none;
};

// How a file's ARGB4444 textures hold the channels of their little-endian 16-bit pixels, from the
// high nibble down. The order depends on the platform the file was built for.
enum class Argb4444Order {
    Argb, // alpha, red, green, blue
    Rgba, // red, green, blue, alpha: files built for iOS
};

// The order of a file whose header names `targetPlatform` (-1 where the format has no such field).
Argb4444Order argb4444OrderFor(int32_t targetPlatform);

// The DDS channel masks of ARGB4444 pixels in `order`.
struct ChannelMasks {
    uint32_t red, green, blue, alpha;
    bool operator==(const ChannelMasks&) const = default;
};
ChannelMasks argb4444Masks(Argb4444Order order);

// Every row of the table, the ARGB4444 rows of both orders and the preview's own rows among them.
std::span<const TextureFormat> textureFormatRows();

// The row of a texture format code of the older numbering, or nullptr when the converter does not
// handle it. The ARGB4444 row carries the masks of `argb4444`.
const TextureFormat* findTextureFormat(int32_t code, Argb4444Order argb4444 = Argb4444Order::Argb);

// The row of a format code of Unity 5.5 on, or nullptr when the converter does not handle it.
const TextureFormat* findUnityTextureFormat(int32_t code);

// The rows a file names: a DDS by its DX10 format or its FourCC, a PVR by pixel format and channel
// type; nullptr when no row has them.
const TextureFormat* findDx10Format(uint32_t dxgiFormat);
const TextureFormat* findFourCCFormat(uint32_t fourCC);
const TextureFormat* findPvrFormat(uint64_t pixelFormat, uint32_t channelType);

// How the converter reorders the pixel bytes of a Unity 5.5 format code: its row's order,
// unchanged for codes it does not write.
PixelPermutation unityPixelOrder(int32_t code);

// The blocks of a Unity 5.5 format code the converter writes; none where it does not know them
// (PVRTC).
std::optional<TextureBlocks> unityTextureBlocks(int32_t code);

} // namespace tarnwick
