#include "imaging/BlockDecode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarnwick;

namespace {

constexpr uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
constexpr uint32_t twoRedOneBlue = 0xFFAA0055, oneRedTwoBlue = 0xFF5500AA;

// Colour indices E4 1B FF 00: row 0 uses 0,1,2,3, row 1 uses 3,2,1,0, row 2 all 3, row 3 all 0.
const ArgbBlock fourColourRedBlue{red,           blue,          twoRedOneBlue, oneRedTwoBlue,
                                  oneRedTwoBlue, twoRedOneBlue, blue,          red,
                                  oneRedTwoBlue, oneRedTwoBlue, oneRedTwoBlue, oneRedTwoBlue,
                                  red,           red,           red,           red};

TEST(ImagingDxt1, FourColourModeWhenColour0IsGreater) {
    // colour0 0xF800 (red) > colour1 0x001F (blue): two thirds mixes in between.
    const uint8_t bytes[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x1B, 0xFF, 0x00};
    EXPECT_EQ(decodeDxt1Block(bytes), fourColourRedBlue);
}

TEST(ImagingDxt1, ThreeColourModeWithTransparentIndex3) {
    // colour0 0x001F (blue) < colour1 0xF800 (red): index 2 is the half mix, index 3 transparent.
    const uint8_t bytes[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x1B, 0xFF, 0x00};
    const uint32_t half = 0xFF7F007F;
    const ArgbBlock expected{blue, red,  half, 0,    //
                             0,    half, red,  blue, //
                             0,    0,    0,    0,    //
                             blue, blue, blue, blue};
    EXPECT_EQ(decodeDxt1Block(bytes), expected);
}

TEST(ImagingDxt1, EqualColoursUseThreeColourModeAndWidenByBitRepeat) {
    // 0x8410: red 16 -> 132, green 32 -> 130, blue 16 -> 132. Indices: pixel 0 is 3, rest 0.
    const uint8_t bytes[8] = {0x10, 0x84, 0x10, 0x84, 0x03, 0x00, 0x00, 0x00};
    const ArgbBlock got = decodeDxt1Block(bytes);
    EXPECT_EQ(got[0], 0x00000000u);
    for (std::size_t i = 1; i < 16; ++i)
        EXPECT_EQ(got[i], 0xFF848284u) << "pixel " << i;
}

TEST(ImagingDxt3, ExplicitAlphaAndAlwaysFourColours) {
    // Alpha nibbles 0..15 in pixel order; the colour block has colour0 < colour1, which DXT3
    // still decodes with four opaque colours.
    const uint8_t bytes[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                               0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    const ArgbBlock got = decodeDxt3Block(bytes);
    for (uint32_t i = 0; i < 16; ++i) // index 3: one third blue, two thirds red
        EXPECT_EQ(got[i], (i * 17) << 24 | 0xAA0055u) << "pixel " << i;
}

struct Dxt5Case {
    const char* label;
    uint8_t alpha0, alpha1;
    uint8_t indexBytes[6];
    std::array<uint32_t, 16> alphas;
};

class ImagingDxt5Alpha : public ::testing::TestWithParam<Dxt5Case> {};

TEST_P(ImagingDxt5Alpha, InterpolatedAlphasOverColourBlock) {
    const Dxt5Case& c = GetParam();
    // Colour block: colour0 = colour1 = pure green, all indices 0; 4-colour mode regardless.
    uint8_t bytes[16] = {c.alpha0, c.alpha1, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    std::copy(std::begin(c.indexBytes), std::end(c.indexBytes), bytes + 2);
    const ArgbBlock got = decodeDxt5Block(bytes);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(got[i], c.alphas[i] << 24 | 0x00FF00u) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ImagingDxt5Alpha,
    ::testing::Values(
        // 255 > 0: eight values 255, 0, 218, 182, 145, 109, 72, 36 (sevenths, truncated);
        // pixels 0..7 use indices 0..7, pixels 8..15 use 7..0.
        Dxt5Case{"EightValues",
                 255,
                 0,
                 {0x88, 0xC6, 0xFA, 0x77, 0x39, 0x05},
                 {255, 0, 218, 182, 145, 109, 72, 36, 36, 72, 109, 145, 182, 218, 0, 255}},
        // 40 <= 240: six values 40, 240, 80, 120, 160, 200, then 0 and 255;
        // pixels 0..7 use indices 7..0, pixels 8..15 use 0..7.
        Dxt5Case{"SixValuesPlusZeroAnd255",
                 40,
                 240,
                 {0x77, 0x39, 0x05, 0x88, 0xC6, 0xFA},
                 {255, 0, 200, 160, 120, 80, 240, 40, 40, 240, 80, 120, 160, 200, 0, 255}},
        // Equal ends also take the six-value mode: index 6 is 0 and index 7 is 255.
        Dxt5Case{"EqualEndsSixValues",
                 100,
                 100,
                 {0x3E, 0x00, 0x00, 0x00, 0x00, 0x00},
                 {0, 255, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
