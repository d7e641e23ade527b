/*
 * Tests how container unpacking is kept within bounds. Block sizes declared in a bundle are
 * limited by what the bytes can actually produce, so a false size cannot force a large allocation.
 * A single unpack limit is shared across nested containers and reports, when exceeded, how to
 * raise it. The limit itself is read from text with binary units, or from an environment variable
 * with a default. The helpers build a real bundle and then overwrite one block-table entry in
 * place, so each test can feed a size that does not match the data.
 */
#include "assets/AssetsErrors.h"
#include "assets/ContainerListing.h"
#include "assets/containers/ContainerReader.h"
#include "assets/containers/UnpackLimit.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/BundleBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using ::testing::HasSubstr;

namespace {

// The limit used here is 1 TiB, high enough that only the bounds taken from the bytes themselves
// can stop an oversized allocation.
constexpr uint64_t noLimit = uint64_t{1} << 40;

// Writes the value most significant byte first; at() throws if the four bytes would go past the
// end of the buffer.
void putBeU32(std::vector<uint8_t>& bytes, std::size_t position, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(position + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The three files are a serialized file, a noise resource whose size the caller chooses, and a
// short sound resource.
std::vector<PackedFile> bundleFiles(std::size_t resSize) {
    return {{"CAB-0123", smallSerializedFile("GAME text"), serializedFileNodeFlag},
            {"CAB-0123.resS", noiseBytes(resSize, 7), 0},
            {"CAB-0123.resource", bytesOf("FSB5 sound"), 0}};
}

// A bundle with an uncompressed block table, whose block `block` then declares other sizes.
std::vector<uint8_t> bundleDeclaring(Compression kind, std::size_t blockSize, std::size_t resSize,
                                     bool lastBlock, std::optional<uint32_t> packed,
                                     uint32_t unpacked) {
    // The block table is left uncompressed so that its entries can be overwritten directly in the
    // assembled bytes.
    UnityFsLayout layout = assembleUnityFs(
        splitUnityFs(bundleFiles(resSize),
                     {.blocks = kind, .blocksInfo = Compression::None, .blockSize = blockSize}));
    const std::size_t block = lastBlock ? layout.blockPositions.size() - 1 : 0;
    // Twenty bytes precede the first table entry and each entry takes 10 bytes, so block 2 would
    // start at infoPosition + 40; the unpacked size comes first and the packed size follows.
    const std::size_t entry = layout.infoPosition + 20 + 10 * block;
    putBeU32(layout.bytes, entry, unpacked);
    // When no packed size is given, the real packed size is kept, so only the unpacked size is
    // false.
    if (packed)
        putBeU32(layout.bytes, entry + 4, *packed);
    return layout.bytes;
}

// Joins every recorded problem with a newline so that one substring search covers all of them.
std::string allProblems(const Container& container) {
    std::string text;
    for (const std::string& problem : container.problems)
        text += problem + "\n";
    return text;
}

} // namespace

// Sizes a bundle declares that its bytes cannot produce are never allocated, however high the
// limit: the data held stops where the file's bytes run out, and the files before stay readable.
TEST(UnpackBounds, DeclaredSizesTheBytesCannotProduceAreNotAllocated) {
    struct Case {
        const char* lie;
        std::vector<uint8_t> bundle;
        // The unpacked total may be at most this ratio times the bundle's byte count: 1 for stored
        // blocks and the highest expansion the test allows for each codec.
        std::size_t mostPerByte; // the codec's largest ratio
        const char* problem;
    };
    const Case cases[] = {
        {"a stored block claiming 4 GiB",
         bundleDeclaring(Compression::None, 16 * 1024, 40000, true, std::nullopt, 0xFFFFFFFF), 1,
         "uncompressed block holds only"},
        {"an LZ4 block whose 16 MiB of packed bytes lie past the end of the file",
         bundleDeclaring(Compression::Lz4, 16 * 1024, 40000, true, 0x01000000, 0xFF000000), 256,
         "packed bytes pass the end of the file"},
        {"an LZMA block claiming 3.75 GiB of a stream that holds 300 KB",
         bundleDeclaring(Compression::Lzma, 1 << 20, 300000, false, std::nullopt, 0xF0000000), 2,
         "LZMA block unpacks to only"},
    };
    for (const Case& c : cases) {
        const Container container = openContainer(c.bundle, {.maxUnpackedBytes = noLimit});
        // The cap depends only on the bundle's size, so a block claiming gigabytes can add no more
        // than its bytes could produce.
        EXPECT_LE(container.unpackedSize(), c.mostPerByte * c.bundle.size()) << c.lie;
        EXPECT_THAT(allProblems(container), HasSubstr(c.problem)) << c.lie;
        // The damage affects only the block that lies, so the first file, which comes before it,
        // must still be readable.
        ASSERT_FALSE(container.files.empty()) << c.lie;
        EXPECT_TRUE(container.files.front().readable()) << c.lie << allProblems(container);
    }
}

// An expansion beyond the limit stops with a message naming what was unpacked, the limit and how
// to raise it, for every kind of container.
TEST(UnpackBounds, ExpansionBeyondTheLimitNamesTheLimitAndHowToRaiseIt) {
    const std::vector<PackedFile> files = bundleFiles(100000);
    struct Case {
        const char* kind;
        std::vector<uint8_t> file;
        const char* what;
    };
    const Case cases[] = {
        {"bundle", buildUnityFs(files, {.blocks = Compression::Lzma}), "block 0 (LZMA"},
        {"gzip WebGL data", buildWebData(files, Compression::Gzip), "gzip stream of"},
        {"brotli WebGL data", buildWebData(files, Compression::Brotli), "brotli stream of"},
        {"web player", buildWebPlayer(files), "LZMA stream of"},
    };
    for (const Case& c : cases) {
        try {
            // A limit of 50 × 1024 bytes is smaller than the 100000-byte resource, so every kind
            // of container must exceed it while unpacking.
            openContainer(c.file, {.maxUnpackedBytes = 50 * 1024});
            ADD_FAILURE() << c.kind << " unpacks beyond the limit";
        } catch (const DamagedFileError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.what)) << c.kind;
            // The message gives the limit in bytes and also in binary units, here 51200 bytes as
            // 50K.
            EXPECT_THAT(error.what(), HasSubstr("more than the limit of 51200 bytes (50K)"))
                << c.kind;
            EXPECT_THAT(error.what(), HasSubstr("--unpack-limit SIZE or the TARNWICK_UNPACK_LIMIT"))
                << c.kind;
        }
    }
}

// Containers inside a container share the one limit: a WebGL build whose data file fits it but
// whose nested bundle brings the total over it keeps the bundle as data, with the reason.
TEST(UnpackBounds, NestedContainersShareTheLimit) {
    // The bundle's own files come to more than 100000 bytes, which the nested limit case relies
    // on.
    const std::vector<uint8_t> bundle = buildUnityFs(bundleFiles(100000));
    const std::vector<uint8_t> web = buildWebData(
        {{"data.unity3d", bundle, 0}, {"Resources/extra", bytesOf("x"), 0}}, Compression::Gzip);
    // Each call receives a fresh copy of the web data, so the second listing does not start from
    // bytes left by the first.
    std::vector<uint8_t> image = web;
    const ListedImage within = openListing(image, 1 << 20);
    EXPECT_EQ(within.parts.size(), 1u);
    image = web;
    // A limit of the bundle's size plus 50000 lets the outer gzip stream unpack, but the bundle's
    // blocks then push the shared total over it.
    const ListedImage beyond = openListing(image, bundle.size() + 50000);
    EXPECT_TRUE(beyond.parts.empty());
    ASSERT_FALSE(beyond.problems.empty());
    // The bundle is kept as data rather than listed, and the problem is prefixed with its inner
    // path and the failing block.
    EXPECT_THAT(beyond.problems.front(), HasSubstr("data.unity3d: block 0"));
    EXPECT_THAT(beyond.problems.front(), HasSubstr("more than the limit of"));
}

TEST(UnpackLimit, SizesAreReadWithBinaryUnits) {
    // Suffixes are powers of 1024, and a trailing iB or B is accepted; zero, a bare unit, a sign,
    // a fraction, an unknown suffix, an inner space and overflow are all rejected, for example
    // 99999999 × 2^40, which is about 1.1 × 10^20 and so exceeds 2^64.
    const std::pair<const char*, std::optional<uint64_t>> cases[] = {
        {"1048576", 1048576},
        {"4k", 4096},
        {"256M", uint64_t{256} << 20},
        {"8G", uint64_t{8} << 30},
        {"2GiB", uint64_t{2} << 30},
        {"3TB", uint64_t{3} << 40},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"M", std::nullopt},
        {"-1", std::nullopt},
        {"1.5G", std::nullopt},
        {"12X", std::nullopt},
        {"8 G", std::nullopt},
        {"99999999T", std::nullopt},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(parseByteSize(text), size) << text;
    // A value is shown with a suffix only when it is an exact multiple; 1000 is not a multiple of
    // 1024, so it stays as plain digits.
    EXPECT_EQ(byteSizeText(uint64_t{256} << 20), "256M");
    EXPECT_EQ(byteSizeText(1000), "1000");
}

TEST(UnpackLimit, EnvironmentVariableSetsTheLimit) {
    const std::string name(unpackLimitVariable);
    ::setenv(name.c_str(), "8G", 1);
    EXPECT_EQ(unpackLimitFromEnvironment(), uint64_t{8} << 30);
    ::setenv(name.c_str(), "lots", 1);
    try {
        unpackLimitFromEnvironment();
        ADD_FAILURE() << "an unreadable size is refused";
    } catch (const CellTextError& error) {
        // An unreadable value throws, and the message quotes the variable and the text it was set
        // to.
        EXPECT_THAT(error.what(), HasSubstr("TARNWICK_UNPACK_LIMIT='lots'"));
    }
    ::unsetenv(name.c_str());
    // Once the variable is unset, the default applies, and that default must be positive.
    EXPECT_EQ(unpackLimitFromEnvironment(), defaultUnpackLimit());
    EXPECT_GT(defaultUnpackLimit(), 0u);
}
