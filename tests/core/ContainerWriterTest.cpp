/*
 * Tests rebuildContainer and containerEntries directly, along with saveListedContainer against a
 * faulty in-memory disk. Fixture bundles, web-player files and WebGL data files are opened with
 * openContainer and turned into entries, with named replacements where needed. They are rebuilt
 * with a chosen block compression, and sometimes a thread count, then reopened and compared inner
 * file by inner file. For bundles, readUnityFsDirectory exposes the header fields, flags and block
 * table, so the tests can check that the original's layout survives. Bundles read from the
 * TARNWICK_REALFILES folder repeat the unedited round trip on real input. The fault fixture saves
 * over an opened bundle and checks that the target survives failed writes, renames and rebuilds.
 */
#include "assets/containers/ContainerWriter.h"
#include "assets/AssetsErrors.h"
#include "assets/ContainerListing.h"
#include "assets/FileSystem.h"
#include "assets/containers/ContainerReader.h"
#include "assets/containers/UnityFsReader.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/BundleBuilder.h"
#include "import/ListedContainerSave.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using ::testing::HasSubstr;

namespace {

// A serialized file, texture data over several 16 KiB blocks, and a small sound node.
std::vector<PackedFile> bundleFiles() {
    // The 40000-byte resS payload is larger than two 16384-byte blocks (32768 bytes), so it spans
    // three blocks in the tests that use 16 KiB blocks.
    return {{"CAB-0123", smallSerializedFile("GAME text"), serializedFileNodeFlag},
            {"CAB-0123.resS", noiseBytes(40000, 7), 0},
            {"CAB-0123.resource", bytesOf("FSB5 sound"), 0}};
}

// Joins the container's problems one per line so failure messages show them all.
std::string allProblems(const Container& container) {
    std::string text;
    for (const std::string& problem : container.problems)
        text += problem + "\n";
    return text;
}

// Compares in order: same count, then per index the name, the flags and the bytes, so reordered
// inner files fail too.
void expectFiles(const Container& container, const std::vector<PackedFile>& files) {
    EXPECT_TRUE(container.problems.empty()) << allProblems(container);
    ASSERT_EQ(container.files.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const InnerFile& file = container.files[i];
        EXPECT_EQ(file.name, files[i].name);
        EXPECT_EQ(file.flags, files[i].flags) << file.name;
        const auto bytes = container.bytes(file);
        EXPECT_TRUE(
            std::equal(bytes.begin(), bytes.end(), files[i].bytes.begin(), files[i].bytes.end()))
            << file.name << ": " << bytes.size() << " bytes, expected " << files[i].bytes.size();
    }
}

// The inner files of `original` with `name` (when given) replaced, as the builder packs them.
std::vector<PackedFile> expectedFiles(const Container& original, const std::string& name = {},
                                      const std::vector<uint8_t>& replacement = {}) {
    // Copies every inner file's bytes out of the opened container, and the file named name gets
    // the replacement instead.
    std::vector<PackedFile> files;
    for (const InnerFile& file : original.files) {
        const auto bytes = original.bytes(file);
        files.push_back(
            {file.name,
             file.name == name ? replacement : std::vector<uint8_t>(bytes.begin(), bytes.end()),
             file.flags});
    }
    return files;
}

// Opens original, turns its inner files into entries with edits applied by name, and rebuilds with
// the given block compression.
std::vector<uint8_t> rewrite(std::span<const uint8_t> original, Compression blocks,
                             const std::map<std::string, std::span<const uint8_t>>& edits = {}) {
    const Container opened = openContainer(original);
    return rebuildContainer(original, containerEntries(opened, edits), {.blocks = blocks});
}

// Parses the bundle's directory so tests can check header fields, flags and the block table
// directly.
containers::UnityFsDirectory directoryOf(std::span<const uint8_t> bundle) {
    return containers::readUnityFsDirectory(bundle, 8, {});
}

using FsCase = std::tuple<uint32_t, Compression, bool, Compression>;
class UnityFsRewrite : public ::testing::TestWithParam<FsCase> {};

// Every archive version, block compression and blocks-info place, rewritten with every
// compression: the same inner files, and the original's header kept.
TEST_P(UnityFsRewrite, KeepsTheInnerFilesAndTheOriginalsLayout) {
    const auto [version, originalBlocks, atEnd, rewritten] = GetParam();
    const std::vector<PackedFile> files = bundleFiles();
    // Data alignment is switched on only for version 8, matching the alignment check further down.
    const std::vector<uint8_t> original = buildUnityFs(files, {.version = version,
                                                               .blocks = originalBlocks,
                                                               .blockSize = 16 * 1024,
                                                               .infoAtEnd = atEnd,
                                                               .alignedData = version >= 8,
                                                               .engineVersion = "2021.3.5f1"});
    const std::vector<uint8_t> bytes = rewrite(original, rewritten);
    const Container reopened = openContainer(bytes);
    expectFiles(reopened, files);
    EXPECT_EQ(reopened.kind, ContainerKind::UnityFS);
    EXPECT_EQ(reopened.compression, rewritten);
    EXPECT_EQ(reopened.formatVersion, version);
    EXPECT_EQ(reopened.engineVersion, "2021.3.5f1");

    // The header fields are read back from the rewritten bytes themselves, not from the reopened
    // container.
    const containers::UnityFsDirectory directory = directoryOf(bytes);
    EXPECT_EQ(directory.playerVersion, "5.x.x");
    // The declared file size must equal the real length of the rewritten bytes.
    EXPECT_EQ(directory.declaredFileSize, bytes.size());
    // Flag bits under this mask carry over from the original whatever compression the rewrite
    // uses.
    EXPECT_EQ(directory.flags & 0x3C0u, directoryOf(original).flags & 0x3C0u);
    // The blocks info is LZ4HC-compressed unless the rewrite stores everything.
    EXPECT_EQ(directory.infoCompression,
              rewritten == Compression::None ? Compression::None : Compression::Lz4HC);
    const uint64_t blockSize = 16 * 1024;
    // The block count is the unpacked size rounded up to whole 16384-byte blocks; for example,
    // 50000 bytes gives (50000 + 16383) / 16384 = 4 blocks.
    ASSERT_EQ(directory.blocks.size(), (reopened.unpackedSize() + blockSize - 1) / blockSize)
        << "16 KiB blocks as the original's";
    EXPECT_EQ(directory.blocks.front().unpackedSize, 16u * 1024);
    // The Compression value doubles as the block flag, and LZMA adds 0x40.
    const auto kindBits = static_cast<uint16_t>(rewritten);
    EXPECT_EQ(directory.blocks.front().flags,
              rewritten == Compression::Lzma ? kindBits | 0x40 : kindBits)
        << "LZMA blocks are marked streamed as Unity marks them";
    // The parts sum to 49 bytes. With the blocks info at the end, versions 7 and 8 start the data
    // at 64, which is 49 rounded up to 16, and version 6 starts it at 49.
    const std::size_t headerEnd = 8 + 4 + 6 + 11 + 8 + 12;
    const std::size_t dataStart = directory.blocks.front().packedOffset;
    // With aligned data, which is used only from version 8, the first block must start on a
    // 16-byte boundary.
    if (version >= 8) {
        EXPECT_EQ(dataStart % 16, 0u);
    }
    if (atEnd) {
        EXPECT_EQ(dataStart, version >= 7 ? (headerEnd + 15) / 16 * 16 : headerEnd);
    }
}

// The Combine gives 3 versions times 4 original compressions times 2 placements times 4 rewrite
// compressions, 96 cases.
INSTANTIATE_TEST_SUITE_P(VersionsCompressionsAndPlacements, UnityFsRewrite,
                         ::testing::Combine(::testing::Values(6u, 7u, 8u),
                                            ::testing::Values(Compression::None, Compression::Lzma,
                                                              Compression::Lz4, Compression::Lz4HC),
                                            ::testing::Bool(),
                                            ::testing::Values(Compression::Lz4HC, Compression::Lzma,
                                                              Compression::Lz4,
                                                              Compression::None)));

TEST(UnityFsRewrite, AnEditedInnerFileOfAnotherSizeComesBackAndMovesTheNextOnes) {
    const std::vector<uint8_t> original = buildUnityFs(bundleFiles(), {.blockSize = 16 * 1024});
    const Container opened = openContainer(original);
    // Sizes of 0, 3 and 70000 bytes cover an empty file, a tiny one, and one larger than the
    // original that spans more blocks.
    for (const std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{70000}}) {
        const std::vector<uint8_t> edited = noiseBytes(size, 21);
        for (Compression kind : {Compression::Lz4HC, Compression::Lzma, Compression::None}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + compressionName(kind));
            const std::vector<uint8_t> bytes = rewrite(original, kind, {{"CAB-0123.resS", edited}});
            const Container reopened = openContainer(bytes);
            expectFiles(reopened, expectedFiles(opened, "CAB-0123.resS", edited));
            // The third file must start right after the first plus the new resS size, so inner
            // files are laid back to back. For example, with the 3-byte edit it starts 3 bytes
            // after the end of CAB-0123.
            EXPECT_EQ(reopened.files[2].offset, opened.files[0].size + size);
        }
    }
}

// A bundle of one LZMA block (built without chunks) stays one block when written with LZMA; a
// bundle of one block written with LZ4HC gets the 128 KiB blocks of chunk-based bundles.
TEST(UnityFsRewrite, BlockSizeFollowsTheOriginal) {
    std::vector<PackedFile> files = bundleFiles();
    // 300000 bytes of noise makes the block count depend on the block size chosen.
    files[1].bytes = noiseBytes(300000, 3);
    // A 1 << 30 block size puts all the data in one LZMA block.
    const std::vector<uint8_t> single =
        buildUnityFs(files, {.blocks = Compression::Lzma, .blockSize = 1 << 30});
    EXPECT_EQ(directoryOf(rewrite(single, Compression::Lzma)).blocks.size(), 1u);
    // Rewriting with LZ4HC switches to 128 KiB blocks, and just over 300000 bytes needs three of
    // them.
    const auto chunked = directoryOf(rewrite(single, Compression::Lz4HC)).blocks;
    ASSERT_EQ(chunked.size(), 3u);
    EXPECT_EQ(chunked[0].unpackedSize, 128u * 1024);

    // With 64 KiB original blocks, rewriting keeps that size, so just over 300000 bytes needs five
    // of them.
    const std::vector<uint8_t> small = buildUnityFs(files, {.blockSize = 64 * 1024});
    const auto kept = directoryOf(rewrite(small, Compression::Lzma)).blocks;
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[0].unpackedSize, 64u * 1024);
    expectFiles(openContainer(rewrite(small, Compression::Lzma)), files);
}

TEST(UnityFsRewrite, TwoThreadsWriteTheSameBytesAsOne) {
    std::vector<PackedFile> files = bundleFiles();
    // 3 MiB of data gives enough blocks for two threads to share the work, and the output must not
    // depend on the thread count.
    files[1].bytes = noiseBytes(3u << 20, 5);
    const std::vector<uint8_t> original = buildUnityFs(files);
    const Container opened = openContainer(original);
    const std::vector<ContainerEntry> entries = containerEntries(opened);
    const std::vector<uint8_t> one = rebuildContainer(original, entries, {.threads = 1});
    const std::vector<uint8_t> two = rebuildContainer(original, entries, {.threads = 2});
    EXPECT_EQ(one, two);
    expectFiles(openContainer(two), files);
}

TEST(UnityFsRewrite, AnEmptyBundleStaysEmpty) {
    // A bundle with no inner files must rewrite to one that opens with no files and no problems.
    const std::vector<uint8_t> original = buildUnityFs({});
    const Container reopened = openContainer(rewrite(original, Compression::Lz4HC));
    EXPECT_TRUE(reopened.files.empty());
    EXPECT_TRUE(reopened.problems.empty()) << allProblems(reopened);
}

// Stream version 6 web-player files keep their own signature before the UnityFS layout.
TEST(WebPlayerRewrite, StreamVersionSixStaysAWebPlayerFile) {
    const std::vector<PackedFile> files = bundleFiles();
    std::vector<uint8_t> original = buildUnityFs(files, {.version = 6});
    const std::string_view signature{"UnityWeb\0", 9};
    // Swaps the bundle's first 8 bytes for the 9-byte signature, so the file opens as a stream
    // version 6 web-player file.
    original.erase(original.begin(), original.begin() + 8);
    original.insert(original.begin(), signature.begin(), signature.end());
    // The longer replacement forces the files after the edited one to move.
    const std::vector<uint8_t> edited = bytesOf("a longer sound than before");
    const Container reopened =
        openContainer(rewrite(original, Compression::Lzma, {{"CAB-0123.resource", edited}}));
    EXPECT_EQ(reopened.kind, ContainerKind::UnityWeb);
    EXPECT_EQ(reopened.formatVersion, 6u);
    expectFiles(reopened, expectedFiles(openContainer(original), "CAB-0123.resource", edited));
}

TEST(WebPlayerRewrite, UnityWebAndUnityRawOfEachStreamVersionKeepTheirKind) {
    const std::vector<PackedFile> files{{"CAB-mainData", smallSerializedFile("main"), 0},
                                        {"sharedassets0.assets", smallSerializedFile("s"), 0},
                                        {"sharedassets0.resS", noiseBytes(3000, 9), 0}};
    const std::vector<uint8_t> edited = smallSerializedFile("a much longer translated text");
    // Covers stream versions 1 to 5, each compressed (UnityWeb) and stored (UnityRaw).
    for (uint32_t version : {1u, 2u, 3u, 4u, 5u}) {
        for (bool compressed : {true, false}) {
            SCOPED_TRACE(std::to_string(version) + (compressed ? " UnityWeb" : " UnityRaw"));
            const std::vector<uint8_t> original =
                buildWebPlayer(files, {.compressed = compressed, .streamVersion = version});
            if (!compressed) {
                // A stored web-player file ignores the requested LZ4HC, so unedited it comes back
                // identical.
                EXPECT_EQ(rewrite(original, Compression::Lz4HC), original)
                    << "a stored file is written back byte for byte";
            }
            const Container reopened = openContainer(
                rewrite(original, Compression::Lz4HC, {{"sharedassets0.assets", edited}}));
            EXPECT_EQ(reopened.kind,
                      compressed ? ContainerKind::UnityWeb : ContainerKind::UnityRaw);
            // The rewrite keeps the stream version, so the edited file reopens as the same version
            // it started as.
            EXPECT_EQ(reopened.formatVersion, version);
            EXPECT_EQ(reopened.engineVersion, "3.5.7f6");
            expectFiles(reopened,
                        expectedFiles(openContainer(original), "sharedassets0.assets", edited));
        }
    }
}

TEST(WebDataRewrite, PlainGzipAndBrotliKeepTheirWrapper) {
    // A WebGL data file holding a whole bundle as data.unity3d next to two plain files.
    const std::vector<PackedFile> files{
        {"data.unity3d", buildUnityFs(bundleFiles()), 0},
        {"RuntimeInitializeOnLoads.json", bytesOf("{}"), 0},
        {"Resources/unity_builtin_extra", smallSerializedFile("e"), 0}};
    const std::vector<uint8_t> edited = bytesOf("{\"root\": []}");
    for (Compression wrapper : {Compression::None, Compression::Gzip, Compression::Brotli}) {
        SCOPED_TRACE(compressionName(wrapper));
        const std::vector<uint8_t> original = buildWebData(files, wrapper);
        // The LZMA block compression passed here does not replace the WebGL wrapper, so a plain
        // file is still written back unchanged.
        const std::vector<uint8_t> unedited = rewrite(original, Compression::Lzma);
        if (wrapper == Compression::None) {
            EXPECT_EQ(unedited, original) << "a plain file is written back byte for byte";
        }
        expectFiles(openContainer(unedited), files);
        const Container reopened = openContainer(
            rewrite(original, Compression::None, {{"RuntimeInitializeOnLoads.json", edited}}));
        EXPECT_EQ(reopened.kind, ContainerKind::WebData);
        // Even when the rewrite asks for no compression, the reopened file reports its original
        // wrapper.
        EXPECT_EQ(reopened.compression, wrapper);
        expectFiles(reopened, expectedFiles(openContainer(original),
                                            "RuntimeInitializeOnLoads.json", edited));
    }
}

// The name of a bundle under the real-files folder, and the block compression that bundle was
// written with.
struct RealBundle {
    const char* file;
    Compression compression;
};

class RealBundleRewrite : public ::testing::TestWithParam<RealBundle> {};

TEST_P(RealBundleRewrite, UneditedGivesTheSameInnerFilesWithEachCompression) {
    RealFileSystem disk;
    const std::vector<uint8_t> original =
        disk.readFile(std::string(TARNWICK_REALFILES) + "/modern/bundles/" + GetParam().file);
    const Container opened = openContainer(original);
    ASSERT_TRUE(opened.problems.empty()) << allProblems(opened);
    const containers::UnityFsDirectory before = directoryOf(original);
    for (Compression kind : {Compression::Lz4HC, Compression::Lzma, Compression::None}) {
        SCOPED_TRACE(compressionName(kind));
        const std::vector<uint8_t> bytes = rewrite(original, kind);
        const Container reopened = openContainer(bytes);
        expectFiles(reopened, expectedFiles(opened));
        EXPECT_EQ(reopened.formatVersion, opened.formatVersion);
        EXPECT_EQ(reopened.engineVersion, opened.engineVersion);
        const containers::UnityFsDirectory after = directoryOf(bytes);
        EXPECT_EQ(after.playerVersion, before.playerVersion);
        // All flag bits above the low six must come back as the original had them.
        EXPECT_EQ(after.flags & ~0x3Fu, before.flags & ~0x3Fu);
        // Only a rewrite with the bundle's own compression is held to the original block count.
        if (kind == GetParam().compression) {
            EXPECT_EQ(after.blocks.size(), before.blocks.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RealBundles, RealBundleRewrite,
                         ::testing::Values(RealBundle{"unity2018.4_lzma_skin", Compression::Lzma},
                                           RealBundle{"unity2019.4_lz4hc_sprites.bundle",
                                                      Compression::Lz4HC}));

TEST(ContainerEntries, RefuseADamagedInnerFileAndAReplacementOfNoInnerFile) {
    UnityFsParts parts = splitUnityFs(bundleFiles(), {.blockSize = 16 * 1024});
    // Moves the second node's offset 1 << 40 bytes in, far beyond the data, so that inner file is
    // damaged.
    parts.nodes[1].offset = 1ull << 40;
    const Container damaged = openContainer(assembleUnityFs(parts).bytes);
    try {
        containerEntries(damaged);
        FAIL() << "a damaged inner file cannot be written back";
    } catch (const DamagedFileError& error) {
        EXPECT_THAT(error.what(), HasSubstr("inner file CAB-0123.resS is damaged"));
    }
    const std::vector<uint8_t> replacement = bytesOf("new texture data");
    // Replacing the damaged file supplies new bytes for it, so the entries are accepted, and index
    // 1 holds the replacement.
    EXPECT_EQ(containerEntries(damaged, {{"CAB-0123.resS", replacement}})[1].bytes.size(),
              replacement.size());

    const Container whole = openContainer(buildUnityFs(bundleFiles()));
    try {
        // A replacement that names no inner file is refused rather than ignored.
        containerEntries(whole, {{"CAB-9999", replacement}});
        FAIL() << "a replacement must name an inner file";
    } catch (const DamagedFileError& error) {
        EXPECT_THAT(error.what(), HasSubstr("no inner file CAB-9999"));
    }
}

TEST(ContainerRebuild, RefusesWhatItCannotWrite) {
    const std::vector<uint8_t> bundle = buildUnityFs(bundleFiles());
    const std::vector<ContainerEntry> entries = containerEntries(openContainer(bundle));
    for (Compression kind : {Compression::Lzham, Compression::Gzip, Compression::Brotli})
        EXPECT_THROW(rebuildContainer(bundle, entries, {.blocks = kind}), UnsupportedFormatError)
            << compressionName(kind);
    // A plain serialized file is not a container, so it cannot be rebuilt as one.
    EXPECT_THROW(rebuildContainer(smallSerializedFile("x"), entries), UnsupportedFormatError);
}

// The opened bundle saved over itself, its .resS node edited in the opened image.
class SaveContainerFaults : public ::testing::Test {
  protected:
    // Members are initialised in declaration order: image_ copies original_ before listing_ is
    // opened from it, so listing_ describes the unedited bytes.
    const std::string target_ = "/games/level.bundle";
    const std::vector<uint8_t> original_ = buildUnityFs(bundleFiles());
    std::vector<uint8_t> image_ = original_;
    const ListedImage listing_ = openListing(image_);
    std::vector<uint8_t> edited_;
    MemoryFileSystem disk_;

    // Puts the original on disk at the target, then overwrites the resS node's bytes in image_
    // with same-size noise. The listing's offsets and sizes therefore stay valid for the edited
    // image.
    void SetUp() override {
        disk_.put(target_, original_);
        for (const ImageNode& node : listing_.nodes)
            if (node.name == "CAB-0123.resS") {
                edited_ = noiseBytes(node.size, 8);
                std::copy(edited_.begin(), edited_.end(),
                          image_.begin() + static_cast<std::ptrdiff_t>(node.offset));
            }
        // Fails the setup if no node named CAB-0123.resS was found to edit.
        ASSERT_FALSE(edited_.empty());
    }
    // Saves over the target, which holds the file the image was opened from.
    void save() { saveListedContainer(disk_, target_, image_, listing_); }
};

TEST_F(SaveContainerFaults, ASaveOverTheOpenedFileWritesTheEditedBundle) {
    save();
    expectFiles(openContainer(disk_.readFile(target_)),
                expectedFiles(openContainer(original_), "CAB-0123.resS", edited_));
    // After a successful save, only the target file is on disk.
    EXPECT_EQ(disk_.files.size(), 1u);
}

TEST_F(SaveContainerFaults, AFailedWriteOrRenameLeavesTheTargetAsItWas) {
    // Each pass sets exactly one fault: first a failing write, then a failing replace.
    for (bool failWrites : {true, false}) {
        disk_.failWrites = failWrites;
        disk_.failReplace = !failWrites;
        try {
            save();
            FAIL() << "no error";
        } catch (const FileIoError& error) {
            // The error message names the target that was not saved.
            EXPECT_THAT(error.what(), HasSubstr("was not saved to \"" + target_));
        }
        EXPECT_EQ(disk_.readFile(target_), original_);
        EXPECT_EQ(disk_.files.size(), 1u) << "no temporary file is left";
    }
}

TEST_F(SaveContainerFaults, AFailedRebuildWritesNothing) {
    // A listing with no nodes makes the rebuild fail before anything is written, so the target
    // keeps its original bytes.
    ListedImage withoutNodes = listing_;
    withoutNodes.nodes.clear();
    EXPECT_THROW(saveListedContainer(disk_, target_, image_, withoutNodes), DamagedFileError);
    EXPECT_EQ(disk_.readFile(target_), original_);
    EXPECT_EQ(disk_.files.size(), 1u);
}

} // namespace
