/*
 * Round-trip tests for the DDS import: each test builds or reads an assets image, extracts texture
 * rows to DDS files on an in-memory disk through `extract`, zeroes the pixel bytes in a copy of
 * the image, then imports the DDS files back and expects the copy to equal the original byte for
 * byte. Extraction and import must use the same folder, caption and ARGB4444 order, because the
 * import finds each row's file by these. The parameterised suites cover synthetic textures of many
 * formats, textures with bytes after their pixels, and real files.
 */
#include "assets/CellParsers.h"
#include "assets/ObjectRow.h"
#include "export/Extraction.h"
#include "fixtures/AssetsBuilder.h"
#include "import/DdsRows.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Reads a numeric cell such as the offset or size column as an unsigned count; a negative parse
// would wrap, so it is only used on cells that hold positions.
std::size_t cellNumber(const RowCells& row, int column) {
    return static_cast<std::size_t>(parseCellInteger(row.cell(column)));
}

// Extracts the rows as the window does, with "Convert TEX to DDS" checked and the current or the
// legacy converter, into a folder in memory.
void extract(std::span<const uint8_t> image, std::span<const RowCells> rows,
             std::string_view caption, bool currentConverter, const OutputFolder& folder,
             MemoryFileSystem& disk, Argb4444Order argb4444 = Argb4444Order::Argb) {
    // The options triple turns conversion on and picks the converter; the sink ignores log lines
    // but fails the test on any message text, so a row that cannot be extracted is caught here.
    const ExtractionContext context{
        image,
        caption,
        {true, currentConverter, true},
        ExtractionTarget{
            folder,
            disk,
            {[](const std::string&) {}, [](const std::string& text) { ADD_FAILURE() << text; }}},
        argb4444};
    // Rows are turned into the text form `extractRows` works on, one per listed row, in order.
    std::vector<RowTexts> texts;
    for (const RowCells& row : rows)
        texts.push_back(rowTextsOf(row));
    extractRows(context, texts);
}

// Clears the texture's pixel bytes from `pixelStart` on, so only the import can bring them back.
void clearPixels(std::vector<uint8_t>& image, const RowCells& row, std::size_t pixelStart) {
    // Precondition: `pixelStart` is at most the row's size, or the fill range would run backwards
    // or past the object.
    const std::size_t offset = cellNumber(row, colOffset), size = cellNumber(row, colSize);
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(offset + pixelStart),
              image.begin() + static_cast<std::ptrdiff_t>(offset + size), 0);
}

// One texture case: its format code, the byte count of its pixel data, the mip-map flag handed to
// the fixture, and which converter writes the DDS file.
struct FormatCase {
    int32_t format;
    std::size_t pixelBytes;
    uint8_t mipMapFlag;
    bool currentConverter;
};

// Names each case in test output, since the default printer would only dump the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << "format " << c.format << (c.currentConverter ? " current" : " legacy")
         << (c.mipMapFlag == 1 ? " mip-mapped" : "");
}

class DdsRoundTrip : public ::testing::TestWithParam<FormatCase> {};

// Extract a texture, import its unedited DDS file: the image comes back byte for byte.
TEST_P(DdsRoundTrip, UneditedDdsFileGivesTheOriginalBytesBack) {
    const FormatCase& c = GetParam();
    // A repeating pattern (i * 37 + 11, wrapping at 256) makes every byte distinct from its
    // neighbours, so a shifted or reordered copy cannot pass.
    std::vector<uint8_t> pixels(c.pixelBytes);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    // The texture sits between two text assets so a write that spills past the object would change
    // a neighbour and fail the equality check; 56 is where its pixel bytes start in the object.
    const std::vector<uint8_t> original =
        AssetsBuilder(15, "5.0.2f1")
            .add(49, textAsset("Before", "text in front"))
            .add(28, texture("Logo", {8, 8, c.format, c.mipMapFlag, pixels, 56}))
            .add(49, textAsset("After", "text behind"))
            .build()
            .bytes;
    // Row 1 is the texture, rows 0 and 2 the texts; only the texture row is extracted and
    // imported.
    const std::vector<RowCells> rows = listRows(original, "level0");
    const OutputFolder folder{"/app", "level0"};
    MemoryFileSystem disk;
    const std::string caption = "Version: 5.0.2f1";
    extract(original, {&rows[1], 1}, caption, c.currentConverter, folder, disk);

    std::vector<uint8_t> image = original;
    // Clearing from byte 56 erases only the pixels, so the header part the import must keep is
    // left as it was.
    clearPixels(image, rows[1], 56);
    const DdsCommandReport report =
        importFromDdsRows(image, {&rows[1], 1}, folder, caption, {}, disk);
    ASSERT_EQ(report.rows.size(), 1u);
    // An empty message means the row imported; its detail text is printed only on failure.
    EXPECT_EQ(report.rows[0].message, "") << report.rows[0].detail;
    EXPECT_EQ(image, original);
}

// Pixel counts follow the 8 x 8 size: 64 bytes at one byte per pixel, 256 at four; the mip-mapped
// 340 is 256 + 64 + 16 + 4 for the levels 8 x 8 down to 1 x 1.
INSTANTIATE_TEST_SUITE_P(
    Formats, DdsRoundTrip,
    ::testing::Values(
        FormatCase{1, 64, 0, true}, FormatCase{2, 128, 0, true}, FormatCase{3, 192, 0, true},
        FormatCase{4, 256, 0, true}, FormatCase{5, 256, 0, true}, FormatCase{7, 128, 0, true},
        FormatCase{10, 32, 0, true}, FormatCase{12, 64, 0, true}, FormatCase{13, 128, 0, true},
        FormatCase{4, 340, 1, true}, FormatCase{12, 96, 1, true}, FormatCase{3, 10, 0, true},
        FormatCase{13, 7, 0, true},
        // The legacy converter's files: Alpha8 and ARGB32 reversed by it and back.
        FormatCase{1, 64, 0, false}, FormatCase{2, 128, 0, false}, FormatCase{5, 256, 0, false},
        FormatCase{7, 128, 0, false}, FormatCase{10, 32, 0, false}, FormatCase{12, 64, 0, false},
        FormatCase{13, 128, 0, false}, FormatCase{12, 66, 0, false}));

// Imports the current converter's file of a 1 x 2 texture of format 13 with import options {true,
// false}, which the test's name calls manual off.
TEST(DdsRoundTripManual, ManualOffKeepsTheRotatedValuesOfRgba4444) {
    const std::vector<uint8_t> pixels{0x34, 0x12, 0x0F, 0xF0};
    const std::vector<uint8_t> original = AssetsBuilder(15, "5.0.2f1")
                                              .add(28, texture("Logo", {1, 2, 13, 0, pixels, 56}))
                                              .build()
                                              .bytes;
    const std::vector<RowCells> rows = listRows(original, "level0");
    MemoryFileSystem disk;
    const OutputFolder folder{"/app", "level0"};
    extract(original, rows, "Version: 5.0.2f1", true, folder, disk);
    std::vector<uint8_t> image = original;
    importFromDdsRows(image, rows, folder, "Version: 5.0.2f1", {true, false}, disk);
    // The texture's pixels start 56 bytes into its object, as given to the fixture.
    const std::size_t at = cellNumber(rows[0], colOffset) + 56;
    // Each 16-bit value comes back rotated by one nibble: bytes 0x34 0x12 are 0x1234 and become
    // 0x4123 (0x23 0x41); 0xF00F becomes 0xFF00 (0x00 0xFF).
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(at),
                                   image.begin() + static_cast<std::ptrdiff_t>(at + 4)),
              (std::vector<uint8_t>{0x23, 0x41, 0x00, 0xFF}));
}

// Textures whose stored data has bytes after the pixels: the current converter's DDS file holds
// the declared pixels only, and comes back to where the layout puts them.
struct TrailingCase {
    // Engine version string written into the file header; it decides the object layout the
    // converter reads.
    const char* version;
    // Byte position of the pixel data inside the object, which differs between the layouts tested.
    int pixelStart;
    int32_t width, height, format;
    uint8_t mipMapFlag;
    std::size_t pixelBytes;
    // Count of 0xA5 bytes appended after the pixels; they must survive the import unchanged.
    std::size_t trailing;
};

void PrintTo(const TrailingCase& c, std::ostream* out) {
    *out << c.version << " format " << c.format << " with " << c.trailing << " bytes after";
}

class DdsRoundTripTrailing : public ::testing::TestWithParam<TrailingCase> {};

// Extracts with the current converter, zeroes only the declared pixel bytes, imports, and expects
// the image back whole, trailing bytes included.
TEST_P(DdsRoundTripTrailing, PixelsComeBackAndTheBytesAfterThemStay) {
    const TrailingCase& c = GetParam();
    std::vector<uint8_t> pixels(c.pixelBytes);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 29 + 3);
    std::vector<uint8_t> object =
        texture("Odd", {c.width, c.height, c.format, c.mipMapFlag, pixels, c.pixelStart});
    // The filler value 0xA5 differs from the zeroed pixels, so it shows whether the import
    // overwrote the bytes after them.
    object.insert(object.end(), c.trailing, 0xA5);
    const std::vector<uint8_t> original = AssetsBuilder(9, c.version)
                                              .add(28, object)
                                              .add(49, textAsset("After", "text"))
                                              .build()
                                              .bytes;
    const std::vector<RowCells> rows = listRows(original, "level0");
    const OutputFolder folder{"/app", "level0"};
    MemoryFileSystem disk;
    const std::string caption = std::string("Version: ") + c.version;
    extract(original, {&rows[0], 1}, caption, true, folder, disk);

    std::vector<uint8_t> image = original;
    const std::size_t pixelsAt =
        cellNumber(rows[0], colOffset) + static_cast<std::size_t>(c.pixelStart);
    // Only `pixelBytes` are zeroed, not the whole object tail, unlike `clearPixels`, so the
    // trailing bytes stay as built.
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(pixelsAt), c.pixelBytes, 0);
    const DdsCommandReport report =
        importFromDdsRows(image, {&rows[0], 1}, folder, caption, {}, disk);
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0].message, "") << report.rows[0].detail;
    EXPECT_EQ(image, original);
}

// Each trailing count pads the pixels to a multiple of four: 3 x 3 at two bytes is 18, plus 2
// gives 20; 4 x 4 Alpha8 with mip-maps is 16 + 4 + 1 = 21, plus 3 gives 24; 5 x 1 at three bytes
// is 15, plus 1 gives 16.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DdsRoundTripTrailing,
    ::testing::Values(
        // Odd-sized 16-bit textures and Alpha8 with mip-maps: 1 to 3 alignment bytes.
        TrailingCase{"3.5.0f5", 56, 3, 3, 7, 0, 18, 2},
        TrailingCase{"3.5.0f5", 56, 3, 3, 2, 0, 18, 2},
        TrailingCase{"3.5.0f5", 56, 4, 4, 1, 1, 21, 3},
        TrailingCase{"3.5.0f5", 56, 5, 1, 3, 0, 15, 1},
        TrailingCase{"2.6.1f3", 48, 3, 3, 7, 0, 18, 2},
        // A 3.0 to 3.4 texture with 4 bytes after its pixels is not read in the 56-byte layout.
        TrailingCase{"3.4.0f5", 52, 4, 4, 4, 0, 64, 4},
        TrailingCase{"3.4.0f5", 52, 4, 4, 12, 0, 16, 4}));

// Real files: every texture extracted with the window's default options and imported unchanged.
struct RealFile {
    // File name under the directory given by `TARNWICK_REALFILES`.
    const char* file;
    std::vector<int32_t> textureRows; // 1-based
    bool currentConverter;
    std::size_t clearedFrom; // pixel bytes start in the object as the converter read it
};

void PrintTo(const RealFile& c, std::ostream* out) {
    *out << c.file << (c.currentConverter ? " current" : " legacy");
}

// Parameterised over real assets files, with the texture rows to round-trip and the converter that
// writes their DDS files.
class DdsRoundTripRealFile : public ::testing::TestWithParam<RealFile> {};

TEST_P(DdsRoundTripRealFile, TexturesComeBackByteForByte) {
    const RealFile& c = GetParam();
    RealFileSystem realDisk;
    const std::string path = std::string(TARNWICK_REALFILES) + "/" + c.file;
    const std::vector<uint8_t> original = realDisk.readFile(path);
    const TableLocation table = locateTable(original);
    // The third file-info text is used as the caption, matching what the extraction and import are
    // given.
    const std::string caption = fileInfoTexts(table)[2];
    const std::string baseName = assetsBaseNameOf(path);
    const std::vector<RowCells> all = listRows(original, baseName);
    std::vector<RowCells> rows;
    for (int32_t row : c.textureRows) {
        rows.push_back(all[static_cast<std::size_t>(row) - 1]);
        // Guards the row list: each chosen row must be of type 28, so a renumbered file fails here
        // and not in the import.
        ASSERT_TRUE(rows.back().cell(colType).starts_with("28 ")) << rows.back().cell(colType);
    }
    const OutputFolder folder{"/app", baseName};
    MemoryFileSystem disk;
    // The ARGB4444 order depends on the file's target platform and must be the same for extraction
    // and import.
    const Argb4444Order argb4444 = argb4444OrderFor(table.header.targetPlatform);
    extract(original, rows, caption, c.currentConverter, folder, disk, argb4444);

    std::vector<uint8_t> image = original;
    for (const RowCells& row : rows)
        clearPixels(image, row, c.clearedFrom);
    // Proves the clearing changed something, so the final equality cannot pass without the import.
    ASSERT_NE(image, original);
    const DdsCommandReport report =
        importFromDdsRows(image, rows, folder, caption, {}, disk, argb4444);
    ASSERT_EQ(report.rows.size(), rows.size());
    for (const DdsRowReport& row : report.rows)
        EXPECT_EQ(row.message, "") << row.detail;
    // A fully successful import should leave the report allowing the file to be saved.
    EXPECT_TRUE(report.enableSave);
    EXPECT_EQ(image, original);
}

// The v8 cases clear from 52 or 56 because the two converters read that file's textures in
// different layouts.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, DdsRoundTripRealFile,
    ::testing::Values(RealFile{"v15_sharedassets4.assets", {2}, true, 56},
                      RealFile{"v15_sharedassets4.assets", {2}, false, 56},
                      // Format 8 keeps its version string at the end: the converter finds the
                      // 52-byte layout in the data; its DDS files are 76 bytes longer.
                      RealFile{"v8_sharedassets0.assets", {6, 7, 8, 9, 10, 11, 12}, true, 52},
                      RealFile{"v8_sharedassets0.assets", {6, 7, 8, 9, 10, 11, 12}, false, 56},
                      // iOS resources: 43 textures, 8 of them with 1 to 3 alignment bytes after
                      // their pixels (odd-sized 16-bit textures, Alpha8 with mip-maps).
                      RealFile{"v9_ios_default_resources",
                               {64,  68,  78,  81,  82,  83,  84,  85,  86,  87,  88,
                                89,  90,  91,  92,  93,  94,  103, 104, 105, 106, 107,
                                108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118,
                                119, 120, 121, 122, 123, 124, 125, 126, 127, 128},
                               true,
                               56},
                      RealFile{"v9_ios_default_resources",
                               {83, 88, 89, 90, 91, 92, 93, 94, 103, 124, 125},
                               false,
                               56}));

} // namespace
