// The preview's path end to end in memory: Texture2D data in Unity's byte order, through the
// texture converter, back out of the DDS (or PVR) file as ARGB pixels.
#include "assets/textures/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"
#include "imaging/DdsImage.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

struct ConvertedCase {
    const char* label;
    int32_t format;
    int32_t width, height;
    std::vector<uint8_t> unityPixels;
    std::vector<uint32_t> expected; // row by row from the top of the file
};

LoadedImage previewOf(const TextureSpec& spec) {
    return loadDdsImage(convertTexture(textureData(spec), VersionDigits{4, 6}).bytes);
}

class ImagingConverted : public ::testing::TestWithParam<ConvertedCase> {};

TEST_P(ImagingConverted, ShowsThePixelsOfTheTexture) {
    const ConvertedCase& c = GetParam();
    const LoadedImage got = previewOf({c.width, c.height, c.format, 0, c.unityPixels, 56});
    ASSERT_TRUE(got.decoded()) << int(got.problem);
    EXPECT_EQ(got.image.width, c.width);
    EXPECT_EQ(got.image.height, c.height);
    EXPECT_EQ(got.image.pixels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImagingConverted,
    ::testing::Values(
        ConvertedCase{"Alpha8", 1, 3, 1, {0x00, 0x80, 0xFF}, {0x00000000, 0x80000000, 0xFF000000}},
        // ARGB4444 value 0x4123: A4 R1 G2 B3.
        ConvertedCase{"Argb4444", 2, 2, 1, {0x23, 0x41, 0x0F, 0xF0}, {0x44112233, 0xFF0000FF}},
        ConvertedCase{
            "Rgb24", 3, 2, 1, {0x30, 0x20, 0x10, 0xFF, 0x00, 0x00}, {0xFF302010, 0xFFFF0000}},
        ConvertedCase{"Rgba32",
                      4,
                      1,
                      2,
                      {0x30, 0x20, 0x10, 0x40, 0x00, 0x00, 0xFF, 0x80},
                      {0x40302010, 0x800000FF}},
        ConvertedCase{"Argb32",
                      5,
                      1,
                      2,
                      {0x40, 0x30, 0x20, 0x10, 0x80, 0x00, 0x00, 0xFF},
                      {0x40302010, 0x800000FF}},
        ConvertedCase{"Rgb565", 7, 2, 1, {0x10, 0x84, 0x1F, 0x00}, {0xFF848284, 0xFF0000FF}},
        // RGBA4444 value 0x1234: R1 G2 B3 A4; 0xF00F is opaque red.
        ConvertedCase{"Rgba4444", 13, 2, 1, {0x34, 0x12, 0x0F, 0xF0}, {0x44112233, 0xFFFF0000}},
        // One block: red/blue four-colour mode, first row with indices 0 1 2 3 (4 x 1 shown).
        ConvertedCase{"Dxt1",
                      10,
                      4,
                      1,
                      {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x1B, 0xFF, 0x00},
                      {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
        // Alpha 40/240 (six-value mode) with indices 7 6 5 4 in the first row, over green.
        ConvertedCase{
            "Dxt5",
            12,
            4,
            1,
            {40, 240, 0x77, 0x39, 0x05, 0x88, 0xC6, 0xFA, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0},
            {0xFF00FF00, 0x0000FF00, 0xC800FF00, 0xA000FF00}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ImagingConverted, MipMappedTextureShowsItsFullSizeLevel) {
    // 8 x 4 DXT1 with mip chain: two blocks of level 0 (grey, then transparent), then smaller
    // levels of pure red that must not appear.
    const std::vector<uint8_t> grey{0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0};
    const std::vector<uint8_t> clear{0x10, 0x84, 0x10, 0x84, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::vector<uint8_t> red{0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::vector<uint8_t> chain;
    for (const auto* block : {&grey, &clear, &red, &red, &red})
        chain.insert(chain.end(), block->begin(), block->end());

    const LoadedImage got = previewOf({8, 4, 10, 1, chain, 56});
    ASSERT_TRUE(got.decoded());
    ASSERT_EQ(got.image.width, 8);
    ASSERT_EQ(got.image.height, 4);
    EXPECT_EQ(got.image.at(0, 0), 0xFF848284u);
    EXPECT_EQ(got.image.at(3, 3), 0xFF848284u);
    EXPECT_EQ(got.image.at(4, 0), 0u);
    EXPECT_EQ(got.image.at(7, 3), 0u);
}

TEST(ImagingConverted, PvrtcTexturesAreRecognisedButNotShown) {
    for (int32_t format : {30, 31, 32, 33}) {
        const LoadedImage got = previewOf({8, 8, format, 0, std::vector<uint8_t>(32, 0x55), 56});
        EXPECT_EQ(got.problem, ImageProblem::pvrFile) << "format " << format;
    }
}

TEST(ImagingConverted, TextureWithFewerPixelsThanItsSizeIsNotShown) {
    // A 4 x 4 RGBA32 texture that holds one row of pixels: the file is whole, the picture is not.
    const LoadedImage got = previewOf({4, 4, 4, 0, std::vector<uint8_t>(16, 0x11), 56});
    EXPECT_EQ(got.problem, ImageProblem::truncated);
}

} // namespace
