/*
 * Decodes 8- and 16-byte ETC1, ETC2 and EAC blocks into 4 x 4 ARGB blocks. A colour block is read
 * as two big-endian words: the high one holds base colours, tables and mode bits, and the low one
 * holds the 2-bit pixel indices. decodeEtc2Differential picks T, H, planar or half-block mode from
 * which base channel overflows, and every colour mode clamps through argb. decodeEacValues serves
 * R11 and RG11 directly and also supplies the alpha that decodeEtc2RgbaBlock lays over an ETC2 RGB
 * block. Output pixels are stored row by row (y * 4 + x), though both index layouts count pixels
 * down columns.
 */
#include "imaging/EtcDecode.h"

#include <algorithm>

namespace tarnwick {

namespace {

// Modifier tables of ETC1: the small and the large step.
constexpr int modifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                 {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Distances of the T and H modes.
constexpr int distances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// EAC modifiers.
constexpr int eacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// Channels are plain ints so modifier offsets may leave 0..255 until argb clamps them.
struct Rgb {
    int r, g, b;
};

// Most significant byte first, so byte 0 of a block becomes bits 31..24 of the word.
uint32_t bigEndian32(std::span<const uint8_t> bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

// Field from bit `high` down to bit `low`, both inclusive; bits(w, 7, 5) yields 0..7. Callers ask
// for at most 7 bits.
uint32_t bits(uint32_t word, int high, int low) {
    return (word >> low) & ((1u << (high - low + 1)) - 1);
}

int clamp255(int v) {
    return std::clamp(v, 0, 255);
}

// Packs as 0xAARRGGBB and clamps each channel, so an offset past 0..255 saturates instead of
// spilling into the next byte.
uint32_t argb(const Rgb& c, uint32_t alpha = 255) {
    return alpha << 24 | uint32_t(clamp255(c.r)) << 16 | uint32_t(clamp255(c.g)) << 8 |
           uint32_t(clamp255(c.b));
}

Rgb offset(const Rgb& c, int d) {
    return {c.r + d, c.g + d, c.b + d};
}

// Replicates the top bits into the low ones so both extremes map exactly: widen4(0xA) is 0xAA and
// widen5(31) is 248 | 7 = 255.
int widen4(uint32_t v) {
    return int(v << 4 | v);
}
int widen5(uint32_t v) {
    return int(v << 3 | v >> 2);
}

// The 2-bit index of a pixel: its most significant bit in the upper half of the index word,
// pixels counted down the columns (pixel x * 4 + y).
int indexOf(uint32_t indexWord, int x, int y) {
    // For x = 1, y = 2, i is 6: the high index bit comes from bit 22 and the low bit from bit 6.
    const int i = x * 4 + y;
    return int((indexWord >> (i + 16)) & 1) << 1 | int((indexWord >> i) & 1);
}

// ETC1 half-block modes; `punchThrough` makes index 2 transparent and index 0 unmodified.
ArgbBlock decodeHalfBlocks(uint32_t high, uint32_t low, bool differential, bool punchThrough) {
    Rgb base[2];
    if (differential) {
        // The 3-bit offset is two's complement: 5 becomes 5 - 8 = -3, while 3 stays 3.
        const auto delta = [](uint32_t d) { return int(d) - (d >= 4 ? 8 : 0); };
        const int r = int(bits(high, 31, 27)), g = int(bits(high, 23, 19)),
                  b = int(bits(high, 15, 11));
        base[0] = {widen5(uint32_t(r)), widen5(uint32_t(g)), widen5(uint32_t(b))};
        base[1] = {widen5(uint32_t(r + delta(bits(high, 26, 24)))),
                   widen5(uint32_t(g + delta(bits(high, 18, 16)))),
                   widen5(uint32_t(b + delta(bits(high, 10, 8))))};
    } else {
        base[0] = {widen4(bits(high, 31, 28)), widen4(bits(high, 23, 20)),
                   widen4(bits(high, 15, 12))};
        base[1] = {widen4(bits(high, 27, 24)), widen4(bits(high, 19, 16)),
                   widen4(bits(high, 11, 8))};
    }
    // Bits 7..5 pick the table of half 0 and bits 4..2 the table of half 1; bit 0 is the flip bit,
    // and callers test bit 1 for the mode.
    const uint32_t tables[2] = {bits(high, 7, 5), bits(high, 4, 2)};
    const bool flipped = (high & 1) != 0;

    ArgbBlock out;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Unflipped halves are the left and right 2 x 4 columns; flipped halves are the top
            // and bottom 4 x 2 rows.
            const int half = flipped ? (y >= 2) : (x >= 2);
            const int index = indexOf(low, x, y);
            // Index bit 0 picks the small or large step and bit 1 its sign, so indices 0, 1, 2, 3
            // add +small, +large, -small, -large.
            const int step = modifiers[tables[half]][index & 1];
            uint32_t& pixel = out[std::size_t(y * 4 + x)];
            // Zero is fully transparent black, alpha included.
            if (punchThrough && index == 2)
                pixel = 0;
            else if (punchThrough && index == 0)
                pixel = argb(base[half]);
            else
                pixel = argb(offset(base[half], index >= 2 ? -step : step));
        }
    }
    return out;
}

ArgbBlock fromPaints(const Rgb (&paints)[4], uint32_t low, bool punchThrough) {
    ArgbBlock out;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int index = indexOf(low, x, y);
            out[std::size_t(y * 4 + x)] = punchThrough && index == 2 ? 0 : argb(paints[index]);
        }
    return out;
}

ArgbBlock decodeTMode(uint32_t high, uint32_t low, bool punchThrough) {
    // Colour 1's red is split around a skipped bit pair: bits 28..27 sit above bits 25..24.
    const Rgb c1{widen4(bits(high, 28, 27) << 2 | bits(high, 25, 24)), widen4(bits(high, 23, 20)),
                 widen4(bits(high, 19, 16))};
    const Rgb c2{widen4(bits(high, 15, 12)), widen4(bits(high, 11, 8)), widen4(bits(high, 7, 4))};
    const int d = distances[bits(high, 3, 2) << 1 | bits(high, 0, 0)];
    // Index 0 is colour 1 itself; indices 1 to 3 spread colour 2 by +d, 0 and -d.
    const Rgb paints[4] = {c1, offset(c2, d), c2, offset(c2, -d)};
    return fromPaints(paints, low, punchThrough);
}

ArgbBlock decodeHMode(uint32_t high, uint32_t low, bool punchThrough) {
    const uint32_t r1 = bits(high, 30, 27), g1 = bits(high, 26, 24) << 1 | bits(high, 20, 20),
                   b1 = bits(high, 19, 19) << 3 | bits(high, 17, 15);
    const uint32_t r2 = bits(high, 14, 11), g2 = bits(high, 10, 7), b2 = bits(high, 6, 3);
    // The distance code's lowest bit is not stored: it is 1 when colour 1, compared as a 12-bit
    // RGB number, is at least colour 2.
    const bool firstGreater = (r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2);
    const int d = distances[bits(high, 2, 2) << 2 | bits(high, 0, 0) << 1 | (firstGreater ? 1 : 0)];
    const Rgb c1{widen4(r1), widen4(g1), widen4(b1)}, c2{widen4(r2), widen4(g2), widen4(b2)};
    const Rgb paints[4] = {offset(c1, d), offset(c1, -d), offset(c2, d), offset(c2, -d)};
    return fromPaints(paints, low, punchThrough);
}

ArgbBlock decodePlanar(uint32_t high, uint32_t low) {
    const auto widen6 = [](uint32_t v) { return int(v << 2 | v >> 4); };
    const auto widen7 = [](uint32_t v) { return int(v << 1 | v >> 6); };
    // O, H and V are the colours at pixel (0,0), at x = 4 and at y = 4; fields split around mode
    // bits are reassembled piece by piece.
    const Rgb o{widen6(bits(high, 30, 25)), widen7(bits(high, 24, 24) << 6 | bits(high, 22, 17)),
                widen6(bits(high, 16, 16) << 5 | bits(high, 12, 11) << 3 | bits(high, 9, 7))};
    const Rgb h{widen6(bits(high, 6, 2) << 1 | bits(high, 0, 0)), widen7(bits(low, 31, 25)),
                widen6(bits(low, 24, 19))};
    const Rgb v{widen6(bits(low, 18, 13)), widen7(bits(low, 12, 6)), widen6(bits(low, 5, 0))};
    ArgbBlock out;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Extrapolates linearly from O along both axes and rounds: at x = y = 0 it gives (4 *
            // O + 2) >> 2 = O. argb clamps results past 255.
            const auto at = [x, y](int o0, int h0, int v0) {
                return (x * (h0 - o0) + y * (v0 - o0) + 4 * o0 + 2) >> 2;
            };
            // Planar blocks come out opaque whatever the punch-through setting.
            out[std::size_t(y * 4 + x)] =
                argb({at(o.r, h.r, v.r), at(o.g, h.g, v.g), at(o.b, h.b, v.b)});
        }
    return out;
}

// A differential ETC2 block: ETC1's differential mode unless an offset leaves the 5-bit range.
ArgbBlock decodeEtc2Differential(uint32_t high, uint32_t low, bool punchThrough) {
    // For example, a red base of 30 with offset 3 sums to 33 and selects T mode.
    const auto overflows = [high](int baseHigh, int deltaHigh) {
        const uint32_t d = bits(high, deltaHigh, deltaHigh - 2);
        const int sum = int(bits(high, baseHigh, baseHigh - 4)) + int(d) - (d >= 4 ? 8 : 0);
        return sum < 0 || sum > 31;
    };
    // Red is tested first, then green, then blue, so a block overflowing in several channels takes
    // the first matching mode.
    if (overflows(31, 26))
        return decodeTMode(high, low, punchThrough);
    if (overflows(23, 18))
        return decodeHMode(high, low, punchThrough);
    if (overflows(15, 10))
        return decodePlanar(high, low);
    return decodeHalfBlocks(high, low, true, punchThrough);
}

// An EAC block's 16 values of 11 bits, unsigned 0..2047 or signed -1023..1023.
std::array<int, 16> decodeEacValues(std::span<const uint8_t, 8> block, bool isSigned, bool eleven) {
    // A signed base of -128 is raised to -127, keeping the range symmetric.
    const int base = isSigned ? std::max(int(int8_t(block[0])), -127) : int(block[0]);
    // The high nibble of byte 1 scales the modifier; the low nibble picks one of the 16 rows.
    const int multiplier = block[1] >> 4;
    const int* table = eacModifiers[block[1] & 0xF];
    // Bytes 2..7 form a 48-bit index field, with the first byte most significant.
    uint64_t indices = 0;
    for (std::size_t i = 2; i < 8; ++i)
        indices = indices << 8 | block[i];
    std::array<int, 16> values{};
    for (int i = 0; i < 16; ++i) {
        // Pixel 0 reads bits 47..45, and each later pixel reads 3 bits lower, down to bits 2..0
        // for pixel 15.
        const int index = int((indices >> (45 - 3 * i)) & 7);
        const int x = i / 4, y = i % 4;
        int value;
        if (!eleven) {
            value = std::clamp(base + table[index] * multiplier, 0, 255);
        } else if (isSigned) {
            // In 11-bit mode a zero multiplier applies the bare modifier instead of zeroing it;
            // otherwise the step is scaled by 8 to match base * 8.
            const int step = multiplier ? table[index] * multiplier * 8 : table[index];
            value = std::clamp(base * 8 + step, -1023, 1023);
        } else {
            const int step = multiplier ? table[index] * multiplier * 8 : table[index];
            // Base 255 with a zero modifier gives 2044.
            value = std::clamp(base * 8 + 4 + step, 0, 2047);
        }
        values[std::size_t(y * 4 + x)] = value;
    }
    return values;
}

// An 11-bit value of an R11 block as 8 bits, rounded.
uint32_t elevenTo8(int value, bool isSigned) {
    // Unsigned 1024 gives 262143 / 2047 = 128; signed -1023 gives 0 and 1023 gives 255.
    return isSigned ? uint32_t(((value + 1023) * 255 + 1023) / 2046)
                    : uint32_t((value * 255 + 1023) / 2047);
}

} // namespace

ArgbBlock decodeEtc1Block(std::span<const uint8_t, 8> block) {
    const uint32_t high = bigEndian32(block.first<4>());
    return decodeHalfBlocks(high, bigEndian32(block.subspan<4, 4>()), (high & 2) != 0, false);
}

ArgbBlock decodeEtc2RgbBlock(std::span<const uint8_t, 8> block) {
    const uint32_t high = bigEndian32(block.first<4>()), low = bigEndian32(block.subspan<4, 4>());
    if ((high & 2) == 0)
        return decodeHalfBlocks(high, low, false, false);
    return decodeEtc2Differential(high, low, false);
}

ArgbBlock decodeEtc2RgbA1Block(std::span<const uint8_t, 8> block) {
    const uint32_t high = bigEndian32(block.first<4>()), low = bigEndian32(block.subspan<4, 4>());
    // Bit 1 serves as the opaque flag here, so every block takes the differential route.
    const bool opaque = (high & 2) != 0;
    return decodeEtc2Differential(high, low, !opaque);
}

ArgbBlock decodeEtc2RgbaBlock(std::span<const uint8_t, 16> block) {
    // The first 8 bytes are 8-bit alpha, which replaces the top byte of each colour pixel.
    const std::array<int, 16> alphas = decodeEacValues(block.first<8>(), false, false);
    ArgbBlock pixels = decodeEtc2RgbBlock(block.subspan<8, 8>());
    for (std::size_t i = 0; i < 16; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | uint32_t(alphas[i]) << 24;
    return pixels;
}

ArgbBlock decodeEacR11Block(std::span<const uint8_t, 8> block, bool isSigned) {
    const std::array<int, 16> red = decodeEacValues(block, isSigned, true);
    ArgbBlock pixels;
    for (std::size_t i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | elevenTo8(red[i], isSigned) << 16;
    return pixels;
}

ArgbBlock decodeEacRg11Block(std::span<const uint8_t, 16> block, bool isSigned) {
    const std::array<int, 16> red = decodeEacValues(block.first<8>(), isSigned, true);
    const std::array<int, 16> green = decodeEacValues(block.subspan<8, 8>(), isSigned, true);
    ArgbBlock pixels;
    for (std::size_t i = 0; i < 16; ++i)
        pixels[i] =
            0xFF000000u | elevenTo8(red[i], isSigned) << 16 | elevenTo8(green[i], isSigned) << 8;
    return pixels;
}

} // namespace tarnwick
