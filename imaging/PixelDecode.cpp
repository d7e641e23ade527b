/*
 * Turns one stored pixel of an uncompressed layout into 0xAARRGGBB. decodePixel reads each channel
 * little-endian at its byte offset, maps it to 0..255 by its type, and packs red, green, blue and
 * alpha; rgb9e5 skips the per-channel path and is read as one 32-bit word.
 */
#include "imaging/PixelDecode.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tarnwick {

namespace {

// float32 and rgb9e5 fall through to 4; rgb9e5 is a whole packed pixel, which its callers handle
// before reaching here.
int channelBytes(ChannelType type) {
    switch (type) {
    case ChannelType::unorm8:
    case ChannelType::snorm8:
        return 1;
    case ChannelType::unorm16:
    case ChannelType::snorm16:
    case ChannelType::half:
        return 2;
    case ChannelType::float32:
    case ChannelType::rgb9e5:
        break;
    }
    return 4;
}

uint32_t readLE(std::span<const uint8_t> bytes, std::size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= uint32_t(bytes[at + std::size_t(i)]) << (8 * i);
    return value;
}

uint32_t unitToByte(float value) {
    if (!(value > 0.0f)) // also NaN
        return 0;
    return value >= 1.0f ? 255 : uint32_t(value * 255.0f + 0.5f);
}

// Signed normalised values: -max (and the one below it) to max map onto 0..255.
uint32_t signedToByte(int value, int max) {
    value = std::max(value, -max);
    // Worked: with max 127, the value 127 gives (254 * 255 + 127) / 254 = 255, 0 gives 128, and
    // -127 (or -128, raised by the clamp) gives 0.
    return uint32_t(((value + max) * 255 + max) / (2 * max));
}

uint32_t channel(std::span<const uint8_t> pixel, std::size_t at, ChannelType type) {
    switch (type) {
    case ChannelType::unorm8:
        return pixel[at];
    case ChannelType::snorm8:
        return signedToByte(int8_t(pixel[at]), 127);
    case ChannelType::unorm16:
        // Rounded rescale from 16 to 8 bits: 65535 gives 255, 32768 gives 128.
        return (readLE(pixel, at, 2) * 255 + 32767) / 65535;
    case ChannelType::snorm16:
        return signedToByte(int16_t(readLE(pixel, at, 2)), 32767);
    case ChannelType::half:
        return halfToUnit8(uint16_t(readLE(pixel, at, 2)));
    case ChannelType::float32:
    case ChannelType::rgb9e5:
        break;
    }
    return unitToByte(std::bit_cast<float>(readLE(pixel, at, 4)));
}

// Three 9-bit mantissas (red lowest) and a 5-bit exponent biased by 15, no implied one.
uint32_t decodeRgb9e5(uint32_t packed) {
    // Folding the mantissa's 9 bits into the exponent makes ldexp give mantissa / 512 * 2^(field -
    // 15). A field of 15 with mantissa 256 is 0.5, which is byte 128.
    const int exponent = int(packed >> 27) - 15 - 9;
    const auto part = [&](int shift) {
        return unitToByte(std::ldexp(float((packed >> shift) & 0x1FF), exponent));
    };
    // Red sits in the low bits of the packed word but in bits 16..23 of the result; alpha is
    // always opaque.
    return 0xFF000000u | part(0) << 16 | part(9) << 8 | part(18);
}

} // namespace

int bytesPerPixel(const PixelLayout& layout) {
    return layout.type == ChannelType::rgb9e5 ? 4 : channelBytes(layout.type) * layout.channels;
}

uint32_t decodePixel(std::span<const uint8_t> pixel, const PixelLayout& layout) {
    if (layout.type == ChannelType::rgb9e5)
        return decodeRgb9e5(readLE(pixel, 0, 4));
    // Preset so that channels beyond layout.channels read as colour 0 and alpha 255;
    // layout.channels must be at most 4.
    uint32_t values[4] = {0, 0, 0, 255};
    const std::size_t size = std::size_t(channelBytes(layout.type));
    for (int c = 0; c < layout.channels; ++c)
        values[c] = channel(pixel, std::size_t(c) * size, layout.type);
    return values[3] << 24 | values[0] << 16 | values[1] << 8 | values[2];
}

// value * 255 rounded, in integers: a half float is (1024 + mantissa) * 2^(exponent - 25), or
// mantissa * 2^-24 when its exponent field is 0.
uint32_t halfToUnit8(uint16_t half) {
    if (half & 0x8000)
        return 0;
    const int exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    if (exponent == 0x1F)
        return mantissa ? 0 : 255;
    if (exponent >= 15)
        return 255;
    // Adding half of 2^shift before shifting rounds to nearest. Example: 0.5 has exponent 14 and
    // mantissa 0, so (1024 * 255 + 1024) >> 11 = 128.
    const uint32_t scaled = (exponent == 0 ? mantissa : mantissa + 1024) * 255;
    const int shift = exponent == 0 ? 24 : 25 - exponent;
    return (scaled + (1u << (shift - 1))) >> shift;
}

} // namespace tarnwick
