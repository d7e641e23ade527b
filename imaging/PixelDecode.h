#pragma once

#include <cstdint>
#include <span>

namespace tarnwick {

// How one channel of an uncompressed pixel is stored.
enum class ChannelType { unorm8, snorm8, unorm16, snorm16, half, float32, rgb9e5 };

// An uncompressed layout: `channels` values of one type filling red, green, blue and alpha in
// that order; absent colour channels read 0, absent alpha 255. rgb9e5 is the packed shared
// exponent layout (one 32-bit value of three channels).
struct PixelLayout {
    ChannelType type;
    int channels;
};

int bytesPerPixel(const PixelLayout& layout);

// One pixel as 0xAARRGGBB. Unsigned values map 0..1 to 0..255; signed ones -1..1; half and
// float values are clamped to 0..1. `pixel` holds bytesPerPixel(layout) bytes.
uint32_t decodePixel(std::span<const uint8_t> pixel, const PixelLayout& layout);

// An 8-bit channel of a half float: negative values, zero and NaN give 0, 1.0 and above 255.
uint32_t halfToUnit8(uint16_t half);

} // namespace tarnwick
