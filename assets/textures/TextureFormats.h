#pragma once

#include "assets/textures/PixelPermutation.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// The kind of file a texture format is written to.
enum class TextureFileKind { Dds, Pvr };

// The DXT formats announce a linear size for a mip chain: width × height ÷ 2 or width × height.
enum class LinearSize { None, HalfArea, Area };

// One texture format the converter writes: its file kind, header values and pixel order.
struct TextureFormat {
    int32_t code;
    TextureFileKind fileKind;
    uint32_t pixelFormatFlags;
    uint32_t fourCC;
    uint32_t rgbBitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    PixelPermutation order; // of the pixel bytes on their way into the file
    LinearSize linearSize;
    uint64_t pvrPixelFormat;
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

// Every row of the table, the ARGB4444 rows of both orders among them.
std::span<const TextureFormat> textureFormatRows();

// The row of a texture format code, or nullptr when the converter does not handle it. The
// ARGB4444 row carries the masks of `argb4444`.
const TextureFormat* findTextureFormat(int32_t code, Argb4444Order argb4444 = Argb4444Order::Argb);

} // namespace tarnwick
