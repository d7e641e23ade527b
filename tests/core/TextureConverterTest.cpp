/*
 * Checks that convertTexture turns data from the textureData fixture into a DDS file with a
 * 128-byte header, or a PVR version 3 file with a 52-byte header for codes 30 to 33, reordering
 * pixel bytes per format code. A VersionDigits value chooses where the pixel bytes start in the
 * data: 48, 52 or 56. The digits come from versionDigitsFromCaption or, when the caption has none,
 * from textureVersionDigits matching layouts against the data. Short data and bad captions raise
 * DamagedFileError and unknown codes raise UnsupportedFormatError. fullMipChainLength gives the
 * level count when the data's mip flag is exactly 1.
 */
#include "assets/textures/TextureConverter.h"
#include "assets/AssetsErrors.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Version 4.1, which the layout cases place at pixel start 56, is used by every test that does not
// vary the layout.
constexpr VersionDigits v4{4, 1};

// Reads a little-endian 32-bit word as unsigned, so expected values with the top bit set, such as
// the mask 0xFF000000, compare directly.
uint32_t field(const std::vector<uint8_t>& bytes, std::size_t position) {
    return static_cast<uint32_t>(getI32LE(bytes, position));
}

std::vector<uint8_t> pixelsOf(const std::vector<uint8_t>& file, std::size_t headerSize) {
    return {file.begin() + static_cast<std::ptrdiff_t>(headerSize), file.end()};
}

// One row per format code. It holds the pixel-format flags, FourCC, bit count and four masks
// expected in the DDS header, plus the pixel bytes before and after conversion.
struct FormatCase {
    int32_t code;
    uint32_t pixelFormatFlags;
    uint32_t fourCC;
    uint32_t bitCount;
    uint32_t masks[4];
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> expected;
};

// gtest prints parameters with this, instead of a byte dump of the struct.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << "format " << c.code;
}

class DdsFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DdsFormatTest, WritesTheHeaderOfItsRowAndReordersThePixels) {
    const FormatCase& c = GetParam();
    // Each row's pixels fill the 2 × 2 texture exactly, for example 12 bytes for the 3-byte code
    // 3.
    const std::vector<uint8_t> data =
        textureData({.width = 2, .height = 2, .format = c.code, .pixels = c.pixels});
    const ConvertedTexture converted = convertTexture(data, v4);
    const std::vector<uint8_t>& dds = converted.bytes;
    EXPECT_EQ(converted.extension, ".dds");
    ASSERT_EQ(dds.size(), 128 + c.pixels.size());
    EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
    // The words from 4 to 28 are the header size 124 and flags 0x1007, which lack the chain bit.
    // Then come both sides of 2, a zero linear size and depth, and one mip level.
    const uint32_t expectedHeader[] = {124, 0x1007, 2, 2, 0, 0, 1};
    for (std::size_t i = 0; i < std::size(expectedHeader); ++i)
        EXPECT_EQ(field(dds, 4 + 4 * i), expectedHeader[i]) << "field at " << 4 + 4 * i;
    for (std::size_t position = 32; position < 76; position += 4)
        EXPECT_EQ(field(dds, position), 0u) << "reserved word at " << position;
    // The pixel-format block starts at 76 with its own size, 32.
    EXPECT_EQ(field(dds, 76), 32u);
    EXPECT_EQ(field(dds, 80), c.pixelFormatFlags);
    EXPECT_EQ(field(dds, 84), c.fourCC);
    EXPECT_EQ(field(dds, 88), c.bitCount);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(field(dds, 92 + 4 * i), c.masks[i]) << "mask " << i;
    // Caps without a chain are 0x1000; the mip cases expect 0x401008 once a chain is declared.
    EXPECT_EQ(field(dds, 108), 0x1000u);
    for (std::size_t position = 112; position < 128; position += 4)
        EXPECT_EQ(field(dds, position), 0u);
    EXPECT_EQ(pixelsOf(dds, 128), c.expected);
    // Under v4 the pixels start at 56, so the data is 56 + n bytes and the DDS is 128 + n: always
    // 72 bytes longer.
    EXPECT_EQ(dds.size(), data.size() + 72) << "the size rule of the DDS import";
}

// Codes 1, 2, 7, 10 and 12 are copied unchanged. Code 3 reverses each 3-byte unit, code 4 swaps
// the first and third byte of each 4-byte unit, and code 5 reverses each 4-byte unit. For code 13,
// 0x1234 stored as 34 12 becomes 0x4123, stored as 23 41.
INSTANTIATE_TEST_SUITE_P(
    Formats, DdsFormatTest,
    ::testing::Values(FormatCase{1, 0x2, 0, 8, {0, 0, 0, 0xFF}, {1, 2, 3, 4}, {1, 2, 3, 4}},
                      FormatCase{2,
                                 0x41,
                                 0,
                                 16,
                                 {0x0F00, 0x00F0, 0x000F, 0xF000},
                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                 {1, 2, 3, 4, 5, 6, 7, 8}},
                      FormatCase{3,
                                 0x40,
                                 0,
                                 24,
                                 {0xFF0000, 0xFF00, 0xFF, 0},
                                 {'R', 'G', 'B', 'r', 'g', 'b', '1', '2', '3', 'x', 'y', 'z'},
                                 {'B', 'G', 'R', 'b', 'g', 'r', '3', '2', '1', 'z', 'y', 'x'}},
                      FormatCase{4,
                                 0x41,
                                 0,
                                 32,
                                 {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                                 {'R', 'G', 'B', 'A', 'r', 'g', 'b', 'a', 1, 2, 3, 4, 5, 6, 7, 8},
                                 {'B', 'G', 'R', 'A', 'b', 'g', 'r', 'a', 3, 2, 1, 4, 7, 6, 5, 8}},
                      FormatCase{5,
                                 0x41,
                                 0,
                                 32,
                                 {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                                 {'A', 'R', 'G', 'B', 'a', 'r', 'g', 'b', 1, 2, 3, 4, 5, 6, 7, 8},
                                 {'B', 'G', 'R', 'A', 'b', 'g', 'r', 'a', 4, 3, 2, 1, 8, 7, 6, 5}},
                      FormatCase{7,
                                 0x40,
                                 0,
                                 16,
                                 {0xF800, 0x07E0, 0x001F, 0},
                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                 {1, 2, 3, 4, 5, 6, 7, 8}},
                      FormatCase{10,
                                 0x4,
                                 0x31545844,
                                 0,
                                 {0, 0, 0, 0},
                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                 {1, 2, 3, 4, 5, 6, 7, 8}},
                      FormatCase{12,
                                 0x4,
                                 0x35545844,
                                 0,
                                 {0, 0, 0, 0},
                                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                      // 16-bit values 0x1234, 0xF00F, 0x000F, 0xABCD rotated right by 4 bits.
                      FormatCase{13,
                                 0x41,
                                 0,
                                 16,
                                 {0x0F00, 0x00F0, 0x000F, 0xF000},
                                 {0x34, 0x12, 0x0F, 0xF0, 0x0F, 0x00, 0xCD, 0xAB},
                                 {0x23, 0x41, 0x00, 0xFF, 0x00, 0xF0, 0xBC, 0xDA}}));

// Expected header words for one texture: flags at 8, linear size at 20, mip count at 28 and caps
// at 108.
struct MipCase {
    int32_t format;
    int32_t width;
    int32_t height;
    uint8_t mipMapFlag;
    uint32_t flags;
    uint32_t caps;
    uint32_t mipMapCount;
    uint32_t linearSize;
};

void PrintTo(const MipCase& c, std::ostream* out) {
    *out << "format " << c.format << " " << c.width << "x" << c.height << " flag "
         << int(c.mipMapFlag);
}

class MipChainTest : public ::testing::TestWithParam<MipCase> {};

TEST_P(MipChainTest, DeclaresTheLevelsOfAFullChain) {
    const MipCase& c = GetParam();
    // Only four pixel bytes are given whatever the sides, so the words checked here follow from
    // sides, format and flag alone.
    const std::vector<uint8_t> dds = convertTexture(textureData({.width = c.width,
                                                                 .height = c.height,
                                                                 .format = c.format,
                                                                 .mipMapFlag = c.mipMapFlag,
                                                                 .pixels = {1, 2, 3, 4}}),
                                                    v4)
                                         .bytes;
    EXPECT_EQ(field(dds, 8), c.flags);
    EXPECT_EQ(field(dds, 20), c.linearSize);
    EXPECT_EQ(field(dds, 28), c.mipMapCount);
    EXPECT_EQ(field(dds, 108), c.caps);
}

// The mip count is the base-2 logarithm of the longer side, rounded down, plus one: 256 × 128
// gives 9 and 1024 × 512 gives 11. Linear size is set only for codes 10 and 12: half a byte per
// pixel for code 10 (256 × 128 / 2 = 16384) and one byte per pixel for code 12 (400 × 400 =
// 160000). A chain adds 0x20000 to the flags and 0x400008 to the caps.
INSTANTIATE_TEST_SUITE_P(
    Chains, MipChainTest,
    ::testing::Values(MipCase{4, 256, 128, 1, 0x21007, 0x401008, 9, 0},
                      MipCase{10, 256, 128, 1, 0x21007, 0x401008, 9, 16384},
                      MipCase{12, 256, 128, 1, 0x21007, 0x401008, 9, 32768},
                      MipCase{12, 400, 400, 1, 0x21007, 0x401008, 9, 160000},
                      MipCase{10, 1024, 512, 1, 0x21007, 0x401008, 11, 262144},
                      MipCase{4, 1024, 512, 1, 0x21007, 0x401008, 11, 0},
                      MipCase{4, 1, 1, 1, 0x21007, 0x401008, 1, 0},
                      // Linear sizes rounded to nearest, ties to even: 4.5 → 4, 3.5 → 4.
                      MipCase{10, 3, 3, 1, 0x21007, 0x401008, 2, 4},
                      MipCase{10, 7, 1, 1, 0x21007, 0x401008, 3, 4},
                      // Only a flag of exactly 1 announces a chain.
                      MipCase{12, 256, 128, 2, 0x1007, 0x1000, 1, 0},
                      MipCase{12, 256, 128, 0, 0x1007, 0x1000, 1, 0},
                      // No logarithm of a side that is not positive: one level.
                      MipCase{12, 0, 0, 1, 0x21007, 0x401008, 1, 0},
                      MipCase{4, -4, -8, 1, 0x21007, 0x401008, 1, 0}));

// Codes 30 to 33 map to PVR pixel formats 0 to 3.
TEST(TextureConverter, PvrtcFormatsGiveAPvrVersion3File) {
    struct Case {
        int32_t code;
        uint8_t mipMapFlag;
        uint32_t pixelFormat;
        uint32_t mipMapCount;
    };
    // Only codes 32 and 33 carry a mip flag of 1, so their 512 × 512 sides declare log2(512) + 1 =
    // 10 levels while the others declare 1.
    for (const Case& c :
         {Case{30, 0, 0, 1}, Case{31, 0, 1, 1}, Case{32, 1, 2, 10}, Case{33, 1, 3, 10}}) {
        const std::vector<uint8_t> pixels{9, 8, 7, 6, 5, 4};
        const ConvertedTexture converted = convertTexture(textureData({.width = 512,
                                                                       .height = 512,
                                                                       .format = c.code,
                                                                       .mipMapFlag = c.mipMapFlag,
                                                                       .pixels = pixels}),
                                                          v4);
        const std::vector<uint8_t>& pvr = converted.bytes;
        EXPECT_EQ(converted.extension, ".pvr");
        ASSERT_EQ(pvr.size(), 52 + pixels.size()) << "every pixel byte, also a partial unit";
        // The 13 words are the version word, zero flags, the pixel format with a zero upper half,
        // and zero colour space and channel type. Then come height and width 512, one each of
        // depth, surfaces and faces, the mip count and no metadata.
        const uint32_t expected[] = {0x03525650, 0, c.pixelFormat, 0, 0, 0, 512, 512, 1,
                                     1,          1, c.mipMapCount, 0};
        for (std::size_t i = 0; i < std::size(expected); ++i)
            EXPECT_EQ(field(pvr, 4 * i), expected[i]) << "code " << c.code << " field " << i;
        EXPECT_EQ(pixelsOf(pvr, 52), pixels);
    }
}

TEST(TextureConverter, KeepsEveryPixelByteOfAPartialLastUnit) {
    struct Case {
        int32_t code;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> expected;
    };
    // A short last unit is copied unchanged. In code 3 the tenth byte stays; in code 4, 1 2 3 4
    // becomes 3 2 1 4 while 5 and 6 stay. In code 13 the odd byte 0x77 stays after 34 12 becomes
    // 23 41.
    const std::vector<Case> cases = {
        {1, {7}, {7}},                               // Alpha8 1 × 1
        {7, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}}, // RGB565 2 × 1 + 1 × 1
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {3, 2, 1, 6, 5, 4, 9, 8, 7, 10}},
        {4, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 4, 5, 6}},
        {13, {0x34, 0x12, 0x77}, {0x23, 0x41, 0x77}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data =
            textureData({.width = 1, .height = 1, .format = c.code, .pixels = c.pixels});
        const std::vector<uint8_t> dds = convertTexture(data, v4).bytes;
        EXPECT_EQ(pixelsOf(dds, 128), c.expected) << "code " << c.code;
        EXPECT_EQ(dds.size(), data.size() + 72) << "code " << c.code;
    }
}

TEST(TextureConverter, ReordersLargeTexturesAcrossItsWorkingChunks) {
    // 37035 bytes of 3-byte units. The pattern i*7 + i/251 keeps neighbouring bytes distinct, so a
    // unit split at a chunk edge or a shifted chunk shows up as a mismatch.
    std::vector<uint8_t> pixels(3 * 12345);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const std::vector<uint8_t> dds =
        convertTexture(textureData({.width = 12345, .height = 1, .format = 3, .pixels = pixels}),
                       v4)
            .bytes;
    ASSERT_EQ(dds.size(), 128 + pixels.size());
    // ASSERT stops at the first bad unit instead of reporting thousands of failures.
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        ASSERT_EQ(dds[128 + i], pixels[i + 2]) << i;
        ASSERT_EQ(dds[128 + i + 1], pixels[i + 1]) << i;
        ASSERT_EQ(dds[128 + i + 2], pixels[i]) << i;
    }
}

// The 64 × 64 code 4 texture gives 128 + 16384 bytes. Converting the 1 × 1 code 33 texture into
// the same ConvertedTexture afterwards must leave bytes equal to a fresh conversion, with nothing
// left from the larger result, and switch the extension to ".pvr".
TEST(TextureConverter, AKeptOutputBufferHoldsOnlyTheLatestConversion) {
    const std::vector<uint8_t> large = textureData(
        {.width = 64, .height = 64, .format = 4, .pixels = std::vector<uint8_t>(16384, 9)});
    const std::vector<uint8_t> small =
        textureData({.width = 1, .height = 1, .format = 33, .pixels = {1, 2, 3, 4}});
    ConvertedTexture kept;
    convertTexture(large, v4, kept);
    convertTexture(small, v4, kept);
    const ConvertedTexture fresh = convertTexture(small, v4);
    EXPECT_EQ(kept.bytes, fresh.bytes);
    EXPECT_EQ(kept.extension, ".pvr");
}

TEST(TextureConverter, ANonPositivePixelSizeGivesTheHeaderAlone) {
    for (int32_t size : {0, -5}) {
        std::vector<uint8_t> data = textureData({.format = 12, .pixels = {1, 2, 3, 4}});
        // Overwrites the declared pixel size at position 8; both zero and a negative value give
        // the 128-byte header and no error.
        putI32LE(data, 8, size);
        EXPECT_EQ(convertTexture(data, v4).bytes.size(), 128u) << size;
    }
}

struct LayoutCase {
    const char* caption;
    int major;
    int minor;
    int pixelStart;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.caption;
}

class VersionLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Parses the caption, then checks that pixels placed at the start the case names are read from
// there by both convertTexture and readTextureHeader.
TEST_P(VersionLayoutTest, ReadsThePixelsFromTheStartTheVersionGives) {
    const LayoutCase& c = GetParam();
    const VersionDigits digits = versionDigitsFromCaption(c.caption);
    EXPECT_EQ(digits.major, c.major);
    EXPECT_EQ(digits.minor, c.minor);
    const std::vector<uint8_t> pixels{11, 22, 33, 44, 55, 66, 77, 88};
    const std::vector<uint8_t> data =
        textureData({.format = 12, .pixels = pixels, .pixelStart = c.pixelStart});
    const std::vector<uint8_t> dds = convertTexture(data, digits).bytes;
    EXPECT_EQ(pixelsOf(dds, 128), pixels);
    EXPECT_EQ(readTextureHeader(data, digits).pixelStart, static_cast<std::size_t>(c.pixelStart));
}

// Here 2.6 starts pixels at 48 and 3.4 at 52, while 3.5 and every later case start at 56. Placing
// 3.10 at 56 shows its minor is compared as the number 10.
INSTANTIATE_TEST_SUITE_P(Versions, VersionLayoutTest,
                         ::testing::Values(LayoutCase{"Version: 2.6.1f3", 2, 6, 48},
                                           LayoutCase{"Version: 3.4.0f5", 3, 4, 52},
                                           LayoutCase{"Version: 3.5.7f6", 3, 5, 56},
                                           LayoutCase{"Version: 4.1.0f4", 4, 1, 56},
                                           LayoutCase{"Version: 4.6.1f1", 4, 6, 56},
                                           LayoutCase{"Version: 5.0.2f1", 5, 0, 56},
                                           LayoutCase{"Version: 2017.4.1f1", 2017, 4, 56},
                                           // Whole numbers: minor 10, not 1.
                                           LayoutCase{"Version: 3.10.0", 3, 10, 56},
                                           LayoutCase{"Version: 10.0.0", 10, 0, 56}));

TEST(TextureConverter, RefusesACaptionWithoutMajorAndMinorNumbers) {
    // Each caption lacks a usable major.minor pair, whether through missing digits, the missing
    // prefix, no minor, a sign, no major, or a major too big for an int. Each must throw
    // DamagedFileError with the caption quoted in single quotes.
    for (const char* caption : {"Version: ", "Version: x.y", "4.6.1f1", "Version: 4", "Version: 4.",
                                "Version: -4.6", "Version: .6", "Version: 99999999999.1"}) {
        try {
            versionDigitsFromCaption(caption);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << caption;
        } catch (const DamagedFileError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("'") + caption + "'"),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST(TextureConverter, ACaptionWithoutDigitsFallsBackToTheLayoutTheDataFits) {
    // With a digitless caption the digits are inferred from the data, so pixelDataStart of the
    // result matches the start the data was built with. A caption carrying digits is returned as
    // given for all three starts.
    for (int start : {48, 52, 56}) {
        const std::vector<uint8_t> data =
            textureData({.format = 12, .pixels = std::vector<uint8_t>(32, 5), .pixelStart = start});
        const VersionDigits found = textureVersionDigits("Version: ", data);
        EXPECT_EQ(pixelDataStart(found), static_cast<std::size_t>(start));
        const VersionDigits told = textureVersionDigits("Version: 3.4.0f5", data);
        EXPECT_EQ(told.major, 3) << "the caption's digits win";
        EXPECT_EQ(told.minor, 4);
    }
    std::vector<uint8_t> unfit = textureData({.format = 12, .pixels = std::vector<uint8_t>(32, 5)});
    // Setting the word at 52 to 31 leaves no layout that fits the 32 pixel bytes, and 20 zero
    // bytes fit none either, so both calls throw.
    putI32LE(unfit, 52, 31);
    EXPECT_THROW(textureVersionDigits("Version: ", unfit), DamagedFileError);
    EXPECT_THROW(textureVersionDigits("Version: ", std::vector<uint8_t>(20, 0)), DamagedFileError);
}

TEST(TextureConverter, RefusesDataShorterThanItsFieldsOrPixels) {
    const std::vector<uint8_t> whole =
        textureData({.format = 4, .pixels = std::vector<uint8_t>(64, 1)});
    // 40 bytes end before the fields do, so both the converter and the header reader throw.
    const std::vector<uint8_t> noHeader(whole.begin(), whole.begin() + 40);
    EXPECT_THROW(convertTexture(noHeader, v4), DamagedFileError);
    EXPECT_THROW(readTextureHeader(noHeader, v4), DamagedFileError);
    // One byte short: the message sets the 63 bytes present after position 56 against the 64
    // declared.
    const std::vector<uint8_t> shortPixels(whole.begin(), whole.end() - 1);
    try {
        convertTexture(shortPixels, v4);
        FAIL() << "no error for missing pixel bytes";
    } catch (const DamagedFileError& error) {
        EXPECT_STREQ(error.what(),
                     "texture data holds 63 pixel bytes after position 56 but declares 64");
    }
    // A 52-byte-layout texture read as 56 misses its last four bytes.
    const std::vector<uint8_t> older =
        textureData({.format = 12, .pixels = std::vector<uint8_t>(16, 2), .pixelStart = 52});
    EXPECT_THROW(convertTexture(older, v4), DamagedFileError);
}

TEST(TextureConverter, UnsupportedCodesAreReportedAsSuch) {
    // Gaps between supported codes, codes past 33, a negative code and a large one all raise
    // UnsupportedFormatError rather than DamagedFileError.
    for (int32_t code : {0, 6, 8, 9, 11, 14, 29, 34, 35, -1, 1000}) {
        const std::vector<uint8_t> data = textureData({.format = code, .pixels = {1, 2, 3, 4}});
        EXPECT_THROW(convertTexture(data, v4), UnsupportedFormatError) << code;
    }
}

TEST(TextureConverter, FullMipChainLength) {
    // The longer side decides: 255 rounds down to log2 7 and gives 8 levels, INT32_MAX gives 30 +
    // 1 = 31, and sides that are not positive give 1.
    EXPECT_EQ(fullMipChainLength(1, 1), 1);
    EXPECT_EQ(fullMipChainLength(2, 1), 2);
    EXPECT_EQ(fullMipChainLength(255, 3), 8);
    EXPECT_EQ(fullMipChainLength(3, 256), 9);
    EXPECT_EQ(fullMipChainLength(0, -1), 1);
    EXPECT_EQ(fullMipChainLength(INT32_MAX, 1), 31);
}

} // namespace
