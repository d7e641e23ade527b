/*
 * Tests importing an edited DDS texture into a listed bundle whose pixels stream from its .resS
 * node. Each test opens the fixture bundle with openBytes and puts a DDS file on an in-memory disk
 * at the path the import reads. It then runs importListedRowsFromDds on the texture row through
 * importTexture and checks the report and the converted texture. After rebuildListedContainer and
 * a reopen, it checks that the saved bundle gives the same texture and node bytes.
 */
#include "assets/BundleCompanions.h"
#include "assets/ContainerListing.h"
#include "assets/EditableCompanions.h"
#include "assets/ModelObjects.h"
#include "assets/textures/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/EditableBundle.h"
#include "fixtures/OpenedListing.h"
#include "import/ListedContainerSave.h"
#include "import/ListedImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Converts the texture row to its exported file: it fetches the row's part entry and resolves the
// streamed pixels through the bundle's own nodes. The optional is dereferenced unchecked, so the
// opened bundle must hold editableTextureRow.
ConvertedTexture textureFileOf(const Opened& opened) {
    const std::optional<PartEntry> entry =
        partEntryOfRow(opened.image, opened.listing, editableTextureRow);
    BundleCompanions nodes(opened.image, opened.listing);
    return modelTextureFile(entry->bytes, *entry->model, entry->entry, nodes);
}

// Copies the bytes of the listing's last node, the .resS node in this fixture, out of the one
// image, so tests can compare node contents across a save.
std::vector<uint8_t> resSBytes(const Opened& opened) {
    const ImageNode& node = opened.listing.nodes.back();
    return {opened.image.begin() + static_cast<std::ptrdiff_t>(node.offset),
            opened.image.begin() + static_cast<std::ptrdiff_t>(node.offset + node.size)};
}

// Builds the texture row's cells and imports only that row from the disk. The companions rooted at
// "/none" go unused because the pixels come from the bundle's node. The tests put the DDS under
// /app/game to match the root and folder passed here.
DdsCommandReport importTexture(Opened& opened, MemoryFileSystem& disk) {
    const RowCells row =
        buildImageRow(opened.image, opened.listing, editableTextureRow, "game").cells;
    DiskEditableCompanions unused(disk, "/none");
    return importListedRowsFromDds(opened.image, opened.listing, unused, std::span(&row, 1),
                                   {"/app", "game"}, "", {}, disk, Argb4444Order::Argb);
}

// A texture whose pixels stream from the bundle's .resS node takes its edited DDS file back into
// the node, and the saved bundle converts to exactly that file again.
TEST(ContainerDdsImport, EditedDdsGoesIntoTheNodeAndComesBackAfterSave) {
    Opened opened = openBytes(editableBundle());
    ConvertedTexture edited = textureFileOf(opened);
    ASSERT_EQ(edited.extension, ".dds");
    // The file is 128 bytes longer than the streamed data, so every byte from 128 on is pixel
    // data. Rewriting only those bytes keeps the header, and with it the format and size,
    // unchanged.
    ASSERT_EQ(edited.bytes.size(), 128 + editableStreamSize);
    for (std::size_t i = 128; i < edited.bytes.size(); ++i)
        edited.bytes[i] = static_cast<uint8_t>(i * 5);
    MemoryFileSystem disk;
    disk.put("/app/game/CAB-model/Sky.tex.dds", edited.bytes);
    // Snapshot of the image up to the start of the .resS node, to prove the import changes nothing
    // before that node.
    const std::vector<uint8_t> serialized(
        opened.image.begin(),
        opened.image.begin() + static_cast<std::ptrdiff_t>(opened.listing.nodes.back().offset));
    const DdsCommandReport report = importTexture(opened, disk);
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_FALSE(report.rows[0].failed) << report.rows[0].detail;
    EXPECT_TRUE(report.enableSave);
    EXPECT_EQ(textureFileOf(opened).bytes, edited.bytes);
    EXPECT_EQ(std::vector<uint8_t>(opened.image.begin(),
                                   opened.image.begin() + static_cast<std::ptrdiff_t>(
                                                              opened.listing.nodes.back().offset)),
              serialized)
        << "only the node holds the pixels";

    // Saving rebuilds the container from the edited image, and the reopened result must give the
    // same texture and the same node bytes.
    const Opened saved = openBytes(rebuildListedContainer(opened.image, opened.listing));
    EXPECT_EQ(textureFileOf(saved).bytes, edited.bytes);
    EXPECT_EQ(resSBytes(saved), resSBytes(opened));
}

// A bigger picture of the same format rebuilds the texture: its pixels are appended to the .resS
// node, which grows, and the rows of the bundle are those of the saved bundle.
TEST(ContainerDdsImport, BiggerDdsGrowsTheNodeAndSurvivesTheSave) {
    Opened opened = openBytes(editableBundle());
    // 8×8 pixels of 4 bytes each makes 256 bytes to convert into a DDS of the same format but a
    // new size.
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 3 + 1);
    const std::vector<uint8_t> dds = convertTextureImage({8, 8, 4, 1, pixels}).bytes;
    MemoryFileSystem disk;
    disk.put("/app/game/CAB-model/Sky.tex.dds", dds);
    const std::size_t resSBefore = opened.listing.nodes.back().size;
    const DdsCommandReport report = importTexture(opened, disk);
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_FALSE(report.rows[0].failed) << report.rows[0].detail;
    EXPECT_EQ(textureFileOf(opened).bytes, dds);
    // Greater than the old size plus 255 means the node grew by at least the 256 pixel bytes.
    EXPECT_GT(opened.listing.nodes.back().size, resSBefore + pixels.size() - 1);

    const Opened saved = openBytes(rebuildListedContainer(opened.image, opened.listing));
    EXPECT_TRUE(listingProblems(saved.listing).empty());
    EXPECT_EQ(textureFileOf(saved).bytes, dds);
    // The rebuilt bundle reopens to the identical image, and the SIZE cell of every row matches.
    EXPECT_EQ(saved.image, opened.image);
    for (int32_t row = 1; row <= saved.listing.rowCount; ++row)
        EXPECT_EQ(buildImageRow(saved.image, saved.listing, row, "game").cells.cell(colSize),
                  buildImageRow(opened.image, opened.listing, row, "game").cells.cell(colSize));
}

// A DDS file of another size is refused for its row, and nothing changes.
TEST(ContainerDdsImport, WrongSizeDdsChangesNothing) {
    Opened opened = openBytes(editableBundle());
    std::vector<uint8_t> dds = textureFileOf(opened).bytes;
    // One extra byte makes the file's size differ from what the texture needs.
    dds.push_back(0);
    MemoryFileSystem disk;
    disk.put("/app/game/CAB-model/Sky.tex.dds", dds);
    const std::vector<uint8_t> before = opened.image;
    const DdsCommandReport report = importTexture(opened, disk);
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_TRUE(report.rows[0].failed);
    EXPECT_EQ(report.rows[0].message, "ERROR!");
    EXPECT_FALSE(report.enableSave);
    // A refused row leaves the image byte for byte as it was.
    EXPECT_EQ(opened.image, before);
}

} // namespace
