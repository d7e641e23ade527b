/*
 * Checks that RowArena keeps rows of cells in one text buffer with per-cell bounds, including
 * empty cells. Also checks that an ImageRowBuilder reused over every row gives the same cells and
 * problem as a fresh builder per row, for both a UnityFS bundle and a plain serialized file.
 */
#include "assets/RowArena.h"
#include "assets/ContainerListing.h"
#include "fixtures/BundleBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Appends the texts as cells in order.
RowCells rowOf(std::initializer_list<std::string_view> texts) {
    RowCells cells;
    for (std::string_view text : texts)
        cells.append(text);
    return cells;
}

// Cells keep their texts and bounds in the one buffer, empty cells included, row after row.
TEST(RowArena, KeepsEveryCellOfEveryRowInOneBuffer) {
    // The all-empty middle row checks that bounds still separate seven empty cells.
    const std::vector<RowCells> rows{
        rowOf({"1", "a/b.txt", "100", "7", "49 (TextAsset)", "36", ""}),
        rowOf({"", "", "", "", "", "", ""}),
        rowOf({"3", "x", "resS: 0", "65536", "28", "", "4D5A90"})};
    RowArena texts;
    texts.reserve(rows.size(), 16);
    for (const RowCells& row : rows)
        texts.append(row);
    ASSERT_EQ(texts.size(), rows.size());
    std::string joined;
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (int column = 0; column < RowArena::columns; ++column) {
            EXPECT_EQ(texts.cell(row, column), rows[row].cell(column)) << row << "," << column;
            joined.append(rows[row].cell(column));
        }
    // The buffer holds every cell in row and column order with no separators between them.
    EXPECT_EQ(texts.text(), joined);
}

// Two serialized files and one .resS node with flag 0, so the bundle lists rows from more than one
// part.
std::vector<PackedFile> innerFiles() {
    return {{"CAB-a:1", smallSerializedFile("first"), serializedFileNodeFlag},
            {"CAB-a.resS", noiseBytes(500, 3), 0},
            {"CAB-b", smallSerializedFile("the second file"), serializedFileNodeFlag}};
}

// One builder reused over every row, across the parts of a container, gives each row exactly as
// a builder made for that row alone gives it.
TEST(ImageRowBuilder, ReusedBuffersGiveTheRowsOfFreshBuilds) {
    for (std::vector<uint8_t> image :
         {buildUnityFs(innerFiles(), {.blocks = Compression::Lz4}), smallSerializedFile("plain")}) {
        const ListedImage listing = openListing(image);
        ASSERT_GT(listing.rowCount, 1);
        ImageRowBuilder reused(image, listing, "game");
        for (int32_t row = 1; row <= listing.rowCount; ++row) {
            // The reused builder's row is compared within this iteration, before the next build
            // call.
            const ObjectRow& built = reused.build(row);
            const ObjectRow fresh = ImageRowBuilder(image, listing, "game").build(row);
            EXPECT_EQ(built.cells.text(), fresh.cells.text()) << row;
            for (int column = 0; column < RowArena::columns; ++column)
                EXPECT_EQ(built.cells.cell(column), fresh.cells.cell(column));
            EXPECT_EQ(built.problem, fresh.problem);
            // The number cell equals the 1-based row index passed to build.
            EXPECT_EQ(built.cells.cell(colNumber), std::to_string(row));
        }
    }
}

} // namespace
