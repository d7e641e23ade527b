#include "assets/AssetsTable.h"
#include "assets/CellParsers.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

using namespace tarnwick;

namespace {

// The reader fuzz target's findings, kept in its corpus: every entry of each is listed, and a row
// that shows its data in a companion names a window the cells hold, never a negative one.
TEST(ReaderFindings, CompanionWindowsOfListedRowsAreNeverNegative) {
    RealFileSystem disk;
    int checked = 0;
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(TARNWICK_FUZZ_CORPUS) + "/FuzzReader")) {
        SCOPED_TRACE(file.path().filename().string());
        const std::vector<uint8_t> image = disk.readFile(file.path());
        const TableLocation table = locateTable(image);
        for (int32_t entry = 1; entry <= table.readableCount; ++entry) {
            const ObjectRow row = buildObjectRow(image, decodeEntry(image, table, entry), "f");
            const std::string_view offset = row.cells.cell(colOffset);
            if (!row.problem.empty() || offset.empty() ||
                !std::isalpha(static_cast<unsigned char>(offset.front())))
                continue;
            EXPECT_GE(numberAfterBlank(offset), 0) << offset;
            EXPECT_GE(parseCellInteger(row.cells.cell(colSize)), 0);
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
