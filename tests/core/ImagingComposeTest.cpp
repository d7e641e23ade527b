#include "imaging/PreviewCompose.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnwick;

namespace {

struct FitCase {
    int w, h, cw, ch;
    PreviewRect expected;
};

class ImagingFitRect : public ::testing::TestWithParam<FitCase> {};

TEST_P(ImagingFitRect, KeepsAspectRatioWithTruncatingDivisions) {
    const FitCase& c = GetParam();
    EXPECT_EQ(fitRect(c.w, c.h, c.cw, c.ch), c.expected)
        << c.w << "x" << c.h << " into " << c.cw << "x" << c.ch;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ImagingFitRect,
    ::testing::Values(
        // Wide: full width, 128 * 139 / 256 = 69 high, shifted down by (143 - 69) / 2 = 37.
        FitCase{256, 128, 139, 143, {0, 37, 139, 69}},
        // Tall: 128 * 143 / 256 = 71 wide, shifted right by (139 - 71) / 2 = 34.
        FitCase{128, 256, 139, 143, {34, 0, 71, 143}},
        // Square into a taller box: 139 x 139, shifted down by 2.
        FitCase{100, 100, 139, 143, {0, 2, 139, 139}},
        // Equal ratios go to the second branch.
        FitCase{64, 64, 128, 128, {0, 0, 128, 128}}, FitCase{16, 8, 128, 64, {0, 0, 128, 64}},
        // Thin images truncate to zero on the short axis.
        FitCase{1, 1000, 128, 128, {64, 0, 0, 128}}, FitCase{16384, 1, 139, 143, {0, 71, 139, 0}},
        // Large sides: products above 32 bits.
        FitCase{16384, 16383, 100000, 100000, {0, 3, 100000, 99993}},
        // No picture: nothing to draw.
        FitCase{0, 16, 128, 128, {}}, FitCase{16, 0, 128, 128, {}}, FitCase{0, 0, 128, 128, {}}));

struct FlipCase {
    int w, h;
};

class ImagingFlip : public ::testing::TestWithParam<FlipCase> {};

TEST_P(ImagingFlip, MirrorsRowsAndTwiceRestores) {
    const auto [w, h] = GetParam();
    ArgbImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at(x, y) = uint32_t(y * 1000 + x);
    const ArgbImage original = image;

    flipVertically(image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(image.at(x, y), uint32_t((h - 1 - y) * 1000 + x)) << x << "," << y;

    flipVertically(image);
    EXPECT_EQ(image.pixels, original.pixels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImagingFlip,
                         ::testing::Values(FlipCase{1, 1}, FlipCase{3, 1}, FlipCase{1, 2},
                                           FlipCase{2, 3}, FlipCase{4, 4}, FlipCase{5, 7}));

TEST(ImagingFlip, EmptyImageStaysEmpty) {
    ArgbImage image;
    flipVertically(image);
    EXPECT_TRUE(image.empty());
}

struct BlendCase {
    uint32_t source, destination, expected;
};

class ImagingBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(ImagingBlend, SourceOverDestination) {
    const BlendCase& c = GetParam();
    EXPECT_EQ(blendOver(c.source, c.destination), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Alphas, ImagingBlend,
                         ::testing::Values(
                             // Alpha 0 shows the background, whatever the colour bits say.
                             BlendCase{0x00123456, previewWhite, previewWhite},
                             BlendCase{0x00FFFFFF, previewBlack, previewBlack},
                             // Alpha 255 shows the pixel.
                             BlendCase{0xFF123456, previewCream, 0xFF123456},
                             // Alpha 128 mixes: black over white, white over black, red over cream.
                             BlendCase{0x80000000, previewWhite, 0xFF7F7F7F},
                             BlendCase{0x80FFFFFF, previewBlack, 0xFF808080},
                             BlendCase{0x80FF0000, previewCream, 0xFFFF7D78},
                             // Over a transparent destination the source stays as it is.
                             BlendCase{0x80FF0000, 0x00000000, 0x80FF0000}));

TEST(ImagingCompose, NewBufferIsSquareAndClearFillsEveryPixel) {
    ArgbImage buffer = newPreviewBuffer(previewCream);
    ASSERT_EQ(buffer.width, 128);
    ASSERT_EQ(buffer.height, 128);
    ASSERT_EQ(buffer.pixels.size(), 128u * 128u);
    EXPECT_EQ(std::count(buffer.pixels.begin(), buffer.pixels.end(), previewCream), 128 * 128);

    buffer.at(5, 7) = 0x12345678;
    clearPreviewBuffer(buffer, previewBlack);
    EXPECT_EQ(std::count(buffer.pixels.begin(), buffer.pixels.end(), previewBlack), 128 * 128);
}

// 256 x 128: left half opaque red, right half transparent blue, the bottom 8 rows white at
// half alpha.
ArgbImage halves() {
    ArgbImage image(256, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            image.at(x, y) = y >= 120 ? 0x80FFFFFF : x < 128 ? 0xFFFF0000 : 0x000000FF;
    return image;
}

TEST(ImagingCompose, FitsThePictureIntoTheBufferThatIsDrawn) {
    // In a 139 x 143 paint box the picture is fitted to 139 x 69 at a shift of 37 down; in the
    // 128 x 128 buffer shown over the box that is columns 0..127 and rows 33..94, with nothing of
    // the picture cut off. Column x samples source column 2x, row y source row (y - 33) * 128 / 62.
    ArgbImage buffer = newPreviewBuffer(previewCream);
    composePreview(buffer, halves(), 139, 143, previewBlack);

    EXPECT_EQ(buffer.at(0, 32), previewBlack);
    EXPECT_EQ(buffer.at(0, 33), 0xFFFF0000u);
    EXPECT_EQ(buffer.at(63, 60), 0xFFFF0000u);  // source column 126
    EXPECT_EQ(buffer.at(64, 60), previewBlack); // source column 128: transparent
    EXPECT_EQ(buffer.at(0, 91), 0xFFFF0000u);   // source row 119
    EXPECT_EQ(buffer.at(0, 92), 0xFF808080u);   // source row 121: half-transparent white
    EXPECT_EQ(buffer.at(0, 94), 0xFF808080u);   // the last rows of the picture are drawn
    EXPECT_EQ(buffer.at(0, 95), previewBlack);
    EXPECT_EQ(buffer.at(127, 127), previewBlack);
}

struct TargetCase {
    int w, h;
    PreviewRect expected;
};

class ImagingPreviewTarget : public ::testing::TestWithParam<TargetCase> {};

// The fitted rectangle of the 139 x 143 paint box, in the 128 x 128 buffer: always inside it, the
// long side of the picture filling it.
TEST_P(ImagingPreviewTarget, LiesInsideTheBuffer) {
    const TargetCase& c = GetParam();
    const PreviewRect target = previewTarget(c.w, c.h, 139, 143, 128, 128);
    EXPECT_EQ(target, c.expected) << c.w << "x" << c.h;
    EXPECT_GE(target.x, 0);
    EXPECT_GE(target.y, 0);
    EXPECT_LE(target.x + target.width, 128);
    EXPECT_LE(target.y + target.height, 128);
    EXPECT_TRUE(target.width == 128 || target.height == 128);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImagingPreviewTarget,
                         ::testing::Values(
                             // Box 139 x 139 at 2 down: buffer rows from 2 * 128 / 143 = 2 up to
                             // 141 * 128 / 143 = 126 (rounded), the end excluded.
                             TargetCase{64, 64, {0, 2, 128, 124}},
                             // Box 139 x 69 at 37 down.
                             TargetCase{256, 128, {0, 33, 128, 62}},
                             // Box 139 x 34 at 54 down: rows from 48 up to 79.
                             TargetCase{512, 128, {0, 48, 128, 31}},
                             // Box 35 x 143 at 52 right: columns from 48 up to 80.
                             TargetCase{32, 128, {48, 0, 32, 128}},
                             // Box 71 x 143 at 34 right: columns from 31 up to 97.
                             TargetCase{128, 256, {31, 0, 66, 128}}));

TEST(ImagingCompose, RepaintWithAnotherBackgroundStartsFromClean) {
    ArgbImage buffer = newPreviewBuffer(previewCream);
    composePreview(buffer, halves(), 128, 128, previewBlack);
    composePreview(buffer, halves(), 128, 128, previewWhite);
    // 128 x 128 box: rows 32..95; transparent right half shows white, not the earlier black.
    EXPECT_EQ(buffer.at(100, 50), previewWhite);
    EXPECT_EQ(buffer.at(10, 50), 0xFFFF0000u);
    EXPECT_EQ(buffer.at(10, 31), previewWhite);
}

TEST(ImagingCompose, EmptyImageShowsTheBackgroundAlone) {
    ArgbImage buffer = newPreviewBuffer(previewCream);
    buffer.at(3, 3) = 0xFF123456;
    composePreview(buffer, ArgbImage(), 139, 143, previewWhite);
    EXPECT_EQ(std::count(buffer.pixels.begin(), buffer.pixels.end(), previewWhite), 128 * 128);
}

TEST(ImagingDrawStretched, NearestNeighbourSamplingBothWays) {
    ArgbImage source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.at(x, y) = 0xFF000000u | uint32_t(y * 16 + x);

    ArgbImage shrunk(2, 2, previewWhite);
    drawStretched(shrunk, source, {0, 0, 2, 2});
    EXPECT_EQ(shrunk.pixels,
              (std::vector<uint32_t>{0xFF000000, 0xFF000002, 0xFF000020, 0xFF000022}));

    ArgbImage grown(8, 8, previewWhite);
    drawStretched(grown, source, {0, 0, 8, 8});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(grown.at(x, y), source.at(x / 2, y / 2)) << x << "," << y;
}

TEST(ImagingDrawStretched, ClipsAtEveryEdge) {
    ArgbImage source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.at(x, y) = 0xFF000000u | uint32_t(y * 16 + x);

    ArgbImage target(3, 3, previewWhite);
    drawStretched(target, source, {-2, -1, 4, 4});
    EXPECT_EQ(target.at(0, 0), source.at(2, 1));
    EXPECT_EQ(target.at(1, 2), source.at(3, 3));
    EXPECT_EQ(target.at(2, 0), previewWhite);
    EXPECT_EQ(target.at(2, 2), previewWhite);

    ArgbImage untouched(3, 3, previewWhite);
    drawStretched(untouched, source, {3, 0, 4, 4});
    drawStretched(untouched, source, {0, -4, 4, 4});
    drawStretched(untouched, source, {0, 0, 0, 3});
    EXPECT_EQ(std::count(untouched.pixels.begin(), untouched.pixels.end(), previewWhite), 9);
}

} // namespace
