#include "assets/textures/TextureFormats.h"
#include "fixtures/AssetsBuilder.h"
#include "imaging/DdsImage.h"

#include <gtest/gtest.h>

#include <random>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// The header fields that select a pixel layout, as the texture converter writes them.
struct PixelFormat {
    uint32_t flags;
    uint32_t fourCC;
    uint32_t bitCount;
    uint32_t red, green, blue, alpha;
};

constexpr uint32_t code(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
           uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
}

const PixelFormat alpha8{0x2, 0, 8, 0, 0, 0, 0xFF};
const PixelFormat argb4444{0x41, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
const PixelFormat rgb24{0x40, 0, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0};
const PixelFormat argb32{0x41, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
const PixelFormat rgb565{0x40, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
const PixelFormat dxt1{0x4, code("DXT1"), 0, 0, 0, 0, 0};
const PixelFormat dxt3{0x4, code("DXT3"), 0, 0, 0, 0, 0};
const PixelFormat dxt5{0x4, code("DXT5"), 0, 0, 0, 0, 0};

struct DdsFile {
    uint32_t width;
    uint32_t height;
    PixelFormat format;
    uint32_t mipCount = 1;
    uint32_t flags = 0x1007;
    uint32_t headerSize = 124;
};

std::vector<uint8_t> ddsFile(const DdsFile& d, std::span<const uint8_t> pixels) {
    Bytes b;
    b.raw("DDS ").u32(d.headerSize).u32(d.flags).u32(d.height).u32(d.width).u32(0).u32(0);
    b.u32(d.mipCount).zeros(44).u32(32).u32(d.format.flags).u32(d.format.fourCC);
    b.u32(d.format.bitCount).u32(d.format.red).u32(d.format.green).u32(d.format.blue);
    b.u32(d.format.alpha).u32(0x1000).zeros(16);
    return b.raw(pixels).take();
}

struct PixelCase {
    const char* label;
    PixelFormat format;
    uint32_t width, height;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> expected; // row by row from the top
};

class ImagingDdsPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(ImagingDdsPixels, DecodesToArgb) {
    const PixelCase& c = GetParam();
    const LoadedImage got = loadDdsImage(ddsFile({c.width, c.height, c.format}, c.pixels));
    ASSERT_TRUE(got.decoded()) << int(got.problem);
    EXPECT_EQ(got.image.width, int(c.width));
    EXPECT_EQ(got.image.height, int(c.height));
    EXPECT_EQ(got.image.pixels, c.expected);
}

TEST_P(ImagingDdsPixels, DecodesUpsideDownOnRequest) {
    const PixelCase& c = GetParam();
    std::vector<uint32_t> expected;
    for (uint32_t row = c.height; row-- > 0;)
        expected.insert(expected.end(), c.expected.begin() + row * c.width,
                        c.expected.begin() + (row + 1) * c.width);
    const LoadedImage got =
        loadDdsImage(ddsFile({c.width, c.height, c.format}, c.pixels), RowOrder::upsideDown);
    ASSERT_TRUE(got.decoded()) << int(got.problem);
    EXPECT_EQ(got.image.pixels, expected);
}

// Red-blue four-colour DXT1 block (colour0 0xF800, colour1 0x001F) with indices
// row 0: 0 1 2 3, row 1: 3 2 1 0, row 2: all 3, row 3: all 0.
const std::vector<uint8_t> redBlueBlock{0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x1B, 0xFF, 0x00};
// Opaque grey 0x8410 (132, 130, 132) everywhere, and transparent black everywhere.
const std::vector<uint8_t> greyBlock{0x10, 0x84, 0x10, 0x84, 0x00, 0x00, 0x00, 0x00};
const std::vector<uint8_t> clearBlock{0x10, 0x84, 0x10, 0x84, 0xFF, 0xFF, 0xFF, 0xFF};

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A DXT5 block: alpha 255/0 with indices 0..7, 7..0, over a solid pure green colour block.
const std::vector<uint8_t> dxt5Block{255,  0,    0x88, 0xC6, 0xFA, 0x77, 0x39, 0x05,
                                     0xE0, 0x07, 0xE0, 0x07, 0,    0,    0,    0};

std::vector<uint32_t> greenWithAlphas(std::initializer_list<uint32_t> alphas) {
    std::vector<uint32_t> out;
    for (uint32_t a : alphas)
        out.push_back(a << 24 | 0x00FF00);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImagingDdsPixels,
    ::testing::Values(
        // Converter output of RGBA32 and ARGB32: bytes B, G, R, A.
        PixelCase{
            "Argb32",
            argb32,
            2,
            2,
            {0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 1, 2, 3, 4},
            {0x40302010, 0xFF0000FF, 0x00FF0000, 0x04030201}},
        // RGB24: bytes B, G, R; no alpha mask means opaque.
        PixelCase{"Rgb24",
                  rgb24,
                  3,
                  1,
                  {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF},
                  {0xFF302010, 0xFF0000FF, 0xFFFF0000}},
        // Alpha8: no colour masks, so black with the stored alpha.
        PixelCase{"Alpha8",
                  alpha8,
                  2,
                  2,
                  {0x00, 0x7F, 0x80, 0xFF},
                  {0x00000000, 0x7F000000, 0x80000000, 0xFF000000}},
        // ARGB4444 (RGBA4444 arrives rotated into this layout): 0x4123 is A4 R1 G2 B3;
        // nibbles widen by 17.
        PixelCase{"Argb4444", argb4444, 2, 1, {0x23, 0x41, 0x0F, 0xF0}, {0x44112233, 0xFF0000FF}},
        // RGB565: 0x8410 has red 16, green 32, blue 16, widened to nearest.
        PixelCase{"Rgb565", rgb565, 2, 1, {0x10, 0x84, 0x00, 0xF8}, {0xFF848284, 0xFFFF0000}},
        PixelCase{"Dxt1OneBlock",
                  dxt1,
                  4,
                  4,
                  redBlueBlock,
                  {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA, 0xFF5500AA, 0xFFAA0055,
                   0xFF0000FF, 0xFFFF0000, 0xFF5500AA, 0xFF5500AA, 0xFF5500AA, 0xFF5500AA,
                   0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}},
        // 6 x 2: two blocks across, both cut to their top two rows, the second to its left two
        // columns.
        PixelCase{"Dxt1EdgeBlocksCut",
                  dxt1,
                  6,
                  2,
                  joined({redBlueBlock, greyBlock}),
                  {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA, 0xFF848284, 0xFF848284,
                   0xFF5500AA, 0xFFAA0055, 0xFF0000FF, 0xFFFF0000, 0xFF848284, 0xFF848284}},
        // 1 x 8: blocks go down in file order; the first column of each is shown.
        PixelCase{"Dxt1BlocksTopToBottom",
                  dxt1,
                  1,
                  8,
                  joined({greyBlock, redBlueBlock}),
                  {0xFF848284, 0xFF848284, 0xFF848284, 0xFF848284, 0xFFFF0000, 0xFF5500AA,
                   0xFF5500AA, 0xFFFF0000}},
        PixelCase{"Dxt3",
                  dxt3,
                  4,
                  1,
                  {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x00, 0xF8, 0x1F, 0x00, 0xE4,
                   0x1B, 0xFF, 0x00},
                  {0x00FF0000, 0x110000FF, 0x22AA0055, 0x335500AA}},
        PixelCase{"Dxt5", dxt5, 4, 4, dxt5Block,
                  greenWithAlphas({255, 0, 218, 182, 145, 109, 72, 36, 36, 72, 109, 145, 182, 218,
                                   0, 255})}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ImagingDdsLoad, MipMappedFileShowsItsFullSizeLevel) {
    // 8 x 4 DXT1 with a mip chain: level 0 is two blocks, then the 4 x 2 and 2 x 1 levels.
    DdsFile d{8, 4, dxt1, 4, 0x21007};
    const auto file = ddsFile(d, joined({greyBlock, redBlueBlock, clearBlock, clearBlock}));
    const LoadedImage got = loadDdsImage(file);
    ASSERT_TRUE(got.decoded());
    ASSERT_EQ(got.image.width, 8);
    ASSERT_EQ(got.image.height, 4);
    EXPECT_EQ(got.image.at(0, 0), 0xFF848284u);
    EXPECT_EQ(got.image.at(4, 0), 0xFFFF0000u);
    EXPECT_EQ(got.image.at(7, 3), 0xFFFF0000u);
}

struct RejectCase {
    const char* label;
    std::vector<uint8_t> file;
    ImageProblem problem;
};

class ImagingDdsReject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ImagingDdsReject, GivesNoPicture) {
    const RejectCase& c = GetParam();
    const LoadedImage got = loadDdsImage(c.file);
    EXPECT_EQ(got.problem, c.problem);
    EXPECT_FALSE(got.decoded());
    EXPECT_TRUE(got.image.empty());
}

std::vector<uint8_t> pvrFile() {
    Bytes b;
    b.u32(0x03525650).u32(0).u32(3).u32(0).u32(0).u32(0).u32(8).u32(8).u32(1).u32(1).u32(1);
    return b.u32(1).u32(0).zeros(32).take();
}

std::vector<uint8_t> withHeaderWord(std::vector<uint8_t> file, std::size_t offset, uint32_t value) {
    putI32LE(file, offset, static_cast<int32_t>(value));
    return file;
}

const std::vector<uint8_t> fourRgbaPixels(16, 0x7F);
const std::vector<uint8_t> good2x2 = ddsFile({2, 2, argb32}, fourRgbaPixels);

INSTANTIATE_TEST_SUITE_P(
    Files, ImagingDdsReject,
    ::testing::Values(
        RejectCase{"PvrTexture", pvrFile(), ImageProblem::pvrFile},
        RejectCase{"Empty", {}, ImageProblem::notDds},
        RejectCase{"ThreeBytes", {'D', 'D', 'S'}, ImageProblem::notDds},
        RejectCase{"OtherMagic", withHeaderWord(good2x2, 0, 0x20534444u + 1), ImageProblem::notDds},
        RejectCase{"HeaderCutShort", std::vector<uint8_t>(good2x2.begin(), good2x2.begin() + 100),
                   ImageProblem::truncated},
        RejectCase{"WrongHeaderSize", withHeaderWord(good2x2, 4, 100), ImageProblem::badHeader},
        RejectCase{"WrongPixelFormatSize", withHeaderWord(good2x2, 76, 0), ImageProblem::badHeader},
        RejectCase{"NoWidthFlag", withHeaderWord(good2x2, 8, 0x1003), ImageProblem::badHeader},
        RejectCase{"ZeroWidth", withHeaderWord(good2x2, 16, 0), ImageProblem::emptyImage},
        RejectCase{"ZeroHeight", withHeaderWord(good2x2, 12, 0), ImageProblem::emptyImage},
        RejectCase{"NegativeWidth", withHeaderWord(good2x2, 16, 0xFFFFFFFE),
                   ImageProblem::badDimensions},
        RejectCase{"WidthAboveCap", withHeaderWord(good2x2, 16, 16385),
                   ImageProblem::badDimensions},
        RejectCase{"HugeHeight", withHeaderWord(good2x2, 12, 0x7FFFFFFF),
                   ImageProblem::badDimensions},
        // Largest accepted sides but four pixels of data: refused before any allocation.
        RejectCase{"CappedSidesWithoutData",
                   withHeaderWord(withHeaderWord(good2x2, 12, 16384), 16, 16384),
                   ImageProblem::truncated},
        RejectCase{"PixelsCutShort", ddsFile({2, 2, argb32}, std::vector<uint8_t>(15, 0)),
                   ImageProblem::truncated},
        RejectCase{"DxtBlockCutShort", ddsFile({5, 4, dxt5}, dxt5Block), ImageProblem::truncated},
        RejectCase{"UnknownFourCC", ddsFile({4, 4, {0x4, code("ATC "), 0, 0, 0, 0, 0}}, dxt5Block),
                   ImageProblem::unknownFormat},
        RejectCase{"FourCCFlagMissing",
                   ddsFile({4, 4, {0x0, code("DXT5"), 0, 0, 0, 0, 0}}, dxt5Block),
                   ImageProblem::unknownFormat},
        // R, G, B, A byte order: masks the converter never writes.
        RejectCase{
            "UnknownMasks",
            ddsFile({2, 2, {0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}}, fourRgbaPixels),
            ImageProblem::unknownFormat},
        RejectCase{"ZeroBitCount", ddsFile({2, 2, {0x40, 0, 0, 0, 0, 0, 0}}, fourRgbaPixels),
                   ImageProblem::unknownFormat}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ImagingDdsLoad, EveryShortenedFileIsRefusedAndEveryFullOneDecoded) {
    // 5 x 5 DXT5 needs four blocks (64 bytes); one byte less at any length must be refused.
    const auto file = ddsFile({5, 5, dxt5}, joined({dxt5Block, dxt5Block, dxt5Block, dxt5Block}));
    for (std::size_t length = 0; length < file.size(); ++length) {
        const LoadedImage got = loadDdsImage(std::span(file).first(length));
        EXPECT_FALSE(got.decoded()) << "length " << length;
    }
    EXPECT_TRUE(loadDdsImage(file).decoded());
}

TEST(ImagingDdsLoad, RandomlyDamagedHeadersNeverReadOutside) {
    // Scrambles header words of valid files; under the sanitizers any read outside the buffer
    // or oversized allocation fails the test. Whatever decodes must have the stated size.
    const std::vector<std::vector<uint8_t>> seeds{
        good2x2, ddsFile({5, 5, dxt5}, joined({dxt5Block, dxt5Block, dxt5Block, dxt5Block})),
        ddsFile({3, 1, rgb24}, std::vector<uint8_t>(9, 1))};
    const uint32_t interesting[] = {0,
                                    1,
                                    2,
                                    3,
                                    4,
                                    5,
                                    8,
                                    16,
                                    24,
                                    32,
                                    0x41,
                                    124,
                                    16384,
                                    0xFFFFFFFF,
                                    0x80000000,
                                    code("DXT1"),
                                    code("DXT5"),
                                    0xFF,
                                    0xF000};
    std::mt19937 random(20240607);
    for (int round = 0; round < 3000; ++round) {
        auto file = seeds[random() % seeds.size()];
        for (int change = 0; change < 3; ++change) {
            const std::size_t word = 1 + random() % 27; // header words after the magic
            const uint32_t value =
                random() % 2 ? interesting[random() % std::size(interesting)] : uint32_t(random());
            putI32LE(file, word * 4, static_cast<int32_t>(value));
        }
        const LoadedImage got = loadDdsImage(file);
        if (got.decoded()) {
            EXPECT_EQ(got.image.pixels.size(),
                      std::size_t(got.image.width) * std::size_t(got.image.height));
        }
    }
}

} // namespace

// Every uncompressed layout the texture converter writes (its rows without a FourCC, the
// ARGB4444 rows of both orders among them) is one the preview decodes.
TEST(ImagingDdsLoad, DecodesEveryUncompressedLayoutOfTheConverter) {
    int layouts = 0;
    for (const TextureFormat& row : textureFormatRows()) {
        if (row.fileKind != TextureFileKind::Dds || row.fourCC != 0)
            continue;
        ++layouts;
        const PixelFormat format{
            row.pixelFormatFlags, 0, row.rgbBitCount, row.redMask, row.greenMask, row.blueMask,
            row.alphaMask};
        const std::vector<uint8_t> pixels(2 * 2 * row.rgbBitCount / 8, 0xA5);
        const LoadedImage got = loadDdsImage(ddsFile({2, 2, format}, pixels));
        EXPECT_TRUE(got.decoded()) << "format code " << row.code << ": " << int(got.problem);
    }
    EXPECT_EQ(layouts, 9); // Alpha8, both ARGB4444, RGB24, RGBA32, ARGB32, RGB565, RGBA4444, BGRA32
}
