#pragma once

#include <cstdint>

namespace tarnwick {

// How the pixel bytes of a format are rearranged on their way into the DDS or PVR file.
enum class PixelOrder {
    Unchanged,    // copied as they are
    RgbToBgr,     // 3-byte units R, G, B written as B, G, R
    RgbaToBgra,   // 4-byte units R, G, B, A written as B, G, R, A
    ArgbToBgra,   // 4-byte units A, R, G, B written as B, G, R, A
    RotateRight4, // 16-bit little-endian values rotated right by 4 bits (RGBA4444 to ARGB4444)
};

// Bytes per conversion unit; trailing bytes that do not fill a unit are copied unchanged.
constexpr int unitSize(PixelOrder order) {
    switch (order) {
    case PixelOrder::RgbToBgr:
        return 3;
    case PixelOrder::RotateRight4:
        return 2;
    case PixelOrder::Unchanged:
    case PixelOrder::RgbaToBgra:
    case PixelOrder::ArgbToBgra:
        break;
    }
    return 4;
}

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
    PixelOrder order;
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

// The row of a texture format code, or nullptr when the converter does not handle it. The
// ARGB4444 row carries the masks of `argb4444`.
const TextureFormat* findTextureFormat(int32_t code, Argb4444Order argb4444 = Argb4444Order::Argb);

} // namespace tarnwick
