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

enum class Container { Dds, Pvr };

// The DXT formats announce a linear size for a mip chain: width × height ÷ 2 or width × height.
enum class LinearSize { None, HalfArea, Area };

// One texture format the converter writes: its container, header values and pixel order.
struct TextureFormat {
    int32_t code;
    Container container;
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

// The row of a texture format code, or nullptr when the converter does not handle it.
const TextureFormat* findTextureFormat(int32_t code);

} // namespace tarnwick
