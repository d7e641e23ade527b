/*
 * Checks table reading against real serialized files of format versions 8, 9 and 15. Each case
 * gives the expected header version, version string and layout, the object count, and one row
 * whose FILENAME and TYPE cells are checked. Every readable entry is decoded, its window must lie
 * inside the file, and entries must follow one another by offset. Each entry must also build into
 * a row without problems.
 */
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// One real file and what its table should show; the same file may appear in several cases, each
// with a different row to inspect.
struct RealFile {
    const char* file;
    int32_t version;
    TableLayout layout;
    const char* versionString;
    int32_t objects;
    int32_t row;          // a row to look at
    const char* filename; // its FILENAME cell
    const char* type;     // its TYPE cell
};

class RealFileTest : public ::testing::TestWithParam<RealFile> {};

TEST_P(RealFileTest, ReadsTheWholeTableAndNamesObjects) {
    const RealFile& c = GetParam();
    RealFileSystem disk;
    const std::string path = std::string(TARNWICK_REALFILES) + "/" + c.file;
    const std::vector<uint8_t> image = disk.readFile(path);
    const TableLocation table = locateTable(image);
    EXPECT_TRUE(table.problems.empty());
    EXPECT_EQ(table.header.formatVersion, c.version);
    EXPECT_EQ(table.header.versionString, c.versionString);
    // The file size recorded in the header must equal the real length of the file.
    EXPECT_EQ(table.header.fileSize, static_cast<int32_t>(image.size()));
    EXPECT_EQ(table.layout, c.layout);
    ASSERT_EQ(table.objectCount, c.objects);
    // Every object in the table must be readable.
    ASSERT_EQ(table.readableCount, c.objects);

    int32_t previousEnd = 0;
    for (int32_t i = 1; i <= table.readableCount; ++i) {
        const TableEntry entry = decodeEntry(image, table, i);
        EXPECT_EQ(objectWindowProblem(entry, image.size()), "") << i;
        EXPECT_GE(entry.entryOffset, previousEnd) << "objects follow each other in these files";
        // An entry at 1000 with size 64 requires the next one to start at 1064 or later.
        previousEnd = entry.entryOffset + entry.entrySize;
        // The base name derived from the path prefixes the FILENAME cell, as in
        // "v8_sharedassets0/..." for "v8_sharedassets0.assets".
        const ObjectRow row = buildObjectRow(image, entry, assetsBaseNameOf(path));
        EXPECT_EQ(row.problem, "") << "these files are healthy";
        if (i == c.row) {
            EXPECT_EQ(row.cells.cell(colFilename), c.filename);
            EXPECT_EQ(row.cells.cell(colType), c.type);
        }
    }
}

// Five cases across three files, using the Trailing, Fixed and TypeList layouts.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, RealFileTest,
    ::testing::Values(RealFile{"v8_sharedassets0.assets", 8, TableLayout::Trailing, "3.4.0f5", 36,
                               6, "v8_sharedassets0/MoonShine_down.tex", "28 (Texture2D - DXT5)"},
                      RealFile{"v8_sharedassets0.assets", 8, TableLayout::Trailing, "3.4.0f5", 36,
                               15, "v8_sharedassets0/LASER1.wav", "83 (AudioClip)"},
                      RealFile{"v9_mainData", 9, TableLayout::Fixed, "3.5.0f5", 35, 1,
                               "v9_mainData/v9_mainData_1.129", "129 (PlayerSettings)"},
                      RealFile{"v15_sharedassets4.assets", 15, TableLayout::TypeList, "5.0.2f1", 4,
                               2, "v15_sharedassets4/peak.tex", "28 (Texture2D - ARGB32)"},
                      RealFile{"v15_sharedassets4.assets", 15, TableLayout::TypeList, "5.0.2f1", 4,
                               3, "v15_sharedassets4/alexander-outro.fsb",
                               "83 (AudioClip - VORBIS)"}));

} // namespace
