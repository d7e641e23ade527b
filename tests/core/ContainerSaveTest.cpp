/*
 * Checks that listed containers (bundles, WebGL data, web-player files and bundles nested in other
 * containers) survive a rebuild through rebuildListedContainer and a save through
 * saveListedContainer. Each case builds container bytes from the editable fixture inner files and
 * opens them with openBytes into an Opened image and listing. Some tests then edit through
 * importIntoContainer or replaceInnerFiles. The result is saved, reopened and compared by listing
 * fields, row cell texts and raw bytes. Row texts come from buildImageRow, so the checks compare
 * what the list shows. Refused edits and imports must leave the image and rows unchanged, and
 * MemoryFileSystem fault flags simulate failed writes.
 */
#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/ContainerListing.h"
#include "assets/containers/ContainerReader.h"
#include "assets/containers/ContainerTypes.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/BundleBuilder.h"
#include "fixtures/EditableBundle.h"
#include "fixtures/OpenedListing.h"
#include "import/ContainerImport.h"
#include "import/InnerFileEdits.h"
#include "import/ListedContainerSave.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using ::testing::HasSubstr;

namespace {

// Returns a new vector on each call, so each case builds its container from unmodified fixture
// bytes.
std::vector<PackedFile> innerFiles() {
    return editableInnerFiles();
}

// Row numbers count from 1, as the listing's rows do; lookups into a rows vector therefore use row
// - 1.
constexpr int32_t oldTextRow = editableOldTextRow;
constexpr int32_t modelTextRow = editableModelTextRow;
constexpr int32_t textureRow = editableTextureRow;

// One parameter of ContainerSaveTest. PrintTo prints its label, build turns inner files into
// container bytes, and saved is the compression the listing must report after an unedited save.
struct SaveCase {
    const char* label;
    std::function<std::vector<uint8_t>(const std::vector<PackedFile>&)> build;
    Compression saved; // what the rebuilt container's data is compressed with
};

// Lets gtest name each parameter by its label in test names and failure output.
void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.label;
}

// `files` in a bundle nested `levels` deep in other containers, each holding the next as its one
// inner file, the outermost a bundle.
std::vector<uint8_t> nestedBundle(const std::vector<PackedFile>& files, int levels) {
    std::vector<uint8_t> bytes = buildUnityFs(files, {.blocks = Compression::Lzma});
    // Example with levels = 3: the LZMA bundle is wrapped as "level3" in a web-player file, then
    // as "level2" in gzip WebGL data, then as "level1" in the outer bundle. With levels = 1 the
    // loop does not run and the bundle sits directly in the outer bundle.
    for (int level = levels; level >= 2; --level) {
        const std::string name = "level" + std::to_string(level);
        bytes = level % 2 == 0 ? buildWebData({{name, std::move(bytes), 0}}, Compression::Gzip)
                               : buildWebPlayer({{name, std::move(bytes), 0}});
    }
    // The outermost container is always an LZ4 bundle, so every nested case lists as a bundle and
    // saves with the bundle default.
    return buildUnityFs({{"level1", std::move(bytes), 0}}, {.blocks = Compression::Lz4});
}

// Bundles saved with the default compression come back as LZ4HC whatever their blocks were. WebGL
// data keeps its wrapper compression, a UnityWeb file reports LZMA, and a stream-2 UnityRaw file
// reports none.
const SaveCase saveCases[] = {
    {"UnityFS stored",
     [](const auto& files) { return buildUnityFs(files, {.blocks = Compression::None}); },
     Compression::Lz4HC},
    {"UnityFS LZMA",
     [](const auto& files) {
         // A 4096-byte block size gives the LZMA bundle several blocks rather than one.
         return buildUnityFs(files, {.blocks = Compression::Lzma, .blockSize = 4096});
     },
     Compression::Lz4HC},
    {"UnityFS LZ4 v7",
     [](const auto& files) {
         // Version 7 with 2048-byte LZ4 blocks exercises the older header layout.
         return buildUnityFs(files, {.version = 7, .blocks = Compression::Lz4, .blockSize = 2048});
     },
     Compression::Lz4HC},
    {"UnityFS LZ4HC v8 info at end, aligned",
     [](const auto& files) {
         // Puts the blocks info after the data and aligns the data, so the save must cope with
         // that layout as well.
         return buildUnityFs(files, {.version = 8,
                                     .blocks = Compression::Lz4HC,
                                     .blockSize = 1024,
                                     .infoAtEnd = true,
                                     .alignedData = true});
     },
     Compression::Lz4HC},
    {"WebGL data", [](const auto& files) { return buildWebData(files); }, Compression::None},
    {"WebGL data gzip", [](const auto& files) { return buildWebData(files, Compression::Gzip); },
     Compression::Gzip},
    {"WebGL data brotli holding data.unity3d",
     [](const auto& files) {
         // The Brotli WebGL file holds a whole bundle as data.unity3d, and the listing reports the
         // outer wrapper's Brotli as its compression.
         return buildWebData({{"data.unity3d", buildUnityFs(files, {.blockSize = 4096}), 0}},
                             Compression::Brotli);
     },
     Compression::Brotli},
    {"UnityWeb", [](const auto& files) { return buildWebPlayer(files); }, Compression::Lzma},
    {"UnityRaw stream 2",
     [](const auto& files) {
         // A stored stream-2 web-player file saves with no compression.
         return buildWebPlayer(files, {.compressed = false, .streamVersion = 2});
     },
     Compression::None},
    {"bundle nested 2 levels", [](const auto& files) { return nestedBundle(files, 2); },
     Compression::Lz4HC},
    {"bundle nested 3 levels", [](const auto& files) { return nestedBundle(files, 3); },
     Compression::Lz4HC},
    {"bundle nested 4 levels", [](const auto& files) { return nestedBundle(files, 4); },
     Compression::Lz4HC},
};

// Index i of the result holds row i + 1, covering every row the listing counts.
std::vector<RowCells> rowsOf(const Opened& opened) {
    std::vector<RowCells> rows;
    for (int32_t row = 1; row <= opened.listing.rowCount; ++row)
        rows.push_back(buildImageRow(opened.image, opened.listing, row, "game").cells);
    return rows;
}

// Flattens every column from colNumber to colMagic of each row into one vector, so two listings
// compare cell by cell in row order.
std::vector<std::string> textsOf(const std::vector<RowCells>& rows) {
    std::vector<std::string> texts;
    for (const RowCells& row : rows)
        for (int column = colNumber; column <= colMagic; ++column)
            texts.emplace_back(row.cell(column));
    return texts;
}

// Parses the row's offset and size cells as integers and copies that span of the image. Here it is
// used only on text rows, because the texture row's offset cell holds text such as "resS: 16".
std::vector<uint8_t> bytesAt(std::span<const uint8_t> image, const RowCells& row) {
    const auto offset = static_cast<std::size_t>(parseCellInteger(row.cell(colOffset)));
    const auto size = static_cast<std::size_t>(parseCellInteger(row.cell(colSize)));
    return {image.begin() + static_cast<std::ptrdiff_t>(offset),
            image.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

// Matches on the name's ending, so "CAB-model.resS" finds the node whatever precedes it, and the
// first match wins. Throwing on no match makes a missing node fail the test, not return garbage.
const ImageNode& nodeNamed(const ListedImage& listing, std::string_view tail) {
    for (const ImageNode& node : listing.nodes)
        if (node.name.ends_with(tail))
            return node;
    throw std::runtime_error("no node " + std::string(tail));
}

// Copies the node's bytes from the unpacked image using the offset and size the listing recorded.
std::vector<uint8_t> nodeBytes(const Opened& opened, std::string_view tail) {
    const ImageNode& node = nodeNamed(opened.listing, tail);
    return {opened.image.begin() + static_cast<std::ptrdiff_t>(node.offset),
            opened.image.begin() + static_cast<std::ptrdiff_t>(node.offset + node.size)};
}

// Parameterized over saveCases, so each container kind runs both TEST_P bodies below.
class ContainerSaveTest : public ::testing::TestWithParam<SaveCase> {};

// Saved unedited, every container lists the same rows over the same inner bytes, in its own kind.
TEST_P(ContainerSaveTest, UneditedSaveListsIdentically) {
    const Opened original = openBytes(GetParam().build(innerFiles()));
    ASSERT_TRUE(listingProblems(original.listing).empty());
    // Rebuilds from the opened image and listing, then reopens the result, so every check goes
    // through a fresh open.
    const Opened saved = openBytes(rebuildListedContainer(original.image, original.listing));
    EXPECT_TRUE(listingProblems(saved.listing).empty());
    EXPECT_EQ(saved.listing.kind, original.listing.kind);
    EXPECT_EQ(saved.listing.compression, GetParam().saved);
    EXPECT_EQ(saved.listing.innerFileCount, original.listing.innerFileCount);
    // The image is the unpacked content, so it matches even when the saved file's blocks are
    // compressed differently from the original's.
    EXPECT_EQ(saved.image, original.image);
    EXPECT_EQ(textsOf(rowsOf(saved)), textsOf(rowsOf(original)));
}

// Longer texts in the older file (which moves the files after it) and in the type-tree file (its
// object rebuilt through its tree) come back after the save, and the rows the imports refreshed
// are the rows the saved file lists.
TEST_P(ContainerSaveTest, EditedTextsAndTextureComeBackAfterSave) {
    Opened opened = openBytes(GetParam().build(innerFiles()));
    std::vector<RowCells> rows = rowsOf(opened);
    // The fixture files give four rows, and the row constants index into them.
    ASSERT_EQ(rows.size(), 4u);
    // Confirms the texture row points into a resS stream at offset 16 before any edits move it.
    ASSERT_THAT(std::string(rows[textureRow - 1].cell(colOffset)), HasSubstr("resS: 16"));
    MemoryFileSystem disk;
    const OutputFolder folder{"/app", "game"};
    // Writes the new bytes where the row's file name maps inside the output folder, imports them,
    // and then stores the refreshed row and any moved rows back into rows. Later edits and the
    // final comparison therefore see current cells, not those from before the first edit.
    const auto edit = [&](int32_t row, std::vector<uint8_t> bytes) {
        const std::string path =
            std::string(rows[static_cast<std::size_t>(row) - 1].cell(colFilename));
        disk.put(outputPath(folder, path), std::move(bytes));
        const RowImportOutcome outcome =
            importIntoContainer(opened.image, opened.listing,
                                rows[static_cast<std::size_t>(row) - 1], folder, {}, disk);
        EXPECT_TRUE(outcome.import.succeeded) << outcome.import.logLine;
        // refreshedRow is dereferenced only after a successful import, so a failed one returns
        // early.
        if (!outcome.import.succeeded)
            return outcome;
        rows[static_cast<std::size_t>(row) - 1] = *outcome.import.refreshedRow;
        // movedRows pairs a row number with new cells, and movedRow merges those cells into the
        // row as it stands.
        for (const auto& [number, cells] : outcome.movedRows)
            rows[static_cast<std::size_t>(number) - 1] =
                movedRow(rows[static_cast<std::size_t>(number) - 1], cells);
        return outcome;
    };
    const std::vector<uint8_t> longer = bytesOf("a much longer translated text than before");
    // The longer text grows the older file, so every row whose bytes lie after the edited text
    // must move.
    const RowImportOutcome grown = edit(oldTextRow, longer);
    std::vector<int32_t> moved;
    for (const auto& entry : grown.movedRows)
        moved.push_back(entry.first);
    // Expected moves: row 2, the other row in the grown file, plus both rows of the file after it.
    EXPECT_EQ(moved, (std::vector<int32_t>{2, modelTextRow, textureRow}))
        << "the other row of the grown file and both rows of the file after it";
    const std::vector<uint8_t> translated = bytesOf("Hallo, and a longer welcome than before");
    // This file's object is rebuilt through its type tree, and only its other row moves.
    const RowImportOutcome rebuilt = edit(modelTextRow, translated);
    EXPECT_EQ(rebuilt.movedRows.size(), 1u) << "the other row of the rebuilt file";

    // Saves the doubly edited image, then reopens it, so offsets and sizes are checked as the
    // saved file lists them.
    const Opened saved = openBytes(rebuildListedContainer(opened.image, opened.listing));
    ASSERT_TRUE(listingProblems(saved.listing).empty());
    const std::vector<RowCells> savedRows = rowsOf(saved);
    ASSERT_EQ(savedRows.size(), rows.size());
    // The rows tracked through both imports must equal the rows the saved file lists, cell for
    // cell.
    EXPECT_EQ(textsOf(savedRows), textsOf(rows));
    EXPECT_EQ(bytesAt(saved.image, savedRows[oldTextRow - 1]), longer);
    EXPECT_EQ(bytesAt(saved.image, savedRows[modelTextRow - 1]), translated);
    // The texture data was moved by the first edit but must still be the fixture's noise bytes,
    // unchanged.
    EXPECT_EQ(nodeBytes(saved, "CAB-model.resS"), noiseBytes(editableResSSize, 3));
}

// Runs both parameterized tests over every entry of saveCases.
INSTANTIATE_TEST_SUITE_P(EachContainer, ContainerSaveTest, ::testing::ValuesIn(saveCases));

// Uncompressed containers saved unedited are the same file: WebGL data and a stored web-player
// file as built, a bundle saved without compression once its directory is stored too.
TEST(ContainerSave, UncompressedContainersSaveByteIdentical) {
    // These two kinds are compared with the builder's own bytes, since they are expected to come
    // back exactly as built.
    for (const std::vector<uint8_t>& original :
         {buildWebData(innerFiles()), buildWebPlayer(innerFiles(), {.compressed = false})}) {
        const Opened opened = openBytes(original);
        EXPECT_EQ(rebuildListedContainer(opened.image, opened.listing), original);
    }
    // The bundle's first save is the reference, not the builder's output: saving that result again
    // must reproduce it byte for byte.
    const Opened bundle = openBytes(buildUnityFs(innerFiles(), {.blocks = Compression::None}));
    const std::vector<uint8_t> stored =
        rebuildListedContainer(bundle.image, bundle.listing, SaveCompression::None);
    const Opened reopened = openBytes(stored);
    EXPECT_EQ(rebuildListedContainer(reopened.image, reopened.listing, SaveCompression::None),
              stored);
}

// A container nested deeper than the open unpacks is kept as data; the save writes it back as it
// came, around the levels the open did unpack.
TEST(ContainerSave, ContainerKeptAsDataIsWrittenBackAsItCame) {
    // Five levels is deeper than the open unpacks, so the listing holds a single node and no rows.
    const Opened original = openBytes(nestedBundle(innerFiles(), 5));
    ASSERT_EQ(original.listing.nodes.size(), 1u);
    ASSERT_EQ(original.listing.rowCount, 0);
    const Opened saved = openBytes(rebuildListedContainer(original.image, original.listing));
    EXPECT_EQ(saved.image, original.image);
    // The saved file must report the same problems as the original, which shows the kept data was
    // written back as it came.
    EXPECT_EQ(listingProblems(saved.listing), listingProblems(original.listing));
}

// An LZ4 bundle of the fixture files, shared by the tests below that need any bundle.
Opened builtBundle() {
    return openBytes(buildUnityFs(innerFiles(), {.blocks = Compression::Lz4}));
}

// Every compression a bundle's save offers is the one the saved blocks carry.
TEST(ContainerSave, BundleBlocksTakeTheChosenCompression) {
    const Opened opened = builtBundle();
    EXPECT_TRUE(hasChoosableCompression(opened.listing));
    // Indexed in step with saveCompressionChoices, so this relies on those choices being ordered
    // LZ4HC, LZ4, LZMA, None.
    const Compression expected[] = {Compression::Lz4HC, Compression::Lz4, Compression::Lzma,
                                    Compression::None};
    for (std::size_t i = 0; i < std::size(saveCompressionChoices); ++i) {
        const SaveCompressionChoice& choice = saveCompressionChoices[i];
        // Each choice's option text maps back to the compression that choice carries.
        EXPECT_EQ(saveCompressionOf(choice.option), choice.compression);
        const Opened saved =
            openBytes(rebuildListedContainer(opened.image, opened.listing, choice.compression));
        EXPECT_EQ(saved.listing.compression, expected[i]) << choice.option;
        // Whatever compression is chosen, the unpacked image stays the same.
        EXPECT_EQ(saved.image, opened.image) << choice.option;
    }
    // An option name that is not offered yields no choice.
    EXPECT_FALSE(saveCompressionOf("zip"));
}

// A bundle's own block compression is the choice that keeps it; LZHAM, which nothing here
// writes, and containers without a choice take LZ4HC.
TEST(ContainerSave, OwnCompressionKeepsTheBundlesKind) {
    // Each block compression the builder can write maps to the save choice of the same kind.
    const std::pair<Compression, SaveCompression> cases[] = {
        {Compression::Lz4HC, SaveCompression::Lz4HC},
        {Compression::Lz4, SaveCompression::Lz4},
        {Compression::Lzma, SaveCompression::Lzma},
        {Compression::None, SaveCompression::None}};
    for (const auto& [blocks, own] : cases) {
        const Opened opened = openBytes(buildUnityFs(innerFiles(), {.blocks = blocks}));
        EXPECT_EQ(ownSaveCompression(opened.listing), own) << compressionName(blocks);
        // saveCompressionIndex gives the position in saveCompressionChoices whose compression is
        // own.
        EXPECT_EQ(saveCompressionChoices[saveCompressionIndex(own)].compression, own);
    }
    // The builder writes no LZHAM, so a stored bundle's listed compression is overwritten to LZHAM
    // after opening.
    Opened lzham = openBytes(buildUnityFs(innerFiles(), {.blocks = Compression::None}));
    lzham.listing.compression = Compression::Lzham;
    EXPECT_EQ(ownSaveCompression(lzham.listing), SaveCompression::Lz4HC);
    // WebGL data has no compression choice and also falls back to LZ4HC.
    const Opened web = openBytes(buildWebData(innerFiles(), Compression::Gzip));
    EXPECT_EQ(ownSaveCompression(web.listing), SaveCompression::Lz4HC);
}

TEST(ContainerSave, OnlyBundlesOfferACompressionAndTheDialogTheOpenedKind) {
    const Opened web = openBytes(buildWebData(innerFiles(), Compression::Gzip));
    EXPECT_FALSE(hasChoosableCompression(web.listing));
    EXPECT_FALSE(hasChoosableCompression(openBytes(buildWebPlayer(innerFiles())).listing));
    const Opened plain = openBytes(smallSerializedFile("x"));
    EXPECT_FALSE(hasChoosableCompression(plain.listing));
    // Each save filter follows the last extension of the path: "/a/level0.assets" gives
    // "*.assets", "game.data.unityweb" gives "*.unityweb", and "cab_skin", which has no extension,
    // gives "*.*".
    EXPECT_EQ(saveDialogFilterFor(plain.listing, "/a/level0.assets"), "*.assets");
    EXPECT_EQ(saveDialogFilterFor(web.listing, "/a/Build/game.data.unityweb"), "*.unityweb");
    EXPECT_EQ(saveDialogFilterFor(builtBundle().listing, "/a/cab_skin"), "*.*");
    // A plain serialized file is not a container, so rebuilding it as one throws DamagedFileError.
    EXPECT_THROW(rebuildListedContainer(plain.image, plain.listing), DamagedFileError);
}

// A bundle whose inner file could not be read has nothing to write back for it: the save refuses.
TEST(ContainerSave, UnreadableInnerFileRefusesTheSave) {
    // splitUnityFs exposes the bundle's parts so a node can be damaged before assembling the file.
    UnityFsParts parts = splitUnityFs(innerFiles(), {.blocks = Compression::None});
    // The last node's size becomes 1048576 bytes, far past the data, so the open reports a problem
    // with that node and the save must name it.
    parts.nodes.back().size = 1u << 20;
    Opened opened = openBytes(assembleUnityFs(parts).bytes);
    ASSERT_FALSE(listingProblems(opened.listing).empty());
    EXPECT_THAT([&] { rebuildListedContainer(opened.image, opened.listing); },
                ::testing::ThrowsMessage<DamagedFileError>(HasSubstr("CAB-model.resS")));
}

// A failed write leaves the file already at the target as it was, and no temporary file.
TEST(ContainerSave, FailedWriteLeavesTheTargetAsItWas) {
    const Opened opened = builtBundle();
    // failWrites makes the write of new bytes fail, and failReplace makes replacing the target
    // fail; each run sets exactly one of the two.
    for (const bool failReplace : {false, true}) {
        MemoryFileSystem disk;
        disk.put("/out/game.bundle", bytesOf("the old file"));
        disk.failWrites = !failReplace;
        disk.failReplace = failReplace;
        EXPECT_THROW(saveListedContainer(disk, "/out/game.bundle", opened.image, opened.listing),
                     FileIoError);
        // One file means only the target is on disk, with nothing left behind from the failed
        // save.
        EXPECT_EQ(disk.files.size(), 1u);
        EXPECT_EQ(disk.readFile("/out/game.bundle"), bytesOf("the old file"));
    }
    // A fresh disk with no faults shows the same save succeeding and reopening to the same image.
    MemoryFileSystem disk;
    saveListedContainer(disk, "/out/game.bundle", opened.image, opened.listing);
    EXPECT_EQ(openBytes(disk.readFile("/out/game.bundle")).image, opened.image);
}

// Replacing inner files is all or nothing.
TEST(InnerFileEdits, RefusedEditsChangeNothing) {
    Opened opened = builtBundle();
    // Snapshots of the image and node offsets that every refused edit set must leave intact.
    const std::vector<uint8_t> image = opened.image;
    const std::vector<ImageNode> nodes = opened.listing.nodes;
    // No such node; a serialized file that no longer reads (the other edit with it is dropped
    // too); a file with another object count, whose rows the list does not show.
    const std::vector<std::map<std::string, std::vector<uint8_t>>> refused = {
        {{"CAB-none", bytesOf("x")}},
        {{"CAB-model.resS", bytesOf("fine")}, {"CAB-model", bytesOf("not a serialized file")}},
        {{"CAB-old", AssetsBuilder(15, "5.0.2f1")
                         .typeRecords({49})
                         .add(49, textAsset("Lines", "a"), 1)
                         .build()
                         .bytes}},
    };
    // Each set must throw and leave both the image and the node offsets unchanged, including the
    // set whose first edit alone would have been accepted.
    for (const auto& edits : refused) {
        EXPECT_THROW(replaceInnerFiles(opened.image, opened.listing, edits), DamagedFileError);
        EXPECT_EQ(opened.image, image);
        ASSERT_EQ(opened.listing.nodes.size(), nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(opened.listing.nodes[i].offset, nodes[i].offset);
    }
}

// A shorter inner file moves the ones after it back, and their rows address the same bytes.
TEST(InnerFileEdits, ShorterFileMovesTheFollowingRowsBack) {
    Opened opened = builtBundle();
    const std::vector<RowCells> before = rowsOf(opened);
    const std::vector<uint8_t> shorter = smallSerializedFile("old");
    // cut is how many bytes CAB-old shrinks. The info cells of the rows after it must drop by
    // exactly this amount.
    const std::size_t cut = nodeNamed(opened.listing, "CAB-old").size - shorter.size();
    const std::vector<RowRange> moved =
        replaceInnerFiles(opened.image, opened.listing, {{"CAB-old", shorter}});
    // Two ranges are expected: one starting at row 1 for the shrunk file's own rows, and one of
    // two rows starting at modelTextRow for the file after it.
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].first, 1);
    EXPECT_EQ(moved[1].first, modelTextRow);
    EXPECT_EQ(moved[1].count, 2);
    const std::vector<RowCells> after = rowsOf(opened);
    for (const int32_t row : {modelTextRow, textureRow}) {
        // Example: if CAB-old shrinks by 400 bytes, a following row whose info cell read 5000 must
        // now read 4600.
        EXPECT_EQ(std::string(after[row - 1].cell(colInfo)),
                  std::to_string(parseCellInteger(before[row - 1].cell(colInfo)) -
                                 static_cast<int32_t>(cut)));
        EXPECT_EQ(std::string(after[row - 1].cell(colFilename)),
                  std::string(before[row - 1].cell(colFilename)));
    }
    // After the move, the model text row's new offset and size still address the unchanged "Hello
    // there".
    EXPECT_EQ(bytesAt(opened.image, after[modelTextRow - 1]), bytesOf("Hello there"));
    EXPECT_EQ(nodeBytes(opened, "CAB-old"), shorter);
}

// A stale row and a missing file are refused, and a refused import changes nothing.
TEST(ContainerImport, RefusedImportsChangeNothing) {
    Opened opened = builtBundle();
    const std::vector<RowCells> rows = rowsOf(opened);
    const std::vector<uint8_t> image = opened.image;
    MemoryFileSystem disk;
    const OutputFolder folder{"/app", "game"};
    const RowCells& text = rows[modelTextRow - 1];
    // Nothing is on disk yet at the row's output path, so the import fails with FileIoError in its
    // log line.
    RowImportOutcome outcome =
        importIntoContainer(opened.image, opened.listing, text, folder, {}, disk);
    EXPECT_FALSE(outcome.import.succeeded);
    EXPECT_THAT(outcome.import.logLine, HasSubstr("FileIoError"));

    // Copies the model text row but changes its offset to "40", so the row no longer matches the
    // listing.
    RowCells stale;
    for (int column = colNumber; column <= colMagic; ++column)
        stale.append(column == colOffset ? std::string("40") : std::string(text.cell(column)));
    // With a file now present, only the stale offset can refuse the import, and the log asks to
    // open the file again.
    disk.put(outputPath(folder, std::string(text.cell(colFilename))), bytesOf("Hello THERE"));
    outcome = importIntoContainer(opened.image, opened.listing, stale, folder, {}, disk);
    EXPECT_FALSE(outcome.import.succeeded);
    EXPECT_THAT(outcome.import.logLine, HasSubstr("open the file again"));
    // Neither refused import changed the image or any row's texts.
    EXPECT_EQ(opened.image, image);
    EXPECT_EQ(textsOf(rowsOf(opened)), textsOf(rows));
}

} // namespace
