#pragma once

#include "assets/textures/TextureFormats.h"

#include <cstdint>
#include <optional>

namespace tarnwick {

// DXGI format numbers of the DDS files with the DX10 header extension.
namespace dxgi {
inline constexpr uint32_t r32g32b32a32Float = 2, r32g32Float = 16, r16g16b16a16Float = 10,
                          r16g16b16a16Unorm = 11, r16g16b16a16Snorm = 13, r8g8b8a8Snorm = 31,
                          r16g16Float = 34, r16g16Unorm = 35, r16g16Snorm = 37, r32Float = 41,
                          r8g8Unorm = 49, r8g8Snorm = 51, r16Float = 54, r16Unorm = 56,
                          r16Snorm = 58, r8Unorm = 61, r8Snorm = 63, r9g9b9e5SharedExp = 67,
                          bc4Unorm = 80, bc5Unorm = 83, bc6hUf16 = 95, bc7Unorm = 98;
} // namespace dxgi

// PVR version 3 pixel formats: compressed formats by number; an uncompressed layout holds its
// channel names in the low four bytes and their bit counts in the high four.
namespace pvr {
inline constexpr uint64_t etc1 = 6, etc2Rgb = 22, etc2Rgba = 23, etc2RgbA1 = 24, eacR11 = 25,
                          eacRg11 = 26, astc4x4 = 27, astc5x5 = 29, astc6x6 = 31, astc8x8 = 34,
                          astc10x10 = 38, astc12x12 = 40;
inline constexpr uint64_t rgb(uint8_t bits) {
    return uint64_t('r') | uint64_t('g') << 8 | uint64_t('b') << 16 | uint64_t(bits) << 32 |
           uint64_t(bits) << 40 | uint64_t(bits) << 48;
}
// Channel types: how the values of an uncompressed layout (and of EAC and ASTC) read.
inline constexpr uint32_t unsignedByteNorm = 0, signedByteNorm = 1, unsignedShortNorm = 4,
                          signedShortNorm = 5, signedFloat = 12;
} // namespace pvr

// How a texture format of Unity 5.5 on goes into a file that keeps its bytes unchanged: a DDS
// with the DX10 header or a PVR version 3 file.
struct UnityImageFormat {
    int32_t code;
    enum class Container { dx10Dds, pvr } container;
    uint32_t dxgiFormat;     // for dx10Dds
    uint64_t pvrPixelFormat; // for pvr
    uint32_t pvrChannelType; // for pvr
    int blockWidth;          // 1 for uncompressed layouts
    int blockHeight;
    int blockBytes; // bytes of one block, or of one pixel
};

// The row of a Unity 5.5 format code written with the DX10 header or as PVR, or nullptr.
const UnityImageFormat* findUnityImageFormat(int32_t code);

// The row of a Unity 5.5 format code written as a DDS of the older layout: the rows of
// findTextureFormat (codes whose meaning did not change) plus BGRA32 and YUY2; or nullptr.
const TextureFormat* findUnityLegacyDdsFormat(int32_t code);

// How the converter reorders the pixel bytes of a Unity 5.5 format code: the older DDS layout's
// row order, unchanged for the DX10 DDS and PVR files (and for codes it does not write).
PixelPermutation unityPixelOrder(int32_t code);

// The blocks a format's pixels are stored in: width and height in pixels and their bytes (1 x 1
// and the bytes of one pixel for uncompressed layouts, 2 x 1 in 4 bytes for YUY2).
struct TextureBlocks {
    int width = 1;
    int height = 1;
    int bytes = 0;
};

// The blocks of a Unity 5.5 format code the converter writes; none where it does not know them
// (PVRTC).
std::optional<TextureBlocks> unityTextureBlocks(int32_t code);

} // namespace tarnwick
