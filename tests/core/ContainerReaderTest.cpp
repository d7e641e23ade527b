/*
 * Tests openContainer and detectContainer on bundles the fixtures build, on damaged copies of them
 * and on real bundles from disk. Most tests build a UnityFS bundle in two steps: splitUnityFs
 * gives editable parts (options, blocks, nodes), and assembleUnityFs gives bytes with recorded
 * block and directory positions. A test then changes one of the two to provoke a single kind of
 * damage. The checks separate damage that makes openContainer throw from damage recorded in
 * Container::problems or an InnerFile's problem, where the other inner files stay readable. Web
 * data and web player containers get the same round-trip and damage checks.
 */
#include "assets/containers/ContainerReader.h"
#include "assets/AssetsErrors.h"
#include "assets/FileSystem.h"
#include "assets/containers/Compressors.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/BundleBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using ::testing::HasSubstr;

namespace {

// Reads four bytes at position as a big-endian unsigned value, the byte order the headers patched
// here use.
uint32_t beU32(std::span<const uint8_t> bytes, std::size_t position) {
    return uint32_t(bytes[position]) << 24 | uint32_t(bytes[position + 1]) << 16 |
           uint32_t(bytes[position + 2]) << 8 | bytes[position + 3];
}

// Writes value big-endian at position; at() throws if the four bytes run past the vector.
void putBeU32(std::vector<uint8_t>& bytes, std::size_t position, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(position + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A serialized file, its texture data spread over several blocks, and a small sound node.
std::vector<PackedFile> bundleFiles(std::size_t resSize = 40000) {
    // The sound node is last, so damage to the final block reaches it first; resSize lets tests
    // shrink or grow the middle node.
    return {{"CAB-0123", smallSerializedFile("GAME text"), serializedFileNodeFlag},
            {"CAB-0123.resS", noiseBytes(resSize, 7), 0},
            {"CAB-0123.resource", bytesOf("FSB5 sound"), 0}};
}

// Checks a clean open: no problems, and every inner file in order with its name, flags and exact
// bytes.
void expectRoundTrip(const Container& container, const std::vector<PackedFile>& files) {
    EXPECT_TRUE(container.problems.empty()) << container.problems.front();
    ASSERT_EQ(container.files.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const InnerFile& file = container.files[i];
        EXPECT_EQ(file.name, files[i].name);
        EXPECT_EQ(file.flags, files[i].flags);
        EXPECT_TRUE(file.readable()) << file.problem;
        const auto bytes = container.bytes(file);
        EXPECT_TRUE(
            std::equal(bytes.begin(), bytes.end(), files[i].bytes.begin(), files[i].bytes.end()))
            << file.name;
    }
}

// Finds an inner file by name and throws if there is none, so a test fails instead of reading a
// missing entry.
const InnerFile& fileNamed(const Container& container, const std::string& name) {
    for (const InnerFile& file : container.files)
        if (file.name == name)
            return file;
    throw std::runtime_error("no inner file " + name);
}

// Joins every problem, one per line, so HasSubstr can search them all at once.
std::string allProblems(const Container& container) {
    std::string text;
    for (const std::string& problem : container.problems)
        text += problem + "\n";
    return text;
}

TEST(ContainerDetect, RecognisesEachSignatureAndNothingElse) {
    const std::vector<PackedFile> files = bundleFiles(100);
    const std::vector<uint8_t> webData = buildWebData(files);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ContainerKind kind;
        Compression wrapper;
    };
    // wrapper is the compression around the container itself. Gzip or brotli around something that
    // is not a container reports NotAContainer with no wrapper, and the UnityFS signature must be
    // followed by its zero byte.
    const Case cases[] = {
        {"UnityFS", buildUnityFs(files), ContainerKind::UnityFS, Compression::None},
        {"WebGL data", webData, ContainerKind::WebData, Compression::None},
        {"gzip WebGL data", containers::gzipStream(webData), ContainerKind::WebData,
         Compression::Gzip},
        {"brotli WebGL data", containers::brotliCompressedStream(webData), ContainerKind::WebData,
         Compression::Brotli},
        {"UnityWeb", buildWebPlayer(files), ContainerKind::UnityWeb, Compression::None},
        {"UnityRaw", buildWebPlayer(files, {.compressed = false}), ContainerKind::UnityRaw,
         Compression::None},
        {"serialized file", smallSerializedFile("x"), ContainerKind::NotAContainer,
         Compression::None},
        {"gzip of something else", containers::gzipStream(smallSerializedFile("x")),
         ContainerKind::NotAContainer, Compression::None},
        {"brotli of something else", containers::brotliCompressedStream(smallSerializedFile("x")),
         ContainerKind::NotAContainer, Compression::None},
        {"signature without its zero", bytesOf("UnityFSX"), ContainerKind::NotAContainer,
         Compression::None},
        {"noise", noiseBytes(5000, 3), ContainerKind::NotAContainer, Compression::None},
        {"empty", {}, ContainerKind::NotAContainer, Compression::None},
    };
    for (const Case& c : cases) {
        const ContainerSignature signature = detectContainer(c.bytes);
        EXPECT_EQ(signature.kind, c.kind) << c.what;
        EXPECT_EQ(signature.wrapper, c.wrapper) << c.what;
    }
    // A plain serialized file opens as no container, with no inner files.
    EXPECT_TRUE(openContainer(smallSerializedFile("x")).files.empty());
}

using FsCase = std::tuple<uint32_t, Compression, Compression, bool, bool>;
class UnityFsRoundTrip : public ::testing::TestWithParam<FsCase> {};

TEST_P(UnityFsRoundTrip, EveryNodeComesBackByteForByte) {
    // Covers 3 versions, 4 block compressions, 3 directory compressions, the directory at the
    // start or the end, and aligned data or not: 144 combinations.
    const auto [version, blocks, info, atEnd, aligned] = GetParam();
    const UnityFsOptions options{.version = version,
                                 .blocks = blocks,
                                 .blocksInfo = info,
                                 .blockSize = 16 * 1024,
                                 .infoAtEnd = atEnd,
                                 .alignedData = aligned,
                                 .engineVersion = "2021.3.5f1"};
    const std::vector<PackedFile> files = bundleFiles();
    const UnityFsLayout layout = assembleUnityFs(splitUnityFs(files, options));
    // From version 7 the header is padded to end on a 16-byte boundary; with aligned data the
    // first block also starts on one.
    if (version >= 7) {
        EXPECT_EQ(layout.headerEnd % 16, 0u);
    }
    if (aligned) {
        EXPECT_EQ(layout.blockPositions.front() % 16, 0u);
    }
    const Container container = openContainer(layout.bytes);
    EXPECT_EQ(container.kind, ContainerKind::UnityFS);
    EXPECT_EQ(container.compression, blocks);
    EXPECT_EQ(container.formatVersion, version);
    EXPECT_EQ(container.engineVersion, "2021.3.5f1");
    expectRoundTrip(container, files);
}

INSTANTIATE_TEST_SUITE_P(VersionsCompressionsAndPlacements, UnityFsRoundTrip,
                         ::testing::Combine(::testing::Values(6u, 7u, 8u),
                                            ::testing::Values(Compression::None, Compression::Lzma,
                                                              Compression::Lz4, Compression::Lz4HC),
                                            ::testing::Values(Compression::None, Compression::Lzma,
                                                              Compression::Lz4HC),
                                            ::testing::Bool(), ::testing::Bool()));

TEST(UnityFsReader, UnpacksOnTwoThreadsExactlyAsOnOne) {
    // 3 << 20 is 3 MiB of resS, enough LZ4 blocks to share between two threads. Both thread counts
    // must give identical files.
    const std::vector<PackedFile> files = bundleFiles(3u << 20);
    const std::vector<uint8_t> bundle = buildUnityFs(files, {.blocks = Compression::Lz4});
    for (int threads : {1, 2}) {
        const Container container = openContainer(bundle, {.threads = threads});
        expectRoundTrip(container, files);
    }
}

TEST(UnityFsReader, SkipsBlocksNoNodeNeeds) {
    UnityFsParts parts =
        splitUnityFs(bundleFiles(), {.blocks = Compression::Lz4, .blockSize = 16 * 1024});
    ASSERT_GE(parts.blocks.size(), 3u);
    // Filling the last block with 0xFF makes it undecodable. A clean open then proves no block is
    // unpacked unless a remaining node reaches into it.
    parts.blocks.back().packed.assign(parts.blocks.back().packed.size(), 0xFF);
    parts.nodes.pop_back(); // the sound node in the last block
    parts.nodes.back().size -= parts.blocks.back().unpackedSize - 10; // resS ends before it
    const Container container = openContainer(assembleUnityFs(parts).bytes);
    EXPECT_TRUE(container.problems.empty()) << allProblems(container);
    EXPECT_TRUE(container.files.back().readable());
}

TEST(UnityFsReader, RefusesLzhamWithAClearMessage) {
    UnityFsParts parts =
        splitUnityFs(bundleFiles(), {.blocks = Compression::None, .blockSize = 16 * 1024});
    // Only block 1 claims LZHAM. The serialized file stays readable, while the resS node that
    // needs block 1 does not.
    parts.blocks[1].flags = static_cast<uint16_t>(Compression::Lzham);
    const Container container = openContainer(assembleUnityFs(parts).bytes);
    EXPECT_THAT(allProblems(container), HasSubstr("LZHAM compression is not supported"));
    EXPECT_TRUE(fileNamed(container, "CAB-0123").readable());
    EXPECT_FALSE(fileNamed(container, "CAB-0123.resS").readable());

    // LZHAM on the directory leaves nothing to list, so the open throws instead of recording a
    // problem.
    parts.options.blocksInfo = Compression::Lzham;
    try {
        openContainer(assembleUnityFs(parts).bytes);
        FAIL() << "an LZHAM directory is refused";
    } catch (const UnsupportedFormatError& error) {
        EXPECT_THAT(error.what(), HasSubstr("LZHAM compression is not supported"));
    }
}

TEST(UnityFsReader, RefusesArchiveVersionsItDoesNotKnow) {
    // Versions 6 to 8 round-trip above; 5 and 9, just outside that range, are refused as
    // unsupported.
    for (uint32_t version : {5u, 9u}) {
        UnityFsParts parts = splitUnityFs(bundleFiles(100), {});
        parts.options.version = version;
        EXPECT_THROW(openContainer(assembleUnityFs(parts).bytes), UnsupportedFormatError)
            << version;
    }
}

// Damage that leaves no usable directory: the open fails with a message naming the field.
TEST(UnityFsReader, DirectoryDamageIsNamed) {
    using Damage = std::function<std::vector<uint8_t>(UnityFsParts)>;
    // inParts damages the parts before assembly, so the layout is built consistently around the
    // bad field.
    const auto inParts = [](std::function<void(UnityFsParts&)> change) -> Damage {
        return [change](UnityFsParts parts) {
            change(parts);
            return assembleUnityFs(parts).bytes;
        };
    };
    // inBytes patches the assembled bytes, for fields the parts can't carry out of range, using
    // the layout's recorded directory position.
    const auto inBytes =
        [](std::function<void(UnityFsLayout&, const UnityFsParts&)> change) -> Damage {
        return [change](UnityFsParts parts) {
            UnityFsLayout layout = assembleUnityFs(parts);
            change(layout, parts);
            return layout.bytes;
        };
    };
    const std::pair<Damage, const char*> cases[] = {
        {inParts([](UnityFsParts& p) { p.extraFlags = 0x1000; }), "unknown bits 0x1000"},
        {inParts([](UnityFsParts& p) { p.blocks[0].flags |= 0x100; }), "block 0 flags at position"},
        {inParts([](UnityFsParts& p) { p.blocks[0].flags = 9; }), "unknown compression kind 9"},
        {inParts([](UnityFsParts& p) { p.blocks[0].unpackedSize = 0xFFFFFFF0; }),
         "more than LZ4 can produce"},
        {inBytes([](UnityFsLayout& l, const UnityFsParts&) {
             // Overwrites the directory's block count with 0x7FFFFFFF, as the expected message
             // shows.
             putBeU32(l.bytes, l.infoPosition + 16, 0x7FFFFFFF);
         }),
         "block count 2147483647"},
        {inBytes([](UnityFsLayout& l, const UnityFsParts& p) {
             // Writes 50000000 into the node count that follows the block entries, as the expected
             // message shows.
             putBeU32(l.bytes, l.infoPosition + 20 + 10 * p.blocks.size(), 50000000);
         }),
         "node count 50000000"},
        {inBytes(
             [](UnityFsLayout& l, const UnityFsParts&) { l.bytes.resize(l.infoPosition + 20); }),
         "passes the end of the file"},
    };
    // The directory is stored uncompressed, so the byte patches land on its fields directly.
    const UnityFsParts parts =
        splitUnityFs(bundleFiles(), {.blocks = Compression::Lz4, .blocksInfo = Compression::None});
    // Every case must throw a DamagedFileError containing its message; returning normally adds a
    // failure.
    for (const auto& [damage, message] : cases) {
        try {
            openContainer(damage(parts));
            ADD_FAILURE() << "refused: " << message;
        } catch (const DamagedFileError& error) {
            EXPECT_THAT(error.what(), HasSubstr(message));
        }
    }
}

TEST(UnityFsReader, TruncatedLz4BundleKeepsTheNodesBeforeTheCut) {
    const UnityFsLayout layout = assembleUnityFs(
        splitUnityFs(bundleFiles(), {.blocks = Compression::Lz4HC, .blockSize = 8 * 1024}));
    std::vector<uint8_t> cut = layout.bytes;
    // Three bytes into the last block. The problems must name that block and its LZ4HC
    // compression, the position past the end, and the header's declared size against the cut size.
    cut.resize(layout.blockPositions.back() + 3);
    const Container container = openContainer(cut);
    const std::string problems = allProblems(container);
    const std::string lastBlock = "block " + std::to_string(layout.blockPositions.size() - 1);
    EXPECT_THAT(problems, HasSubstr(lastBlock + " (LZ4HC"));
    EXPECT_THAT(problems, HasSubstr("pass the end of the file (" + std::to_string(cut.size())));
    EXPECT_THAT(problems, HasSubstr("the header declares " + std::to_string(layout.bytes.size()) +
                                    " bytes, the file has only " + std::to_string(cut.size())));
    // The serialized file, in an earlier block, is still readable; the sound node in the last
    // block carries a problem naming that block.
    EXPECT_TRUE(fileNamed(container, "CAB-0123").readable());
    EXPECT_FALSE(fileNamed(container, "CAB-0123.resource").readable());
    EXPECT_THAT(fileNamed(container, "CAB-0123.resource").problem, HasSubstr(lastBlock));
}

TEST(UnityFsReader, TruncatedLzmaBlockStillYieldsTheFilesItsPrefixHolds) {
    const std::vector<PackedFile> files = bundleFiles(200000);
    // A 1 MiB block size keeps all three nodes in one LZMA block, as the next assertion requires.
    const UnityFsLayout layout =
        assembleUnityFs(splitUnityFs(files, {.blocks = Compression::Lzma, .blockSize = 1 << 20}));
    ASSERT_EQ(layout.blockPositions.size(), 1u);
    std::vector<uint8_t> cut = layout.bytes;
    // Dropping the last 5000 bytes leaves a prefix the decoder can still unpack. It is enough for
    // the serialized file at the start but not for the whole resS.
    cut.resize(cut.size() - 5000);
    const Container container = openContainer(cut);
    EXPECT_THAT(allProblems(container), HasSubstr("bytes recovered"));
    const InnerFile& serialized = fileNamed(container, "CAB-0123");
    ASSERT_TRUE(serialized.readable());
    const auto bytes = container.bytes(serialized);
    EXPECT_TRUE(
        std::equal(bytes.begin(), bytes.end(), files[0].bytes.begin(), files[0].bytes.end()));
    EXPECT_FALSE(fileNamed(container, "CAB-0123.resS").readable());
}

TEST(UnityFsReader, BlockUnpackingToAnotherSizeIsNamed) {
    for (Compression kind : {Compression::Lz4, Compression::Lzma, Compression::None}) {
        for (int delta : {-7, +7}) {
            UnityFsParts parts =
                splitUnityFs(bundleFiles(), {.blocks = kind, .blockSize = 16 * 1024});
            // Block 1 declares 7 bytes more or fewer than it unpacks to; the node changes below
            // follow it, so the block mismatch is the only fault.
            parts.blocks[1].unpackedSize += delta;
            parts.nodes[1].size += delta; // keep the nodes inside the declared data
            parts.nodes[2].offset += delta;
            const Container container = openContainer(assembleUnityFs(parts).bytes);
            const std::string problems = allProblems(container);
            EXPECT_THAT(problems, HasSubstr("block 1 (" + std::string(compressionName(kind))))
                << compressionName(kind) << delta;
            // Depending on the compression, the mismatch shows as a size differing from what was
            // declared or as corrupt data.
            EXPECT_THAT(problems, ::testing::AnyOf(HasSubstr("declared"), HasSubstr("corrupt")))
                << compressionName(kind) << delta;
            EXPECT_FALSE(fileNamed(container, "CAB-0123.resS").readable())
                << compressionName(kind) << delta << problems;
            EXPECT_TRUE(fileNamed(container, "CAB-0123").readable());
        }
    }
}

TEST(UnityFsReader, NodeOutsideTheDataIsReportedAndTheOthersStayReadable) {
    UnityFsParts parts = splitUnityFs(bundleFiles(), {});
    // 1 << 40 is printed as 1099511627776. UINT64_MAX as a size makes offset plus size wrap, and
    // that must still be caught as outside the data.
    parts.nodes[1].offset = 1ull << 40;
    parts.nodes[2].size = UINT64_MAX;
    const Container container = openContainer(assembleUnityFs(parts).bytes);
    EXPECT_THAT(allProblems(container),
                HasSubstr("node 1 (CAB-0123.resS) at offset 1099511627776"));
    EXPECT_THAT(allProblems(container), HasSubstr("lies outside the"));
    EXPECT_FALSE(container.files[1].readable());
    EXPECT_FALSE(container.files[2].readable());
    // An unreadable file yields empty bytes rather than a range outside the data.
    EXPECT_TRUE(container.bytes(container.files[1]).empty());
    EXPECT_TRUE(container.files[0].readable());
}

TEST(UnityFsReader, LzmaDictionarySizeIsNeverTrustedForMemoryAndTooSmallOneIsCorruption) {
    // Data with matches 20,000 bytes back: a 4 KiB dictionary cannot hold them.
    std::vector<uint8_t> repeated = noiseBytes(20000, 5);
    // Appending the noise to itself puts every byte of the second half 20000 bytes after its
    // match.
    repeated.insert(repeated.end(), repeated.begin(), repeated.end());
    const std::vector<PackedFile> files{{"CAB-big", repeated, 0}};
    const UnityFsLayout layout =
        assembleUnityFs(splitUnityFs(files, {.blocks = Compression::Lzma, .blockSize = 1 << 20}));
    // The LZMA block starts with its properties byte followed by a four-byte dictionary size, so
    // this points at the dictionary field.
    const std::size_t dictionary = layout.blockPositions[0] + 1;

    std::vector<uint8_t> huge = layout.bytes;
    putBeU32(huge, dictionary, 0xFFFFFFFF);
    // A dictionary of about 4 GiB under a 1 MiB unpacking limit still round-trips, so the declared
    // dictionary size does not drive allocation.
    expectRoundTrip(openContainer(huge, {.maxUnpackedBytes = 1 << 20}), files);

    std::vector<uint8_t> small = layout.bytes;
    putBeU32(small, dictionary, 0x00100000); // little-endian 4096
    // A dictionary too small for the matches must fail decoding as corrupt data and leave the file
    // unreadable.
    const Container container = openContainer(small);
    EXPECT_THAT(allProblems(container), HasSubstr("LZMA data is corrupt"));
    EXPECT_FALSE(container.files[0].readable());

    std::vector<uint8_t> badProperties = layout.bytes;
    // A properties byte the decoder must reject and report with its value.
    badProperties[layout.blockPositions[0]] = 225;
    EXPECT_THAT(allProblems(openContainer(badProperties)),
                HasSubstr("LZMA properties byte 225 is invalid"));
}

TEST(UnityFsReader, DeclaredDataBeyondTheLimitIsRefusedBeforeAllocating) {
    const std::vector<uint8_t> bundle = buildUnityFs(bundleFiles(), {.blocks = Compression::None});
    try {
        // The bundle unpacks to more than 1000 bytes, so its declared size alone must trigger the
        // refusal.
        openContainer(bundle, {.maxUnpackedBytes = 1000});
        FAIL() << "the limit holds";
    } catch (const DamagedFileError& error) {
        EXPECT_THAT(error.what(), HasSubstr("more than the limit of 1000"));
    }
}

TEST(WebDataReader, PlainGzipAndBrotliRoundTrip) {
    // The first entry is itself a UnityFS bundle, and entry names may contain folders. Each
    // wrapper must give back the same entries.
    const std::vector<PackedFile> files{
        {"data.unity3d", buildUnityFs(bundleFiles(3000)), 0},
        {"RuntimeInitializeOnLoads.json", bytesOf("{}"), 0},
        {"Resources/unity_builtin_extra", smallSerializedFile("e"), 0}};
    for (Compression wrapper : {Compression::None, Compression::Gzip, Compression::Brotli}) {
        const Container container = openContainer(buildWebData(files, wrapper));
        EXPECT_EQ(container.kind, ContainerKind::WebData);
        EXPECT_EQ(container.compression, wrapper);
        expectRoundTrip(container, files);
        // An entry's bytes are the nested bundle whole, so it detects as UnityFS again.
        EXPECT_EQ(detectContainer(container.bytes(container.files[0])).kind,
                  ContainerKind::UnityFS);
    }
}

TEST(WebDataReader, EntryOutsideTheFileAndCutStreamsAreNamed) {
    const std::vector<PackedFile> files{{"a.json", bytesOf("{1}"), 0},
                                        {"b.json", bytesOf("{2}"), 0}};
    std::vector<uint8_t> plain = buildWebData(files);
    // A size of 1000 runs past the file. That entry alone is reported and unreadable, while a.json
    // stays readable.
    putI32LE(plain, 20 + 12 + 6 + 4, 1000); // b.json's size
    const Container container = openContainer(plain);
    EXPECT_THAT(allProblems(container), HasSubstr("entry b.json at offset"));
    EXPECT_TRUE(container.files[0].readable());
    EXPECT_FALSE(container.files[1].readable());

    std::vector<uint8_t> gzip = buildWebData(files, Compression::Gzip);
    // A gzip or brotli stream cut short throws, rather than yielding the entries before the cut as
    // the cut LZMA bundle does.
    gzip.resize(gzip.size() - 12);
    EXPECT_THROW(openContainer(gzip), DamagedFileError);
    std::vector<uint8_t> brotli = buildWebData(files, Compression::Brotli);
    brotli.resize(brotli.size() - 3);
    EXPECT_THROW(openContainer(brotli), DamagedFileError);
}

TEST(WebPlayerReader, UnityWebAndUnityRawOfEachStreamVersionRoundTrip) {
    const std::vector<PackedFile> files{{"CAB-mainData", smallSerializedFile("main"), 0},
                                        {"sharedassets0.assets", smallSerializedFile("s"), 0},
                                        {"sharedassets0.resS", noiseBytes(3000, 9), 0}};
    // Five stream versions, packed or raw, with the size in the LZMA header or not: 20 builds that
    // must all report their version and round-trip.
    for (uint32_t version : {1u, 2u, 3u, 4u, 5u}) {
        for (bool compressed : {true, false}) {
            for (bool sizeKnown : {true, false}) {
                const Container container =
                    openContainer(buildWebPlayer(files, {.compressed = compressed,
                                                         .streamVersion = version,
                                                         .sizeInLzmaHeader = sizeKnown}));
                SCOPED_TRACE(std::to_string(version) + (compressed ? " UnityWeb" : " UnityRaw"));
                EXPECT_EQ(container.kind,
                          compressed ? ContainerKind::UnityWeb : ContainerKind::UnityRaw);
                EXPECT_EQ(container.formatVersion, version);
                EXPECT_EQ(container.engineVersion, "3.5.7f6");
                expectRoundTrip(container, files);
            }
        }
    }
}

// Stream version 6 web-player files carry the UnityFS layout after their own signature.
TEST(WebPlayerReader, StreamVersionSixIsReadAsUnityFs) {
    const std::vector<PackedFile> files = bundleFiles(3000);
    std::vector<uint8_t> bytes = buildUnityFs(files, {.version = 6});
    // "UnityWeb\0" is one byte longer than the 8-byte "UnityFS\0" it replaces, so the rest of the
    // bundle follows the new signature unchanged.
    const std::string_view signature{"UnityWeb\0", 9};
    bytes.erase(bytes.begin(), bytes.begin() + 8);
    bytes.insert(bytes.begin(), signature.begin(), signature.end());
    const Container container = openContainer(bytes);
    EXPECT_EQ(container.kind, ContainerKind::UnityWeb);
    // The container reports the web-player kind, with the compression of the bundle's blocks.
    EXPECT_EQ(container.compression, Compression::Lz4HC);
    expectRoundTrip(container, files);
}

TEST(WebPlayerReader, DamageIsNamed) {
    const std::vector<PackedFile> files{{"CAB-mainData", smallSerializedFile("main"), 0}};
    std::vector<uint8_t> cut = buildWebPlayer(files);
    // Cutting 20 bytes ends the LZMA stream early, which throws with a message naming the stream.
    cut.resize(cut.size() - 20);
    try {
        openContainer(cut);
        FAIL() << "a cut LZMA stream is refused";
    } catch (const DamagedFileError& error) {
        EXPECT_THAT(error.what(), HasSubstr("LZMA stream"));
    }

    std::vector<uint8_t> raw = buildWebPlayer(files, {.compressed = false});
    // Reads the header field this test treats as the start of the raw data, where the file count
    // and entries begin.
    const std::size_t dataStart = beU32(raw, 9 + 4 + 6 + 8 + 4);
    putBeU32(raw, dataStart + 4 + 13 + 4, 1 << 30); // the file's size
    // An oversized file entry is recorded as a problem for that file only, while an absurd file
    // count below makes the whole open throw.
    const Container container = openContainer(raw);
    EXPECT_THAT(allProblems(container), HasSubstr("file CAB-mainData at offset"));
    EXPECT_FALSE(container.files[0].readable());

    std::vector<uint8_t> absurd = buildWebPlayer(files, {.compressed = false});
    putBeU32(absurd, dataStart, 0x7FFFFFFF); // file count
    EXPECT_THROW(openContainer(absurd), DamagedFileError);
}

// One real bundle file, with the compression, versions and serialized format its open must report.
struct RealBundle {
    const char* file;
    Compression compression;
    uint32_t archiveVersion;
    const char* engineVersion;
    uint32_t serializedFormat;
};

class RealBundleTest : public ::testing::TestWithParam<RealBundle> {};

// Each serialized node holds a whole serialized file: its header's size field is the node size.
TEST_P(RealBundleTest, ListsNodesWhoseSerializedFilesAreWhole) {
    const RealBundle& c = GetParam();
    RealFileSystem disk;
    // TARNWICK_REALFILES names the folder holding the real sample files.
    const std::vector<uint8_t> bytes =
        disk.readFile(std::string(TARNWICK_REALFILES) + "/modern/bundles/" + c.file);
    const Container container = openContainer(bytes);
    EXPECT_TRUE(container.problems.empty()) << allProblems(container);
    EXPECT_EQ(container.kind, ContainerKind::UnityFS);
    EXPECT_EQ(container.compression, c.compression);
    EXPECT_EQ(container.formatVersion, c.archiveVersion);
    EXPECT_EQ(container.engineVersion, c.engineVersion);
    ASSERT_EQ(container.files.size(), 2u);
    const InnerFile& serialized = container.files[0];
    const InnerFile& resS = container.files[1];
    EXPECT_EQ(serialized.flags, serializedFileNodeFlag);
    EXPECT_EQ(resS.name, serialized.name + ".resS");
    // The resS node follows the serialized file directly and ends where the unpacked data ends.
    EXPECT_EQ(resS.offset, serialized.offset + serialized.size);
    EXPECT_EQ(resS.offset + resS.size, container.unpackedSize());
    const auto header = container.bytes(serialized);
    ASSERT_GE(header.size(), 20u);
    // The serialized header is read big-endian: the format at byte 8 and the file size at byte 4,
    // which must equal the node size.
    EXPECT_EQ(beU32(header, 8), c.serializedFormat);
    EXPECT_EQ(beU32(header, 4), serialized.size);
    EXPECT_EQ(header[16], 0) << "little-endian metadata";
}

INSTANTIATE_TEST_SUITE_P(RealBundles, RealBundleTest,
                         ::testing::Values(RealBundle{"unity2018.4_lzma_skin", Compression::Lzma, 6,
                                                      "2018.4.16f1", 17},
                                           RealBundle{"unity2019.4_lz4hc_sprites.bundle",
                                                      Compression::Lz4HC, 7, "2019.4.22f1", 21}));

} // namespace
