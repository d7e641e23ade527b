/*
 * Opens real bundle files from disk and checks that every object is listed without problems, in
 * the expected number. For each row whose data is streamed, it checks that BundleCompanions
 * returns the full streamed range. Rows are numbered across the whole listing, while
 * streamedRangeOf takes a part's own bytes and a 1-based index within that part.
 */
#include "assets/BundleCompanions.h"
#include "assets/ContainerListing.h"
#include "assets/FileSystem.h"
#include "assets/ModelObjects.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

using namespace tarnwick;

namespace {

// The path is relative to TARNWICK_REALFILES, and objects is the expected row count.
struct RealBundle {
    const char* path;
    int32_t objects;
};

class RealBundleListingTest : public ::testing::TestWithParam<RealBundle> {};

// Each texture streamed into the bundle's .resS node comes back whole through the node.
TEST_P(RealBundleListingTest, ListsEveryObjectAndReadsStreamedTexturesFromTheNode) {
    RealFileSystem disk;
    std::vector<uint8_t> image =
        disk.readFile(std::string(TARNWICK_REALFILES) + "/" + GetParam().path);
    const ListedImage listing = openListing(image);
    ASSERT_TRUE(listing.opened);
    EXPECT_TRUE(listingProblems(listing).empty());
    EXPECT_EQ(listing.rowCount, GetParam().objects);
    BundleCompanions companions(image, listing);
    int streamed = 0;
    for (int32_t row = 1; row <= listing.rowCount; ++row) {
        const ObjectRow built = buildImageRow(image, listing, row, "b");
        EXPECT_EQ(built.problem, "") << row;
        const ListedPart& part = partOfRow(listing, row);
        // The part's bytes are cut out of the image, and the listing-wide row number is turned
        // into the part's own 1-based index.
        const auto range = streamedRangeOf(std::span(image).subspan(part.offset, part.size),
                                           *part.table.model, row - part.firstRow + 1);
        if (!range)
            continue;
        ++streamed;
        EXPECT_EQ(companions.read(*range).size(), range->size);
    }
    // At least one streamed texture must be found, or the read check above never ran.
    EXPECT_GT(streamed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    RealBundles, RealBundleListingTest,
    ::testing::Values(RealBundle{"modern/bundles/unity2018.4_lzma_skin", 45},
                      RealBundle{"modern/bundles/unity2019.4_lz4hc_sprites.bundle", 9}));

} // namespace
