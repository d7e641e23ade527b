/*
 * Checks that forEachObjectRow walks the listing's rows in order, numbered from 1, and hands each
 * callback the same row that buildImageRow builds for that row alone. A callback that returns a
 * bool can stop the walk, and one that returns nothing sees every row. An optional error handler
 * gets the row number and the exception, and its result decides whether the walk goes on. Each
 * test opens a fresh OpenedBundle, whose listing is read from its own image.
 */
#include "assets/ForEachObjectRow.h"

#include "assets/ContainerListing.h"
#include "assets/ObjectRow.h"
#include "fixtures/BundleBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// A bundle of two serialized files of two objects each: four rows over two parts.
struct OpenedBundle {
    std::vector<uint8_t> image;
    // Declared after image on purpose: members are initialised in declaration order, so
    // openListing in the constructor reads an image that is already built.
    ListedImage listing;

    OpenedBundle()
        : image(buildUnityFs({{"CAB-aaa", smallSerializedFile("first"), serializedFileNodeFlag},
                              {"CAB-bbb", smallSerializedFile("second"), serializedFileNodeFlag}})),
          listing(openListing(image)) {}
};

std::string textOf(const RowCells& cells) {
    // Joins every column from colNumber to colMagic with '|', so one string comparison checks all
    // the cells and reports the whole row when it fails.
    std::string text;
    for (int column = colNumber; column <= colMagic; ++column)
        text += std::string(cells.cell(column)) + '|';
    return text;
}

TEST(ForEachObjectRow, VisitsEveryRowInListOrderAsTheRowBuilderBuildsIt) {
    const OpenedBundle bundle;
    ASSERT_EQ(bundle.listing.rowCount, 4);
    std::vector<int32_t> visited;
    forEachObjectRow(
        bundle.image, bundle.listing, "game", [&](int32_t row, const ObjectRow& built) {
            visited.push_back(row);
            // Builds the same row on its own, so any state the walk carries from row to row would
            // show up as a difference.
            const ObjectRow alone = buildImageRow(bundle.image, bundle.listing, row, "game");
            EXPECT_EQ(textOf(built.cells), textOf(alone.cells)) << row;
            EXPECT_EQ(built.problem, alone.problem) << row;
            EXPECT_EQ(built.objectInFile, alone.objectInFile) << row;
        });
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(ForEachObjectRow, FalseStopsBeforeTheNextRow) {
    const OpenedBundle bundle;
    std::vector<int32_t> visited;
    forEachObjectRow(bundle.image, bundle.listing, "game", [&](int32_t row, const ObjectRow&) {
        visited.push_back(row);
        // Rows 1 and 2 return true; row 3 returns false, so row 3 is still visited and row 4 never
        // is.
        return row < 3;
    });
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 2, 3}));
}

TEST(ForEachObjectRow, AFailedRowGoesToItsHandlerAndTheRestFollow) {
    const OpenedBundle bundle;
    const auto failOnTwo = [](int32_t row, const ObjectRow&) {
        if (row == 2)
            throw std::runtime_error("row two");
    };
    std::vector<std::string> seen;
    forEachObjectRow(
        bundle.image, bundle.listing, "game",
        [&](int32_t row, const ObjectRow& built) {
            failOnTwo(row, built);
            seen.push_back("row " + std::to_string(row));
        },
        [&](int32_t row, const std::exception& error) {
            seen.push_back(std::to_string(row) + ": " + error.what());
            // Returning true resumes with row 3 after row 2's failure.
            return true;
        });
    EXPECT_EQ(seen, (std::vector<std::string>{"row 1", "2: row two", "row 3", "row 4"}));

    seen.clear();
    forEachObjectRow(
        bundle.image, bundle.listing, "game",
        [&](int32_t row, const ObjectRow& built) {
            failOnTwo(row, built);
            seen.push_back("row " + std::to_string(row));
        },
        [&](int32_t row, const std::exception&) {
            seen.push_back("failed " + std::to_string(row));
            // Returning false ends the walk at the failed row.
            return false;
        });
    EXPECT_EQ(seen, (std::vector<std::string>{"row 1", "failed 2"}));

    // With no handler, the exception from row 2 leaves forEachObjectRow.
    EXPECT_THROW(forEachObjectRow(bundle.image, bundle.listing, "game", failOnTwo),
                 std::runtime_error);
}

TEST(ForEachObjectRow, AFileWithoutRowsVisitsNothing) {
    std::vector<uint8_t> image(64, 0);
    const ListedImage listing = openListing(image);
    ASSERT_EQ(listing.rowCount, 0);
    int visits = 0;
    forEachObjectRow(image, listing, "x", [&](int32_t, const ObjectRow&) { ++visits; });
    EXPECT_EQ(visits, 0);
}

} // namespace
