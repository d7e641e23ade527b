// Blocks built field by field from the format descriptions, with their pixels worked out by
// hand: BC7, BC6H, ETC1, ETC2 (T, H, planar, punch-through alpha), EAC and ASTC.
#include "imaging/AstcDecode.h"
#include "imaging/Bc6hDecode.h"
#include "imaging/Bc7Decode.h"
#include "imaging/EtcDecode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarnwick;

namespace {

// Writes fields into a 16-byte block from its lowest bit up, as BC6H and BC7 read them.
class BitWriter {
  public:
    BitWriter& put(uint64_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++position_)
            if (i < 64 && (value >> i) & 1)
                block_[std::size_t(position_ / 8)] |= uint8_t(1 << (position_ % 8));
        return *this;
    }
    std::array<uint8_t, 16> block() const {
        EXPECT_EQ(position_, 128) << "a block has 128 bits";
        return block_;
    }

  private:
    std::array<uint8_t, 16> block_{};
    int position_ = 0;
};

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

TEST(ImagingNewBlocks, Bc7Mode6InterpolatesColourAndAlphaWithEndpointPBits) {
    BitWriter bits;
    bits.put(1u << 6, 7);                // mode 6
    bits.put(127, 7).put(0, 7);          // red ends
    bits.put(0, 7).put(127, 7);          // green
    bits.put(64, 7).put(64, 7);          // blue
    bits.put(127, 7).put(127, 7);        // alpha
    bits.put(1, 1).put(0, 1);            // P-bits: end 0 gets 1, end 1 gets 0
    bits.put(0, 3).put(15, 4).put(8, 4); // indices of pixels 0, 1, 2 (pixel 0 has 3 bits)
    bits.put(0, 4 * 13);
    const ArgbBlock pixels = decodeBc7Block(bits.block());
    // Ends: red 255 and 0, green 1 and 254, blue 129 and 128, alpha 255 and 254.
    EXPECT_EQ(pixels[0], argb(255, 255, 1, 129));
    EXPECT_EQ(pixels[1], argb(254, 0, 254, 128));
    // Weight 34: (30 * e0 + 34 * e1 + 32) >> 6.
    EXPECT_EQ(pixels[2], argb(254, 120, 135, 128));
    EXPECT_EQ(pixels[15], argb(255, 255, 1, 129));
}

TEST(ImagingNewBlocks, Bc7Mode5RotationSwapsAlphaIntoRed) {
    BitWriter bits;
    bits.put(1u << 5, 6).put(1, 2);          // mode 5, rotation 1: swap alpha and red
    bits.put(127, 7).put(0, 7);              // red ends 255 and 0
    bits.put(0, 14).put(0, 14);              // green, blue 0
    bits.put(10, 8).put(200, 8);             // alpha ends
    bits.put(0, 1).put(3, 2).put(0, 2 * 14); // colour indices: pixel 1 takes end 1
    bits.put(0, 1).put(1, 2).put(0, 2 * 14); // alpha indices: pixel 1 weight 21
    const ArgbBlock pixels = decodeBc7Block(bits.block());
    EXPECT_EQ(pixels[0], argb(255, 10, 0, 0));
    EXPECT_EQ(pixels[1], argb(0, 72, 0, 0)); // alpha (43 * 10 + 21 * 200 + 32) >> 6 = 72
    EXPECT_EQ(pixels[9], argb(255, 10, 0, 0));
}

TEST(ImagingNewBlocks, Bc7BlockWithoutModeIsTransparentBlack) {
    std::array<uint8_t, 16> block{};
    block[5] = 0xFF;
    for (uint32_t pixel : decodeBc7Block(block))
        EXPECT_EQ(pixel, 0u);
}

TEST(ImagingNewBlocks, Bc6hMode3UnquantizesTenBitEndpointsToHalfFloats) {
    BitWriter bits;
    bits.put(0b00011, 5);                               // mode 3: one subset, 10-bit ends
    bits.put(0x3FF, 10).put(0, 10).put(400, 10);        // end 0: red max, green 0, blue 400
    bits.put(0, 10).put(0x3FF, 10).put(400, 10);        // end 1
    bits.put(0, 3).put(15, 4).put(8, 4).put(0, 4 * 13); // indices of pixels 0, 1, 2
    const std::array<uint16_t, 48> halves = decodeBc6hHalves(bits.block());
    // 0x3FF unquantizes to 0xFFFF, 400 to 25632; finally times 31 / 64.
    EXPECT_EQ(halves[0], 0x7BFF);
    EXPECT_EQ(halves[1], 0);
    EXPECT_EQ(halves[2], 0x307F);
    EXPECT_EQ(halves[3], 0);
    EXPECT_EQ(halves[4], 0x7BFF);
    // Weight 34 of 64: red (30 * 65535 + 32) >> 6 = 30720, times 31 / 64 = 14880.
    EXPECT_EQ(halves[6], 14880);
    const ArgbBlock pixels = decodeBc6hBlock(bits.block());
    EXPECT_EQ(pixels[0], argb(255, 255, 0, 36)); // 0x307F is 0.1405
    EXPECT_EQ(pixels[1], argb(255, 0, 255, 36));
    EXPECT_EQ(pixels[2], argb(255, 195, 255, 36)); // 0x3A20 is 0.7656
}

TEST(ImagingNewBlocks, Bc6hReservedModeIsOpaqueBlack) {
    std::array<uint8_t, 16> block;
    block.fill(0xFF);
    block[0] = 0b10011; // mode 19
    for (uint32_t pixel : decodeBc6hBlock(block))
        EXPECT_EQ(pixel, 0xFF000000u);
}

// An ETC block from its two big-endian words.
std::array<uint8_t, 8> etcBlock(uint32_t high, uint32_t low) {
    std::array<uint8_t, 8> block;
    for (int i = 0; i < 4; ++i) {
        block[std::size_t(i)] = uint8_t(high >> (24 - 8 * i));
        block[std::size_t(4 + i)] = uint8_t(low >> (24 - 8 * i));
    }
    return block;
}

// The index word with pixel (x, y) given 2-bit `index`: high bit at 16 + x * 4 + y, low bit at
// x * 4 + y.
uint32_t indexBits(int x, int y, int index) {
    const int i = x * 4 + y;
    return uint32_t(index >> 1) << (16 + i) | uint32_t(index & 1) << i;
}

uint32_t pixelAt(const ArgbBlock& block, int x, int y) {
    return block[std::size_t(y * 4 + x)];
}

TEST(ImagingNewBlocks, Etc1IndividualModeSideBySideAndFlipped) {
    // Colours 4 bits each: (F, 8, 1) and (0, 4, 2); tables 0 (2, 8) and 7 (47, 183).
    const uint32_t high =
        0xFu << 28 | 0u << 24 | 8u << 20 | 4u << 16 | 1u << 12 | 2u << 8 | 0u << 5 | 7u << 2;
    const uint32_t low = indexBits(2, 0, 3) | indexBits(1, 1, 1) | indexBits(3, 3, 2);
    const ArgbBlock sides = decodeEtc1Block(etcBlock(high, low));
    EXPECT_EQ(pixelAt(sides, 0, 0), argb(255, 255, 138, 19)); // +2
    EXPECT_EQ(pixelAt(sides, 1, 1), argb(255, 255, 144, 25)); // +8
    EXPECT_EQ(pixelAt(sides, 2, 0), argb(255, 0, 0, 0));      // -183 on (0, 68, 34)
    EXPECT_EQ(pixelAt(sides, 3, 3), argb(255, 0, 21, 0));     // -47
    const ArgbBlock flipped = decodeEtc1Block(etcBlock(high | 1, low));
    EXPECT_EQ(pixelAt(flipped, 2, 0), argb(255, 247, 128, 9)); // top half: -8
    EXPECT_EQ(pixelAt(flipped, 3, 3), argb(255, 0, 21, 0));
    EXPECT_EQ(decodeEtc2RgbBlock(etcBlock(high, low)), sides) << "ETC2 reads ETC1 blocks";
}

TEST(ImagingNewBlocks, Etc1DifferentialMode) {
    // Base (31, 16, 0), offsets (-1, +3, 0): second colour (30, 19, 0); tables 1 and 2.
    const uint32_t high = 31u << 27 | 7u << 24 | 16u << 19 | 3u << 16 | 1u << 5 | 2u << 2 | 2u;
    const uint32_t low = indexBits(3, 0, 1) | indexBits(3, 3, 2);
    const ArgbBlock pixels = decodeEtc1Block(etcBlock(high, low));
    EXPECT_EQ(pixelAt(pixels, 0, 0), argb(255, 255, 137, 5));  // (255, 132, 0) + 5
    EXPECT_EQ(pixelAt(pixels, 3, 0), argb(255, 255, 185, 29)); // (247, 156, 0) + 29
    EXPECT_EQ(pixelAt(pixels, 3, 3), argb(255, 238, 147, 0));  // - 9
}

TEST(ImagingNewBlocks, Etc2TModeFromARedOverflow) {
    // Red 31 + 1 overflows. Colour 1 (13, 2, 3), colour 2 (8, 8, 8), distance index 5 (32).
    const uint32_t high = 0b111u << 29 | 0b11u << 27 | 0b01u << 24 | 2u << 20 | 3u << 16 |
                          8u << 12 | 8u << 8 | 8u << 4 | 0b10u << 2 | 2u | 1u;
    const uint32_t low = indexBits(1, 0, 1) | indexBits(2, 0, 2) | indexBits(3, 0, 3);
    const ArgbBlock pixels = decodeEtc2RgbBlock(etcBlock(high, low));
    EXPECT_EQ(pixelAt(pixels, 0, 0), argb(255, 221, 34, 51));
    EXPECT_EQ(pixelAt(pixels, 1, 0), argb(255, 168, 168, 168));
    EXPECT_EQ(pixelAt(pixels, 2, 0), argb(255, 136, 136, 136));
    EXPECT_EQ(pixelAt(pixels, 3, 0), argb(255, 104, 104, 104));
}

TEST(ImagingNewBlocks, Etc2HModeFromAGreenOverflow) {
    // Green 31 + 1 overflows. Colour 1 (10, 3, 10), colour 2 (2, 3, 4); colour 1 is the greater,
    // so the distance index is 0b011 (16).
    const uint32_t high = 0b1010u << 27 | 0b001u << 24 | 0b111u << 21 | 1u << 20 | 1u << 19 |
                          0b010u << 15 | 2u << 11 | 3u << 7 | 4u << 3 | 2u | 1u;
    const uint32_t low = indexBits(1, 0, 1) | indexBits(2, 0, 2) | indexBits(3, 0, 3);
    const ArgbBlock pixels = decodeEtc2RgbBlock(etcBlock(high, low));
    EXPECT_EQ(pixelAt(pixels, 0, 0), argb(255, 186, 67, 186));
    EXPECT_EQ(pixelAt(pixels, 1, 0), argb(255, 154, 35, 154));
    EXPECT_EQ(pixelAt(pixels, 2, 0), argb(255, 50, 67, 84));
    EXPECT_EQ(pixelAt(pixels, 3, 0), argb(255, 18, 35, 52));
}

TEST(ImagingNewBlocks, Etc2PlanarModeFromABlueOverflow) {
    // Origin (0, 127, 32), horizontal (63, 127, 32), vertical (0, 0, 32); blue 0 - 4 overflows.
    const uint32_t high =
        1u << 24 | 0b111111u << 17 | 1u << 16 | 1u << 10 | 0b11111u << 2 | 2u | 1u;
    const uint32_t low = 127u << 25 | 32u << 19 | 0u << 13 | 0u << 6 | 32u;
    const ArgbBlock pixels = decodeEtc2RgbBlock(etcBlock(high, low));
    const uint32_t red[4] = {0, 64, 128, 191}, green[4] = {255, 191, 128, 64};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(pixels, x, y), argb(255, red[x], green[y], 130)) << x << "," << y;
}

TEST(ImagingNewBlocks, Etc2PunchThroughMakesIndex2Transparent) {
    // Differential base (16, 16, 16) = 132, table 0 (2, 8); the difference bit clear: not opaque.
    const uint32_t high = 16u << 27 | 16u << 19 | 16u << 11;
    const uint32_t low = indexBits(1, 0, 1) | indexBits(2, 0, 2) | indexBits(3, 0, 3);
    const ArgbBlock clear = decodeEtc2RgbA1Block(etcBlock(high, low));
    EXPECT_EQ(pixelAt(clear, 0, 0), argb(255, 132, 132, 132)); // index 0 unmodified
    EXPECT_EQ(pixelAt(clear, 1, 0), argb(255, 140, 140, 140));
    EXPECT_EQ(pixelAt(clear, 2, 0), 0u);
    EXPECT_EQ(pixelAt(clear, 3, 0), argb(255, 124, 124, 124));
    const ArgbBlock opaque = decodeEtc2RgbA1Block(etcBlock(high | 2, low));
    EXPECT_EQ(pixelAt(opaque, 0, 0), argb(255, 134, 134, 134));
    EXPECT_EQ(pixelAt(opaque, 2, 0), argb(255, 130, 130, 130));
}

// An EAC block: base, multiplier, table and the 3-bit index of each pixel (x, y).
std::array<uint8_t, 8> eacBlock(uint8_t base, int multiplier, int table,
                                const std::vector<std::array<int, 3>>& indices) {
    uint64_t bits = 0;
    for (const auto& [x, y, index] : indices)
        bits |= uint64_t(index) << (45 - 3 * (x * 4 + y));
    std::array<uint8_t, 8> block{base, uint8_t(multiplier << 4 | table)};
    for (int i = 0; i < 6; ++i)
        block[std::size_t(2 + i)] = uint8_t(bits >> (40 - 8 * i));
    return block;
}

TEST(ImagingNewBlocks, EacAlphaAndElevenBitChannels) {
    // Table 0: -3 -6 -9 -15 2 5 8 14.
    const std::array<uint8_t, 8> alpha = eacBlock(128, 2, 0, {{1, 0, 7}, {0, 1, 3}});
    std::array<uint8_t, 16> rgba{};
    std::copy(alpha.begin(), alpha.end(), rgba.begin());
    const ArgbBlock withAlpha = decodeEtc2RgbaBlock(rgba);
    EXPECT_EQ(pixelAt(withAlpha, 0, 0) >> 24, 122u); // 128 - 3 * 2
    EXPECT_EQ(pixelAt(withAlpha, 1, 0) >> 24, 156u); // 128 + 14 * 2
    EXPECT_EQ(pixelAt(withAlpha, 0, 1) >> 24, 98u);  // 128 - 15 * 2

    const ArgbBlock r11 = decodeEacR11Block(alpha, false);
    EXPECT_EQ(pixelAt(r11, 0, 0), argb(255, 122, 0, 0)); // 1028 - 48 = 980 of 2047
    EXPECT_EQ(pixelAt(r11, 1, 0), argb(255, 156, 0, 0)); // 1028 + 224 = 1252
    const ArgbBlock noMultiplier = decodeEacR11Block(eacBlock(128, 0, 0, {{1, 0, 7}}), false);
    EXPECT_EQ(pixelAt(noMultiplier, 1, 0), argb(255, 130, 0, 0)); // 1028 + 14
    const ArgbBlock signedR = decodeEacR11Block(eacBlock(0xC0, 1, 0, {{0, 0, 4}}), true);
    EXPECT_EQ(pixelAt(signedR, 0, 0), argb(255, 66, 0, 0)); // -64 * 8 + 2 * 8 = -496

    std::array<uint8_t, 16> rg{};
    const std::array<uint8_t, 8> green = eacBlock(255, 15, 0, {});
    std::copy(alpha.begin(), alpha.end(), rg.begin());
    std::copy(green.begin(), green.end(), rg.begin() + 8);
    // Green: 255 * 8 + 4 - 3 * 15 * 8 = 1684 of 2047.
    EXPECT_EQ(pixelAt(decodeEacRg11Block(rg, false), 1, 0), argb(255, 156, 210, 0));
}

TEST(ImagingNewBlocks, AstcVoidExtentBlocksGiveTheirConstantColour) {
    // A void-extent block: 0x1FC, LDR, reserved bits set, no extent, then RGBA as UNORM16.
    const std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    std::vector<uint8_t> data;
    for (int i = 0; i < 4; ++i)
        data.insert(data.end(), block.begin(), block.end());
    const LoadedImage loaded = decodeAstcImage(data, {6, 6, false}, 12, 7, RowOrder::asStored);
    ASSERT_TRUE(loaded.decoded());
    EXPECT_EQ(loaded.image.width, 12);
    for (uint32_t pixel : loaded.image.pixels)
        ASSERT_EQ(pixel, argb(255, 255, 0, 0));
    EXPECT_EQ(decodeAstcImage(std::span(data).first(63), {6, 6, false}, 12, 7, RowOrder::asStored)
                  .problem,
              ImageProblem::truncated);
}

} // namespace
