#include "ChildProcess.h"
#include "ExportTestSupport.h"
#include "fixtures/BundleBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using namespace tarnwick::testing;
using ::testing::HasSubstr;

namespace {

constexpr long mebibyte = 1024;      // in the KiB that peak memory is counted in
constexpr long limitedPeak = 400;    // MiB: every bomb under a 256M limit
constexpr long impossiblePeak = 100; // MiB: a size the bytes cannot produce, whatever the limit

std::filesystem::path finding(const std::string& name) {
    return std::filesystem::path(TARNWICK_REALFILES).parent_path() / "findings" / name;
}

void appendLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A gzip-wrapped WebGL data file of one inner file of 1 GiB of zeros, about 1 MB on disk,
// compressed piece by piece so the test never holds the zeros.
std::vector<uint8_t> gzipWebDataOfZeros() {
    constexpr uint32_t zeros = 1u << 30;
    const std::string name = "zeros.bin";
    std::vector<uint8_t> header(16);
    std::memcpy(header.data(), "UnityWebData1.0", 16);
    const auto headerEnd = static_cast<uint32_t>(header.size() + 4 + 12 + name.size());
    appendLe32(header, headerEnd);
    appendLe32(header, headerEnd);
    appendLe32(header, zeros);
    appendLe32(header, static_cast<uint32_t>(name.size()));
    header.insert(header.end(), name.begin(), name.end());

    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> packed, chunk(1 << 16);
    const std::vector<uint8_t> zeroPiece(1 << 20);
    const auto feed = [&](const std::vector<uint8_t>& piece, int flush) {
        stream.next_in = const_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        do {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            deflate(&stream, flush);
            packed.insert(packed.end(), chunk.data(),
                          chunk.data() + chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
    };
    feed(header, Z_NO_FLUSH);
    for (uint32_t done = 0; done < zeros; done += zeroPiece.size())
        feed(zeroPiece, done + zeroPiece.size() < zeros ? Z_NO_FLUSH : Z_FINISH);
    deflateEnd(&stream);
    return packed;
}

void putBeU32(std::vector<uint8_t>& bytes, std::size_t position, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(position + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// An LZMA bundle of 300 KB of noise whose block claims 3.75 GiB.
std::vector<uint8_t> lzmaBundleClaimingGigabytes() {
    const std::vector<PackedFile> files{
        {"CAB-0123", smallSerializedFile("GAME text"), serializedFileNodeFlag},
        {"CAB-0123.resS", noiseBytes(300000, 7), 0}};
    UnityFsLayout layout = assembleUnityFs(splitUnityFs(
        files,
        {.blocks = Compression::Lzma, .blocksInfo = Compression::None, .blockSize = 1 << 20}));
    putBeU32(layout.bytes, layout.infoPosition + 20, 0xF0000000);
    return layout.bytes;
}

class HostileInputCli : public ::testing::Test {
  protected:
    MeasuredRun list(const std::filesystem::path& file, const std::string& limit) {
        return runCliMeasured({"list", "--unpack-limit", limit, file.string()}, {},
                              scratch_.path());
    }
    std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = scratch_ / name;
        writeAll(path, bytes);
        return path;
    }
    TempFolder scratch_;
};

} // namespace

// Under a 256M limit every bomb stops at the limit, with a message that says how to raise it,
// within 400 MB of memory.
TEST_F(HostileInputCli, BombsStopAtTheLimitWithinBoundedMemory) {
    const std::filesystem::path bombs[] = {
        finding("bomb-stored-4g.bundle"),
        finding("bomb-many-blocks.bundle"),
        finding("bomb-lzma-4g.bundle"),
        finding("bomb-brotli-4g.unityweb"),
        write("zeros.data.gz", gzipWebDataOfZeros()),
    };
    for (const std::filesystem::path& bomb : bombs) {
        const MeasuredRun run = list(bomb, "256M");
        EXPECT_EQ(run.status, 1) << bomb << run.err;
        EXPECT_THAT(run.err, HasSubstr("more than the limit of 268435456 bytes (256M)")) << bomb;
        EXPECT_THAT(run.err, HasSubstr("raise it with --unpack-limit SIZE")) << bomb;
        EXPECT_LT(run.peakKiB, limitedPeak * mebibyte) << bomb;
    }
}

// Sizes that the bytes cannot produce cost no memory even when the limit allows them: the
// damage is reported and the open ends within 100 MB.
TEST_F(HostileInputCli, SizesTheBytesCannotProduceCostNoMemoryWhateverTheLimit) {
    const std::filesystem::path lies[] = {
        finding("bomb-stored-4g.bundle"),
        finding("bomb-many-blocks.bundle"),
        write("claims.bundle", lzmaBundleClaimingGigabytes()),
    };
    for (const std::filesystem::path& lie : lies) {
        const MeasuredRun run = runCliMeasured({"list", lie.string()},
                                               {{"TARNWICK_UNPACK_LIMIT", "1T"}}, scratch_.path());
        EXPECT_EQ(run.status, 1) << lie << run.err;
        EXPECT_THAT(run.err, HasSubstr("bytes declared")) << lie;
        EXPECT_LT(run.peakKiB, impossiblePeak * mebibyte) << lie;
    }
}

TEST_F(HostileInputCli, UnreadableLimitsAreUsageErrors) {
    const std::filesystem::path file = write("plain.assets", smallSerializedFile("text"));
    const MeasuredRun option =
        runCliMeasured({"info", "--unpack-limit=lots", file.string()}, {}, scratch_.path());
    EXPECT_EQ(option.status, 2);
    EXPECT_THAT(option.err,
                HasSubstr("--unpack-limit takes a size such as 256M or 8G, not 'lots'"));
    const MeasuredRun variable =
        runCliMeasured({"info", file.string()}, {{"TARNWICK_UNPACK_LIMIT", "8X"}}, scratch_.path());
    EXPECT_EQ(variable.status, 2);
    EXPECT_THAT(variable.err, HasSubstr("TARNWICK_UNPACK_LIMIT='8X' is not a size"));
    const MeasuredRun given = runCliMeasured({"info", file.string(), "--unpack-limit=1M"},
                                             {{"TARNWICK_UNPACK_LIMIT", "8X"}}, scratch_.path());
    EXPECT_EQ(given.status, 0) << given.err;
}

// A named pipe given as a file, or as the manifest, is refused before it is opened: nothing
// waits for a writer that never comes.
TEST_F(HostileInputCli, NamedPipesAreRefusedInsteadOfWaitedOn) {
    const std::filesystem::path pipe = scratch_ / "pipe.assets";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path file = write("plain.assets", smallSerializedFile("text"));
    const std::vector<std::string> commands[] = {
        {"info", pipe.string()},
        {"list", pipe.string()},
        {"import", file.string(), "--manifest", pipe.string(), "--save",
         (scratch_ / "out.assets").string()},
    };
    for (const std::vector<std::string>& args : commands) {
        const MeasuredRun run = runCliMeasured(args, {}, scratch_.path(), 20);
        EXPECT_FALSE(run.timedOut) << args[0];
        EXPECT_EQ(run.status, 1) << args[0] << run.err;
        EXPECT_THAT(run.err, HasSubstr(pipe.string() + "\": it is a named pipe (FIFO), not a "
                                                       "regular file"))
            << args[0];
    }
}
