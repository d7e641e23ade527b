/*
 * Tests importing edited files into single model rows of a fixture player level held in memory. A
 * text file written under a row's filename is imported through its original format, and DDS files
 * are imported for several rows at once. OpenedLevel keeps the level's bytes, parsed file and
 * companions together. Imports write into those bytes, so rows built afterwards show the new
 * layout, and a row built before an import is refused as out of date.
 */
#include "import/ModelRowImport.h"
#include "assets/ModelRows.h"
#include "assets/SerializedFile.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/PlayerLevel.h"
#include "import/FailureLine.h"

#include <gtest/gtest.h>

namespace {

using namespace tarnwick;
using fixtures::MemoryFileSystem;

const OutputFolder folder{"/app", "level0"};

// Members initialise in declaration order: file parses bytes, which copies level.image, and
// companions reads through disk, so reordering these fields would use them before they exist.
struct OpenedLevel {
    fixtures::PlayerLevel level = fixtures::playerLevel(22, "2022.3.20f1", false);
    std::vector<uint8_t> bytes = level.image;
    SerializedFile file = readSerializedFile(bytes);
    MemoryFileSystem disk;
    DiskEditableCompanions companions{disk, "/game/level0"};

    // The level's companions go beside /game/level0, the path the companions object is given, so
    // streamed ranges resolve there.
    OpenedLevel() {
        disk.put("/game/level0.resS", level.resS);
        disk.put("/game/level0.resource", level.resource);
    }
    // The target refers to this fixture's bytes, file and companions, so imports through it change
    // what row() builds later.
    ModelTarget target() { return {bytes, file, companions}; }
    // Builds the row from the current bytes, so calling it after an import gives the refreshed
    // cells that the offset checks below compare against.
    RowCells row(int32_t entry) { return buildModelRow(bytes, file, entry, "level0").cells; }
};

std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(ModelRowImport, ALongerTextRefreshesTheRowUnderItsFilename) {
    OpenedLevel opened;
    const RowCells row = opened.row(1);
    const std::string filename(row.cell(colFilename));
    const std::vector<uint8_t> text = bytesOf("Hello there, and welcome to the translated game");
    // The imported file is looked up as the output folder's path joined with the row's filename.
    opened.disk.put("/app/" + filename, text);
    const RawImportOutcome outcome =
        importModelRowFromOriginalFormat(opened.target(), row, folder, opened.disk);
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    EXPECT_EQ(outcome.message, "DONE!");
    EXPECT_EQ(outcome.fileSizeText, "File Size: " + std::to_string(opened.bytes.size()));
    EXPECT_EQ(outcome.refreshedRow->cell(colFilename), filename);
    EXPECT_EQ(outcome.refreshedRow->cell(colSize), std::to_string(text.size()));
    EXPECT_EQ(outcome.refreshedRow->cell(colOffset), opened.row(1).cell(colOffset));
    // The longer text moved the object, so its new offset differs from the one in the row taken
    // before the import.
    EXPECT_NE(outcome.refreshedRow->cell(colOffset), row.cell(colOffset));

    // The old row no longer shows the entry: refused as out of date, nothing changed.
    const std::vector<uint8_t> before = opened.bytes;
    const RawImportOutcome stale =
        importModelRowFromOriginalFormat(opened.target(), row, folder, opened.disk);
    EXPECT_FALSE(stale.succeeded);
    EXPECT_TRUE(stale.logLine.starts_with("CellTextError")) << stale.logLine;
    EXPECT_NE(stale.logLine.find("out of date"), std::string::npos) << stale.logLine;
    EXPECT_EQ(opened.bytes, before);
}

TEST(ModelRowImport, DdsRowsReportEachFailureAndImportTheOthers) {
    OpenedLevel opened;
    const RowCells sky = opened.row(2), dot = opened.row(3);
    // Nine bytes cannot hold a DDS header, so entry 2 fails.
    opened.disk.put("/app/" + std::string(sky.cell(colFilename)) + ".dds", bytesOf("too short"));
    // A 128-byte DDS header with only its magic filled in, followed by 16 bytes of pixel data that
    // must appear in the object afterwards.
    std::vector<uint8_t> dds(128 + 16, 0x31);
    dds[0] = 'D', dds[1] = 'D', dds[2] = 'S', dds[3] = ' ';
    opened.disk.put("/app/" + std::string(dot.cell(colFilename)) + ".dds", dds);
    // Entry 1 has no .dds file on the disk, so it fails too; the report keeps the order of the
    // chosen rows.
    const RowCells chosen[] = {sky, dot, opened.row(1)};
    const DdsCommandReport report =
        importModelRowsFromDds(opened.target(), chosen, folder, opened.disk);
    ASSERT_EQ(report.rows.size(), 3u);
    EXPECT_TRUE(report.rows[0].failed);
    EXPECT_EQ(report.rows[0].message, "ERROR!");
    EXPECT_NE(report.rows[0].detail.find("entry 2"), std::string::npos) << report.rows[0].detail;
    EXPECT_FALSE(report.rows[1].failed) << report.rows[1].detail;
    EXPECT_TRUE(report.rows[2].failed);
    // Saving stays enabled although two of the three rows failed.
    EXPECT_TRUE(report.enableSave);
    // objects[2] is entry 3, the dot row, since entries count from 1.
    const auto pixels = opened.file.objectBytes(opened.bytes, opened.file.objects[2]);
    EXPECT_NE(std::search(pixels.begin(), pixels.end(), dds.begin() + 128, dds.end()),
              pixels.end());
    // The imported pixels went into the level's own bytes, so no companion is marked changed.
    EXPECT_FALSE(opened.companions.anyChanged());
}

} // namespace
