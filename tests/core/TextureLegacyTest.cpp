/*
 * Tests the legacy converter, which writes a fixed 128-byte DDS template for each format code and
 * patches only the width and height into it. The converter then copies every byte from offset 56
 * of the serialized object, reversing 4-byte units for two of the codes. The file also covers
 * converting a loose file on disk: it reads the file, picks the typed converter or the legacy one
 * from a flag, and writes the result beside the file with the chosen extension appended. Short or
 * damaged input either yields the template alone or throws an error that names the file.
 */
#include "ExportTestSupport.h"

#include "assets/AssetsErrors.h"
#include "assets/FileSystem.h"
#include "assets/textures/TextureConverter.h"
#include "export/LegacyTextureConverter.h"
#include "export/TextureFiles.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using tarnwick::testing::readAll;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

namespace {

// Reads a little-endian 32-bit word and reinterprets it as unsigned, so header masks such as
// 0xFF000000 compare equal to their unsigned literals.
uint32_t field(const std::vector<uint8_t>& bytes, std::size_t position) {
    return static_cast<uint32_t>(getI32LE(bytes, position));
}

// Texture2D data whose format is the single byte at 12 and whose flag byte is at 16.
std::vector<uint8_t> legacyData(int32_t width, int32_t height, uint8_t code, uint8_t flag,
                                const std::vector<uint8_t>& pixels) {
    return textureData(
        {.width = width, .height = height, .format = code, .mipMapFlag = flag, .pixels = pixels});
}

// The eleven expected words are compared at the eleven positions listed in the test, in the order
// given by the comment below.
struct TemplateCase {
    uint8_t code;
    uint8_t flag;
    // flags, pitch, mips, pf flags, fourCC, bits, red, green, blue, alpha, caps
    uint32_t expected[11];
};

void PrintTo(const TemplateCase& c, std::ostream* out) {
    *out << "code " << int(c.code) << " flag " << int(c.flag);
}

class LegacyTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

// Each code and flag pair must produce the template for that code, with only height and width
// taken from the texture (32 and 64 here); pitch, mip count and caps stay fixed whatever the real
// size.
TEST_P(LegacyTemplateTest, WritesTheFixedTemplateWithTheTexturesOwnSize) {
    const TemplateCase& c = GetParam();
    const std::vector<uint8_t> dds = TEXtoDDS(legacyData(64, 32, c.code, c.flag, {1, 2, 3, 4}));
    // This is the 128-byte template plus the four pixel bytes copied from offset 56.
    ASSERT_EQ(dds.size(), 132u);
    EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
    EXPECT_EQ(field(dds, 4), 124u);
    EXPECT_EQ(field(dds, 12), 32u) << "height";
    EXPECT_EQ(field(dds, 16), 64u) << "width";
    EXPECT_EQ(field(dds, 24), 0u) << "depth";
    EXPECT_EQ(field(dds, 76), 32u);
    const std::size_t positions[] = {8, 20, 28, 80, 84, 88, 92, 96, 100, 104, 108};
    for (std::size_t i = 0; i < std::size(positions); ++i)
        EXPECT_EQ(field(dds, positions[i]), c.expected[i])
            << "code " << int(c.code) << " at " << positions[i];
    // The reserved words after the caps word must all be zero.
    for (std::size_t position : {112, 116, 120, 124})
        EXPECT_EQ(field(dds, position), 0u);
}

// These are the fourCC values that the compressed templates expect at byte 84.
constexpr uint32_t dxt1 = 0x31545844, dxt3 = 0x33545844, dxt5 = 0x35545844;

INSTANTIATE_TEST_SUITE_P(
    Templates, LegacyTemplateTest,
    ::testing::Values(
        TemplateCase{1, 0, {0x1007, 0, 0, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x1002}},
        TemplateCase{2, 0, {0x81007, 32768, 0, 0x41, 0, 16, 0x0F00, 0xF0, 0xF, 0xF000, 0x1000}},
        TemplateCase{3, 0, {0x81007, 49152, 0, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0x1000}},
        TemplateCase{
            4, 1, {0x100F, 1024, 0, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x1000}},
        TemplateCase{
            5, 0, {0x81007, 65536, 0, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x1000}},
        TemplateCase{7, 0, {0x81007, 32768, 0, 0x40, 0, 16, 0xF800, 0x07E0, 0x001F, 0, 0x1000}},
        TemplateCase{10, 0, {0x81007, 8192, 0, 0x4, dxt1, 0, 0, 0, 0, 0, 0x1000}},
        TemplateCase{10, 2, {0xA1007, 8192, 8, 0x4, dxt1, 0, 0, 0, 0, 0, 0x401008}},
        TemplateCase{11, 1, {0x81007, 16384, 0, 0x4, dxt3, 0, 0, 0, 0, 0, 0x1000}},
        TemplateCase{12, 1, {0x81007, 16384, 0, 0x4, dxt5, 0, 0, 0, 0, 0, 0x1000}},
        TemplateCase{13, 0, {0x81007, 16384, 0, 0x4, dxt5, 0, 0, 0, 0, 0, 0x1000}},
        TemplateCase{200, 0, {0x81007, 16384, 0, 0x4, dxt5, 0, 0, 0, 0, 0, 0x1000}}));

// For ARGB32, each 4-byte unit is written in reverse, so A, R, G, i becomes i, G, R, A, while the
// pitch word keeps the template's 65536 even though 64 × 32 × 4 is 8192.
TEST(LegacyConverter, Argb32UnitsAreReversedAndTheFixedPitchStays) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 64 * 32; ++i)
        pixels.insert(pixels.end(), {'A', 'R', 'G', uint8_t(i)});
    const std::vector<uint8_t> dds = TEXtoDDS(legacyData(64, 32, 5, 0, pixels));
    ASSERT_EQ(dds.size(), 128u + 8192u);
    EXPECT_EQ(field(dds, 12), 32u);
    EXPECT_EQ(field(dds, 16), 64u);
    EXPECT_EQ(field(dds, 20), 65536u);
    for (int i = 0; i < 64 * 32; ++i) {
        const std::vector<uint8_t> unit(dds.begin() + 128 + 4 * i, dds.begin() + 132 + 4 * i);
        ASSERT_EQ(unit, (std::vector<uint8_t>{uint8_t(i), 'G', 'R', 'A'})) << i;
    }
}

// For codes 1 and 5 the 4-byte units are reversed, which leaves the trailing 5, 6, 7 as they are
// because they do not fill a whole unit; the other codes copy the bytes unchanged.
TEST(LegacyConverter, CopiesEveryByteFrom56InUnitsReversedOnlyForAlpha8AndArgb32) {
    struct Case {
        uint8_t code;
        std::vector<uint8_t> expected;
    };
    const std::vector<uint8_t> pixels{1, 2, 3, 4, 5, 6, 7};
    for (const Case& c : {Case{1, {4, 3, 2, 1, 5, 6, 7}}, Case{5, {4, 3, 2, 1, 5, 6, 7}},
                          Case{4, {1, 2, 3, 4, 5, 6, 7}}, Case{13, {1, 2, 3, 4, 5, 6, 7}}}) {
        const std::vector<uint8_t> data = legacyData(1, 1, c.code, 0, pixels);
        const std::vector<uint8_t> dds = TEXtoDDS(data);
        EXPECT_EQ(std::vector<uint8_t>(dds.begin() + 128, dds.end()), c.expected) << int(c.code);
        // The output is 72 bytes longer than the input because the 56 bytes in front of the pixels
        // are replaced by the 128-byte template.
        EXPECT_EQ(dds.size(), data.size() + 72);
    }
}

// Inputs of 17, 40 or 56 bytes give the template with no pixels, but 16 bytes throws, so the input
// must reach at least to the flag byte at 16.
TEST(LegacyConverter, ShortDataGivesTheTemplateAloneOrAClearError) {
    const std::vector<uint8_t> data = legacyData(8, 4, 12, 0, {});
    for (std::size_t size : {17u, 40u, 56u})
        EXPECT_EQ(TEXtoDDS(std::span(data).first(size)).size(), 128u) << size;
    EXPECT_THROW(TEXtoDDS(std::span(data).first(16)), DamagedFileError);
}

TEST(StandaloneConversion, WritesBesideTheChosenFileWithTheConverterTheBoxChooses) {
    TempFolder folder;
    RealFileSystem disk;
    const std::vector<uint8_t> data = legacyData(2, 2, 5, 0, std::vector<uint8_t>(16, 9));
    writeAll(folder / "logo.tex", data);

    // When the flag is true, the typed converter runs with the version parsed from the standalone
    // caption, and the result goes to the input path with .dds appended.
    EXPECT_TRUE(convertTexFile(disk, folder / "logo.tex", true));
    EXPECT_EQ(readAll(folder / "logo.tex.dds"),
              convertTexture(data, versionDigitsFromCaption(standaloneVersionCaption)).bytes);
    EXPECT_EQ(standaloneVersionCaption, "Version: 4.1.0f4");

    // When the flag is false, the legacy converter writes to the same path and replaces the
    // earlier output.
    EXPECT_TRUE(convertTexFile(disk, folder / "logo.tex", false));
    EXPECT_EQ(readAll(folder / "logo.tex.dds"), TEXtoDDS(data));

    writeAll(folder / "ios.tex", legacyData(8, 8, 33, 0, {1, 2, 3, 4}));
    EXPECT_TRUE(convertTexFile(disk, folder / "ios.tex", true));
    EXPECT_TRUE(std::filesystem::exists(folder / "ios.tex.pvr"));

    // The typed converter rejects code 11 by returning false and writing no file, while the legacy
    // converter accepts it and writes its DXT3 template.
    writeAll(folder / "dxt3.tex", legacyData(8, 8, 11, 0, {1, 2, 3, 4}));
    EXPECT_FALSE(convertTexFile(disk, folder / "dxt3.tex", true));
    EXPECT_FALSE(std::filesystem::exists(folder / "dxt3.tex.dds"));
    EXPECT_TRUE(convertTexFile(disk, folder / "dxt3.tex", false)) << "the legacy one has DXT3";

    // A missing input throws rather than returning false.
    EXPECT_THROW(convertTexFile(disk, folder / "missing.tex", true), FileIoError);
}

TEST(StandaloneConversion, DamagedDataNamesTheFile) {
    TempFolder folder;
    RealFileSystem disk;
    // Twenty zero bytes are too few for the typed converter, and the error it throws must include
    // the full path so the user knows which file failed.
    writeAll(folder / "short.tex", std::vector<uint8_t>(20, 0));
    try {
        convertTexFile(disk, folder / "short.tex", true);
        FAIL();
    } catch (const DamagedFileError& error) {
        EXPECT_NE(std::string(error.what()).find((folder / "short.tex").string()),
                  std::string::npos);
    }
}

} // namespace
