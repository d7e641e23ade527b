/*
 * Tests that real Unity bundles survive a rebuild. Each bundle is opened, saved by
 * rebuildListedContainer with LZ4HC, LZMA or no compression, and reopened. The reopened bundle is
 * then compared with the original on listing problems, the fourth info text, the opened image and
 * every cell of every row. The second test works in a memory file system: it edits a texture
 * through its PVR file and a sprite through its raw bytes, imports both into the opened image,
 * saves with the default compression, and checks that both edits come back after reopening.
 */
#include "assets/BundleCompanions.h"
#include "assets/CellParsers.h"
#include "assets/ContainerListing.h"
#include "assets/EditableCompanions.h"
#include "assets/FileSystem.h"
#include "assets/ModelObjects.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/OpenedListing.h"
#include "import/ContainerImport.h"
#include "import/ListedContainerSave.h"
#include "import/ListedImport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Reads the named file from the modern/bundles folder under TARNWICK_REALFILES and opens it with
// openBytes, which gives both the image and its listing.
Opened openReal(const std::string& name) {
    RealFileSystem disk;
    return openBytes(disk.readFile(std::string(TARNWICK_REALFILES) + "/modern/bundles/" + name));
}

// Rows are numbered from 1 to rowCount and built under the base name "b". Every cell from
// colNumber to colMagic is appended, row after row, so one EXPECT_EQ on the two vectors compares
// whole listings.
std::vector<std::string> rowTexts(const Opened& opened) {
    std::vector<std::string> texts;
    for (int32_t row = 1; row <= opened.listing.rowCount; ++row) {
        const RowCells cells = buildImageRow(opened.image, opened.listing, row, "b").cells;
        for (int column = colNumber; column <= colMagic; ++column)
            texts.emplace_back(cells.cell(column));
    }
    return texts;
}

// Combined with the three compressions below, these two bundles give six test cases.
const char* const realBundles[] = {"unity2018.4_lzma_skin", "unity2019.4_lz4hc_sprites.bundle"};

using SaveCase = std::tuple<const char*, SaveCompression>;
class RealBundleSaveTest : public ::testing::TestWithParam<SaveCase> {};

// Saved unedited with each compression, a real bundle lists the same rows over the same bytes.
TEST_P(RealBundleSaveTest, UneditedSaveListsIdentically) {
    const auto [name, compression] = GetParam();
    const Opened original = openReal(name);
    // The original must list without problems, or comparing the saved listing against it would
    // prove nothing.
    ASSERT_TRUE(listingProblems(original.listing).empty());
    const Opened saved =
        openBytes(rebuildListedContainer(original.image, original.listing, compression));
    EXPECT_TRUE(listingProblems(saved.listing).empty());
    // Only the info text at index 3 is compared between the two listings.
    EXPECT_EQ(listingInfoTexts(saved.listing)[3], listingInfoTexts(original.listing)[3]);
    // The opened images must match byte for byte even though the saved container may be compressed
    // differently.
    EXPECT_EQ(saved.image, original.image);
    EXPECT_EQ(rowTexts(saved), rowTexts(original));
}

INSTANTIATE_TEST_SUITE_P(BundlesAndCompressions, RealBundleSaveTest,
                         ::testing::Combine(::testing::ValuesIn(realBundles),
                                            ::testing::Values(SaveCompression::Lz4HC,
                                                              SaveCompression::Lzma,
                                                              SaveCompression::None)));

// Copies bytes [start, start + size). The caller keeps that range inside the span.
std::vector<uint8_t> slice(std::span<const uint8_t> bytes, std::size_t start, std::size_t size) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(start),
            bytes.begin() + static_cast<std::ptrdiff_t>(start + size)};
}

// The texture file extraction writes for a row of the opened bundle.
ConvertedTexture textureFileOf(const Opened& opened, int32_t row) {
    // The row's part entry supplies the object bytes and model. BundleCompanions gives the
    // converter access to the bundle's other nodes, where this texture's pixels are streamed.
    const std::optional<PartEntry> entry = partEntryOfRow(opened.image, opened.listing, row);
    BundleCompanions nodes(opened.image, opened.listing);
    return modelTextureFile(entry->bytes, *entry->model, entry->entry, nodes);
}

// The ETC2 texture "Kite", its pixels streamed into the .resS node, edited in its PVR file and
// imported from there, and a sprite object edited in its raw file come back after the save.
TEST(RealBundleSave, EditedTextureAndObjectComeBack) {
    Opened opened = openReal("unity2019.4_lz4hc_sprites.bundle");
    MemoryFileSystem disk;
    const OutputFolder folder{"/app", "b"};
    // Row numbers of the Kite texture and its sprite in this particular bundle.
    constexpr int32_t kiteTexture = 4;
    constexpr int32_t kiteSprite = 2;
    const RowCells texture = buildImageRow(opened.image, opened.listing, kiteTexture, "b").cells;
    ConvertedTexture edited = textureFileOf(opened, kiteTexture);
    ASSERT_EQ(edited.extension, ".pvr");
    // Overwrites the last 4096 bytes of the PVR file with the pattern i * 13 cut to a byte (for
    // example, i = 20 gives 260, stored as 4). The start of the file is left untouched.
    for (std::size_t i = edited.bytes.size() - 4096; i < edited.bytes.size(); ++i)
        edited.bytes[i] = static_cast<uint8_t>(i * 13);
    // The PVR file is placed where the import looks for it: the output folder path plus the row's
    // FILENAME cell plus ".pvr".
    disk.put(outputPath(folder, std::string(texture.cell(colFilename)) + ".pvr"), edited.bytes);
    DiskEditableCompanions unused(disk, "/none");
    // Imports the single texture row from its file on the memory disk; the companions rooted at
    // "/none" are not the source of this file.
    const DdsCommandReport dds =
        importListedRowsFromDds(opened.image, opened.listing, unused, std::span(&texture, 1),
                                folder, "", {}, disk, Argb4444Order::Argb);
    ASSERT_EQ(dds.rows.size(), 1u);
    EXPECT_FALSE(dds.rows[0].failed) << dds.rows[0].detail;

    const RowCells sprite = buildImageRow(opened.image, opened.listing, kiteSprite, "b").cells;
    // The sprite row's OFFSET and SIZE cells give the object's window in the image. The same
    // window is read again after the save.
    const auto spriteStart = static_cast<std::size_t>(parseCellInteger(sprite.cell(colOffset)));
    const auto spriteSize = static_cast<std::size_t>(parseCellInteger(sprite.cell(colSize)));
    std::vector<uint8_t> object = slice(opened.image, spriteStart, spriteSize);
    // Flipping the middle byte with XOR 0x5A changes the content but keeps the size. For a size of
    // 200, byte 100 is flipped.
    object[spriteSize / 2] ^= 0x5A;
    disk.put(outputPath(folder, std::string(sprite.cell(colFilename))), object);
    const RowImportOutcome spriteIn =
        importIntoContainer(opened.image, opened.listing, sprite, folder, {}, disk);
    ASSERT_TRUE(spriteIn.import.succeeded) << spriteIn.import.logLine;

    const Opened saved = openBytes(rebuildListedContainer(opened.image, opened.listing));
    ASSERT_TRUE(listingProblems(saved.listing).empty());
    // The texture is converted again from the saved bundle, so the edited pixels must have been
    // written back into the .resS node.
    EXPECT_EQ(textureFileOf(saved, kiteTexture).bytes, edited.bytes);
    EXPECT_EQ(slice(saved.image, spriteStart, spriteSize), object);
    // The edits changed bytes but no row's cells, so the listing must stay identical.
    EXPECT_EQ(rowTexts(saved), rowTexts(opened));
}

} // namespace
