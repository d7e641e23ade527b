/*
 * Tests that openListing turns a container into one image whose rows address each inner object's
 * bytes exactly as the inner file opened alone would. The parameterised test builds each kind of
 * container from the same three inner files, varying wrappers, compressions and nesting. It
 * compares every row, the info texts and the log lines against the plain files. Further tests
 * cover a plain serialized file, unreadable input, truncation, nodes listed out of data order,
 * marked names, the nesting bound and BundleCompanions. openListing takes the byte vector by
 * reference and leaves the listed image in it, which later calls index.
 */
#include "assets/ContainerListing.h"
#include "assets/BundleCompanions.h"
#include "assets/CellParsers.h"
#include "assets/ModelRows.h"
#include "assets/ObjectRow.h"
#include "assets/containers/ContainerDetect.h"
#include "assets/containers/ContainerTypes.h"
#include "fixtures/BundleBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using ::testing::HasSubstr;

namespace {

// Two serialized files and a data node, as a bundle holds them.
std::vector<PackedFile> innerFiles() {
    // Two serialized files flagged as such, with a 3000-byte unflagged data node between them.
    // Only the flagged two become parts, each with two object rows, which gives the four rows the
    // tests expect.
    return {{"CAB-aaa", smallSerializedFile("first"), serializedFileNodeFlag},
            {"CAB-aaa.resS", noiseBytes(3000, 7), 0},
            {"CAB-bbb", smallSerializedFile("second one"), serializedFileNodeFlag}};
}

std::string cellOf(const RowCells& cells, int column) {
    return std::string(cells.cell(column));
}

// Reads the OFFSET and SIZE cells of a row and copies that range of the image, so a row's object
// bytes can be compared across images.
std::vector<uint8_t> objectBytes(std::span<const uint8_t> image, const RowCells& cells) {
    const auto offset = static_cast<std::size_t>(parseCellInteger(cells.cell(colOffset)));
    const auto size = static_cast<std::size_t>(parseCellInteger(cells.cell(colSize)));
    return {image.begin() + static_cast<std::ptrdiff_t>(offset),
            image.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

// One container build, with the kind and compression the listing must report and the folder path
// its inner files sit under.
struct ContainerCase {
    const char* label;
    std::function<std::vector<uint8_t>()> build;
    ContainerKind kind;
    Compression compression;
    std::string prefix; // folder of a nested container before the inner names
};

// Lets gtest print a case by its label instead of dumping its bytes.
void PrintTo(const ContainerCase& c, std::ostream* out) {
    *out << c.label;
}

std::vector<uint8_t> unityFs(UnityFsOptions options) {
    return buildUnityFs(innerFiles(), options);
}

// Nested cases set prefix to the chain of container names above the inner files, for example
// "data.unity3d/inner.bundle/" for a bundle inside a bundle inside WebGL data.
const ContainerCase containerCases[] = {
    {"UnityFS stored", [] { return unityFs({.blocks = Compression::None}); },
     ContainerKind::UnityFS, Compression::None, ""},
    {"UnityFS LZMA", [] { return unityFs({.blocks = Compression::Lzma, .blockSize = 4096}); },
     ContainerKind::UnityFS, Compression::Lzma, ""},
    {"UnityFS LZ4",
     [] { return unityFs({.version = 7, .blocks = Compression::Lz4, .blockSize = 2048}); },
     ContainerKind::UnityFS, Compression::Lz4, ""},
    {"UnityFS LZ4HC info at end, aligned",
     [] {
         return unityFs({.version = 8,
                         .blocks = Compression::Lz4HC,
                         .blockSize = 1024,
                         .infoAtEnd = true,
                         .alignedData = true});
     },
     ContainerKind::UnityFS, Compression::Lz4HC, ""},
    {"WebGL data", [] { return buildWebData(innerFiles()); }, ContainerKind::WebData,
     Compression::None, ""},
    {"WebGL data gzip", [] { return buildWebData(innerFiles(), Compression::Gzip); },
     ContainerKind::WebData, Compression::Gzip, ""},
    {"WebGL data brotli holding data.unity3d",
     [] {
         return buildWebData({{"data.unity3d", unityFs({}), 0}}, Compression::Brotli);
     },
     ContainerKind::WebData, Compression::Brotli, "data.unity3d/"},
    {"WebGL data gzip holding a bundle inside a bundle",
     [] {
         const std::vector<uint8_t> outer =
             buildUnityFs({{"inner.bundle", unityFs({.blocks = Compression::Lz4}), 0}}, {});
         return buildWebData({{"data.unity3d", outer, 0}}, Compression::Gzip);
     },
     ContainerKind::WebData, Compression::Gzip, "data.unity3d/inner.bundle/"},
    {"UnityWeb", [] { return buildWebPlayer(innerFiles()); }, ContainerKind::UnityWeb,
     Compression::Lzma, ""},
    {"UnityRaw", [] { return buildWebPlayer(innerFiles(), {.compressed = false}); },
     ContainerKind::UnityRaw, Compression::None, ""},
};

class ContainerListingTest : public ::testing::TestWithParam<ContainerCase> {};

// Every row of the container addresses in the one image exactly the bytes the same row of the
// inner file opened on its own addresses in that file.
TEST_P(ContainerListingTest, ListsEveryInnerObjectOverOneImage) {
    const ContainerCase& c = GetParam();
    std::vector<uint8_t> image = c.build();
    const ListedImage listing = openListing(image);
    ASSERT_TRUE(listing.opened);
    EXPECT_TRUE(listingProblems(listing).empty());
    EXPECT_EQ(listing.kind, c.kind);
    EXPECT_EQ(listing.compression, c.compression);
    // The inner files plus one per nested container, each named by a folder level of the prefix.
    EXPECT_EQ(listing.innerFileCount,
              3u + static_cast<std::size_t>(std::count(c.prefix.begin(), c.prefix.end(), '/')));
    ASSERT_EQ(listing.parts.size(), 2u);
    ASSERT_EQ(listing.rowCount, 4);
    EXPECT_EQ(listingInfoTexts(listing)[3],
              "Files: 4 in " + std::to_string(listing.innerFileCount) + " inner files");
    EXPECT_THAT(listingInfoTexts(listing)[0],
                HasSubstr(std::string("(") + containerKindName(c.kind) + ", " +
                          compressionName(c.compression) + ")"));
    EXPECT_EQ(listingLogLines(listing, "/x/game.bundle"),
              (std::vector<std::string>{"game.bundle -> FILES=4", c.prefix + "CAB-aaa -> FILES=2",
                                        c.prefix + "CAB-bbb -> FILES=2"}));

    const std::vector<PackedFile> files = innerFiles();
    int32_t row = 0;
    // The container's rows run in inner-file order, so a running row number pairs each object of
    // CAB-aaa, then of CAB-bbb, with its entry in the file opened alone.
    for (const PackedFile& file : {files[0], files[2]}) {
        std::vector<uint8_t> alone = file.bytes;
        const ListedImage plain = openListing(alone);
        for (int32_t entry = 1; entry <= plain.rowCount; ++entry) {
            ++row;
            const ObjectRow own = buildImageRow(alone, plain, entry, "game");
            const ObjectRow listed = buildImageRow(image, listing, row, "game");
            EXPECT_EQ(listed.problem, "");
            EXPECT_EQ(cellOf(listed.cells, colNumber), std::to_string(row));
            const std::string ownName = cellOf(own.cells, colFilename);
            EXPECT_EQ(cellOf(listed.cells, colFilename),
                      "game/" + c.prefix + file.name + "/" + ownName.substr(5));
            // The row's offsets must reach the same object bytes in the container image as in the
            // file alone, which shows the listing translates every offset into the one image.
            EXPECT_EQ(objectBytes(image, listed.cells), objectBytes(alone, own.cells));
            EXPECT_EQ(cellOf(listed.cells, colType), cellOf(own.cells, colType));
            EXPECT_EQ(cellOf(listed.cells, colMagic), cellOf(own.cells, colMagic));
            EXPECT_EQ(innerFileOfRow(listing, row), c.prefix + file.name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachContainer, ContainerListingTest, ::testing::ValuesIn(containerCases));

TEST(ContainerListing, PlainFileStaysItsOwnImageWithTheRowsOfToday) {
    const std::vector<uint8_t> original = smallSerializedFile("text");
    // A copy is opened so the original can prove openListing leaves a plain file's bytes as they
    // were.
    std::vector<uint8_t> image = original;
    const ListedImage listing = openListing(image);
    EXPECT_EQ(image, original);
    EXPECT_FALSE(listing.isContainer());
    ASSERT_EQ(listing.rowCount, 2);
    const TableLocation table = locateObjects(image);
    // Each row, info text and log line must match what the plain-file functions produce over the
    // same object table.
    for (int32_t row = 1; row <= 2; ++row)
        EXPECT_EQ(std::string(buildImageRow(image, listing, row, "base").cells.cell(colFilename)),
                  std::string(buildListedRow(image, table, row, "base").cells.cell(colFilename)));
    EXPECT_EQ(listingInfoTexts(listing), fileInfoTexts(table));
    EXPECT_EQ(listingLogLines(listing, "/a/level0"), std::vector<std::string>{"level0 -> FILES=2"});
    EXPECT_EQ(innerFileOfRow(listing, 1), "");
}

TEST(ContainerListing, NeitherSerializedFileNorReadableContainerIsNotOpened) {
    std::vector<uint8_t> junk(64, 0x41);
    EXPECT_FALSE(openListing(junk).opened);
    std::vector<uint8_t> header = unityFs({});
    // Twelve bytes keep the signature, so the input is still detected as a container. It can't be
    // opened, and reports exactly one problem and no rows.
    header.resize(12);
    const ListedImage cut = openListing(header);
    EXPECT_FALSE(cut.opened);
    EXPECT_TRUE(cut.isContainer());
    ASSERT_EQ(listingProblems(cut).size(), 1u);
    EXPECT_EQ(cut.rowCount, 0);
}

// A bundle cut inside its last block: the damage is reported, the inner file before the cut is
// still listed, the one after it is not.
TEST(ContainerListing, TruncatedBundleListsTheInnerFilesBeforeTheCut) {
    const UnityFsLayout layout = assembleUnityFs(
        splitUnityFs(innerFiles(), {.blocks = Compression::Lz4HC, .blockSize = 512}));
    std::vector<uint8_t> image = layout.bytes;
    // Keeps only three bytes of the last block, so that block can't be unpacked while the earlier
    // ones can.
    image.resize(layout.blockPositions.back() + 3);
    const ListedImage listing = openListing(image);
    ASSERT_TRUE(listing.opened);
    EXPECT_FALSE(listingProblems(listing).empty());
    // Only CAB-aaa survives as a part, with its two rows; CAB-bbb is dropped. The damage is
    // reported rather than failing the open.
    ASSERT_EQ(listing.parts.size(), 1u);
    EXPECT_EQ(listing.parts[0].name, "CAB-aaa");
    EXPECT_EQ(listing.rowCount, 2);
    EXPECT_EQ(buildImageRow(image, listing, 2, "b").problem, "");
}

// A directory that lists its nodes out of their data order cannot keep the data in place: the
// image is laid out in the directory's order, and every row still addresses its object's bytes.
TEST(ContainerListing, NodesListedOutOfDataOrderAreLaidOutInListOrder) {
    UnityFsParts parts = splitUnityFs(innerFiles(), {.blocks = Compression::Lz4, .blockSize = 700});
    // Reversing the directory's node list makes CAB-bbb first in the list, though its data comes
    // last.
    std::reverse(parts.nodes.begin(), parts.nodes.end());
    std::vector<uint8_t> image = assembleUnityFs(parts).bytes;
    const ListedImage listing = openListing(image);
    EXPECT_TRUE(listingProblems(listing).empty());
    ASSERT_EQ(listing.nodes.size(), 3u);
    EXPECT_EQ(listing.nodes[0].name, "CAB-bbb");
    // The first listed node starts the image at offset 0, which shows the image follows the list,
    // not the data.
    EXPECT_EQ(listing.nodes[0].offset, 0u);
    EXPECT_EQ(listing.nodes[2].name, "CAB-aaa");
    ASSERT_EQ(listing.rowCount, 4);
    const std::vector<PackedFile> files = innerFiles();
    int32_t row = 0;
    // Rows follow the node list, so CAB-bbb's objects come first.
    for (const PackedFile& file : {files[2], files[0]}) {
        std::vector<uint8_t> alone = file.bytes;
        const ListedImage plain = openListing(alone);
        for (int32_t entry = 1; entry <= plain.rowCount; ++entry) {
            ++row;
            EXPECT_EQ(objectBytes(image, buildImageRow(image, listing, row, "g").cells),
                      objectBytes(alone, buildImageRow(alone, plain, entry, "g").cells));
            EXPECT_EQ(innerFileOfRow(listing, row), file.name);
        }
    }
}

// An inner file's name is a folder level of its rows' FILENAME: its control characters are marked
// as an object name's are, so extraction never writes them into a folder name.
TEST(ContainerListing, InnerFileNamesAreMarkedLikeObjectNames) {
    std::vector<uint8_t> image =
        buildUnityFs({{"CAB\n\x1B[31m:x", smallSerializedFile("text"), 4}}, {});
    const ListedImage listing = openListing(image);
    ASSERT_GE(listing.rowCount, 1);
    const ObjectRow row = buildImageRow(image, listing, 1, "g");
    EXPECT_TRUE(row.cells.cell(colFilename).starts_with("g/CAB%0A%1B[31m_x/"))
        << row.cells.cell(colFilename);
}

// `levels` bundles around the bundle of innerFiles(), each holding the next as its one node.
std::vector<uint8_t> wrappedBundle(int levels) {
    std::vector<uint8_t> bytes = unityFs({.blocks = Compression::Lz4});
    // Counting down wraps the innermost bundle in the deepest name first, so level1 ends up
    // outermost and paths read level1/level2/...
    for (int level = levels; level >= 1; --level)
        bytes = buildUnityFs({{"level" + std::to_string(level), bytes, 0}}, {});
    return bytes;
}

// Nesting is unpacked to a bound depth; a container below it is kept as data, with a problem
// that names it, and the open still succeeds.
TEST(ContainerListing, UnpacksNestingUpToItsBoundAndNamesTheContainerBelowIt) {
    // Four wrappers stay within the bound. The listing has four rows, an inner path through every
    // level, and 7 inner files: the 3 of innerFiles() plus the 4 wrappers.
    std::vector<uint8_t> deepest = wrappedBundle(4);
    const ListedImage listed = openListing(deepest);
    EXPECT_TRUE(listingProblems(listed).empty());
    ASSERT_EQ(listed.rowCount, 4);
    EXPECT_EQ(innerFileOfRow(listed, 1), "level1/level2/level3/level4/CAB-aaa");
    EXPECT_EQ(listed.innerFileCount, 7u);

    // Five wrappers pass the bound: level5 is kept unopened, so no rows are listed.
    std::vector<uint8_t> tooDeep = wrappedBundle(5);
    const ListedImage kept = openListing(tooDeep);
    ASSERT_TRUE(kept.opened);
    EXPECT_EQ(kept.rowCount, 0);
    EXPECT_EQ(listingProblems(kept),
              std::vector<std::string>{"level1/level2/level3/level4/level5: a container nested "
                                       "more than 4 levels deep is not unpacked; it is kept as "
                                       "data"});
    ASSERT_EQ(kept.nodes.size(), 1u);
    EXPECT_EQ(kept.nodes[0].name, "level1/level2/level3/level4/level5");
    // openListing left the image in tooDeep, and the whole image is the size of its one node. So
    // the image is just the kept level5 bundle, which still detects as UnityFS.
    EXPECT_EQ(tooDeep.size(), kept.nodes[0].size);
    EXPECT_EQ(detectContainer(tooDeep).kind, ContainerKind::UnityFS);
}

// The texture node of the bundle serves the streamed bytes its stored path names.
TEST(BundleCompanions, ReadsTheNodeTheStoredPathNamesByItsLastComponent) {
    std::vector<uint8_t> image = unityFs({});
    const ListedImage listing = openListing(image);
    BundleCompanions companions(image, listing);
    const std::vector<uint8_t> noise = noiseBytes(3000, 7);
    // A read names a path, an offset and a size. The node is found by the path's last component,
    // so both the archive path and the bare name with trailing NULs reach CAB-aaa.resS.
    EXPECT_EQ(companions.read({"archive:/CAB-aaa/CAB-aaa.resS", 100, 5}),
              std::vector<uint8_t>(noise.begin() + 100, noise.begin() + 105));
    EXPECT_EQ(companions.read({std::string("CAB-aaa.resS\0\0", 14), 0, 2}),
              std::vector<uint8_t>(noise.begin(), noise.begin() + 2));
    // 2998 plus 5 passes the node's 3000 bytes, which counts as damage; a name no node has raises
    // a file error instead.
    EXPECT_THROW(companions.read({"archive:/CAB-aaa/CAB-aaa.resS", 2998, 5}), DamagedFileError);
    EXPECT_THROW(companions.read({"archive:/CAB-zzz/CAB-zzz.resS", 0, 1}), FileIoError);
}

} // namespace
