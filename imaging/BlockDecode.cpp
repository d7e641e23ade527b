#include "imaging/BlockDecode.h"

namespace tarnwick {

namespace {

struct Rgb {
    uint32_t r, g, b;
};

uint32_t readU16(std::span<const uint8_t> bytes, std::size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8;
}

uint32_t readU32(std::span<const uint8_t> bytes, std::size_t at) {
    return readU16(bytes, at) | readU16(bytes, at + 2) << 16;
}

// 5 and 6 bit channels widen to 8 bits by repeating their top bits (31 -> 255, 63 -> 255).
Rgb expand565(uint32_t c) {
    const uint32_t r = (c >> 11) & 0x1F;
    const uint32_t g = (c >> 5) & 0x3F;
    const uint32_t b = c & 0x1F;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// (w0 * a + w1 * b) / (w0 + w1) per channel, truncated.
Rgb mix(const Rgb& a, uint32_t w0, const Rgb& b, uint32_t w1) {
    const uint32_t sum = w0 + w1;
    return {(a.r * w0 + b.r * w1) / sum, (a.g * w0 + b.g * w1) / sum, (a.b * w0 + b.b * w1) / sum};
}

uint32_t argb(uint32_t alpha, const Rgb& c) {
    return alpha << 24 | c.r << 16 | c.g << 8 | c.b;
}

// Colour half of every DXT block: colour0, colour1 (RGB565), then sixteen 2-bit indices with
// pixel 0 in the lowest bits. Only DXT1 knows the three-colour mode with a transparent index 3.
ArgbBlock decodeColourBlock(std::span<const uint8_t, 8> block, bool threeColourMode) {
    const uint32_t c0 = readU16(block, 0);
    const uint32_t c1 = readU16(block, 2);
    const uint32_t indices = readU32(block, 4);
    const Rgb e0 = expand565(c0);
    const Rgb e1 = expand565(c1);

    std::array<uint32_t, 4> palette{argb(255, e0), argb(255, e1), 0, 0};
    if (threeColourMode && c0 <= c1) {
        palette[2] = argb(255, mix(e0, 1, e1, 1));
        palette[3] = 0; // transparent black
    } else {
        palette[2] = argb(255, mix(e0, 2, e1, 1));
        palette[3] = argb(255, mix(e0, 1, e1, 2));
    }

    ArgbBlock out;
    for (std::size_t i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
    return out;
}

void replaceAlpha(ArgbBlock& pixels, const std::array<uint32_t, 16>& alphas) {
    for (std::size_t i = 0; i < 16; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | alphas[i] << 24;
}

// One channel of 8-bit values: two end values with 3-bit indices into 8 interpolated values (or 6
// plus 0 and 255 when the first is not greater). The alpha half of DXT5, and BC4 and BC5.
std::array<uint32_t, 16> decodeChannelBlock(std::span<const uint8_t, 8> block) {
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    std::array<uint32_t, 8> palette{a0, a1, 0, 0, 0, 0, 0, 0};
    if (a0 > a1) {
        for (uint32_t i = 1; i <= 6; ++i)
            palette[1 + i] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (uint32_t i = 1; i <= 4; ++i)
            palette[1 + i] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }

    // Sixteen 3-bit indices in the 48 bits of bytes 2 to 7, pixel 0 in the lowest bits.
    uint64_t indices = 0;
    for (std::size_t i = 0; i < 6; ++i)
        indices |= uint64_t(block[2 + i]) << (8 * i);
    std::array<uint32_t, 16> values;
    for (std::size_t i = 0; i < 16; ++i)
        values[i] = palette[(indices >> (3 * i)) & 7];
    return values;
}

} // namespace

ArgbBlock decodeDxt1Block(std::span<const uint8_t, 8> block) {
    return decodeColourBlock(block, true);
}

ArgbBlock decodeDxt3Block(std::span<const uint8_t, 16> block) {
    // Sixteen 4-bit alphas, pixel 0 in the low nibble of byte 0; 15 widens to 255.
    std::array<uint32_t, 16> alphas;
    for (std::size_t i = 0; i < 16; ++i)
        alphas[i] = ((block[i / 2] >> (4 * (i % 2))) & 0xF) * 17;

    ArgbBlock pixels = decodeColourBlock(block.subspan<8, 8>(), false);
    replaceAlpha(pixels, alphas);
    return pixels;
}

ArgbBlock decodeDxt5Block(std::span<const uint8_t, 16> block) {
    ArgbBlock pixels = decodeColourBlock(block.subspan<8, 8>(), false);
    replaceAlpha(pixels, decodeChannelBlock(block.first<8>()));
    return pixels;
}

ArgbBlock decodeBc4Block(std::span<const uint8_t, 8> block) {
    const std::array<uint32_t, 16> red = decodeChannelBlock(block);
    ArgbBlock pixels;
    for (std::size_t i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | red[i] << 16;
    return pixels;
}

ArgbBlock decodeBc5Block(std::span<const uint8_t, 16> block) {
    const std::array<uint32_t, 16> red = decodeChannelBlock(block.first<8>());
    const std::array<uint32_t, 16> green = decodeChannelBlock(block.subspan<8, 8>());
    ArgbBlock pixels;
    for (std::size_t i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | red[i] << 16 | green[i] << 8;
    return pixels;
}

} // namespace tarnwick
