// The save of a bundle of about 100 MB (inner files joined, cut into 128 KiB blocks, each
// compressed with LZ4HC, directory written, file saved through a temporary file) beside
// compressing the same data alone with LZ4HC, block by block on one thread. The inner files mix
// a 300,000-object serialized file of 36 MiB (compresses well), texture-like data (partly) and
// sound-like noise (not at all).
#include "SyntheticAssets.h"

#include "assets/FileSystem.h"
#include "assets/containers/ContainerReader.h"
#include "assets/containers/ContainerWriter.h"
#include "fixtures/BundleBuilder.h"
#include "import/ListedContainerSave.h"
#include "import/Save.h"

#include <benchmark/benchmark.h>

#include <lz4.h>
#include <lz4hc.h>

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace {

using namespace tarnwick;
using namespace tarnwick::fixtures;

constexpr std::size_t blockSize = 128 * 1024;

// Runs of 32 bytes taken from a 48 KiB pool, each followed by 16 fresh bytes: LZ4 finds the runs
// within its window, not the rest.
std::vector<uint8_t> partlyCompressible(std::size_t count) {
    const std::vector<uint8_t> pool = noiseBytes(48 * 1024, 31);
    const std::vector<uint8_t> fresh = noiseBytes(count / 3 + 16, 32);
    std::vector<uint8_t> out;
    out.reserve(count + 48);
    uint32_t state = 12345;
    for (std::size_t f = 0; out.size() < count; f += 16) {
        state = state * 1103515245u + 12345u;
        const std::size_t start = (state >> 8) % (pool.size() - 32);
        out.insert(out.end(), pool.begin() + start, pool.begin() + start + 32);
        out.insert(out.end(), fresh.begin() + f, fresh.begin() + f + 16);
    }
    out.resize(count);
    return out;
}

struct BenchBundle {
    std::vector<uint8_t> bytes;
    Container opened;
    std::vector<uint8_t> data; // the inner files end to end
};

const BenchBundle& largeBundle() {
    static const BenchBundle bundle = [] {
        const std::vector<PackedFile> files{
            {"CAB-bench", bench::syntheticAssetsFile(300000), serializedFileNodeFlag},
            {"CAB-bench.resS", partlyCompressible(40u << 20), 0},
            {"CAB-bench.resource", noiseBytes(30u << 20, 17), 0}};
        BenchBundle made;
        made.bytes = buildUnityFs(files, {.version = 7, .blockSize = blockSize});
        made.opened = openContainer(made.bytes);
        if (!made.opened.problems.empty())
            throw std::runtime_error(made.opened.problems.front());
        for (const PackedFile& file : files)
            made.data.insert(made.data.end(), file.bytes.begin(), file.bytes.end());
        return made;
    }();
    return bundle;
}

void BM_BundleSaveLz4hc(benchmark::State& state) {
    const BenchBundle& bundle = largeBundle();
    RealFileSystem disk;
    const std::filesystem::path target =
        std::filesystem::temp_directory_path() /
        ("tarnwick-bench-" + std::to_string(::getpid()) + ".bundle");
    const ContainerWriteOptions options{.blocks = Compression::Lz4HC,
                                        .threads = static_cast<int>(state.range(0))};
    for (auto _ : state) {
        saveAssetsImage(disk, target,
                        rebuildContainer(bundle.bytes, containerEntries(bundle.opened), options));
    }
    std::filesystem::remove(target);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bundle.data.size()));
}
BENCHMARK(BM_BundleSaveLz4hc)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The save the window and the command line run on an opened bundle: its directory read again, the
// inner files taken from the opened image, recompressed with LZ4HC on two threads and saved.
void BM_ListedBundleSave(benchmark::State& state) {
    std::vector<uint8_t> image = largeBundle().bytes;
    const ListedImage listing = openListing(image);
    RealFileSystem disk;
    const std::filesystem::path target =
        std::filesystem::temp_directory_path() /
        ("tarnwick-bench-listed-" + std::to_string(::getpid()) + ".bundle");
    for (auto _ : state) {
        saveListedContainer(disk, target, image, listing);
    }
    std::filesystem::remove(target);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ListedBundleSave)->Unit(benchmark::kMillisecond);

void BM_Lz4hcCompressAlone(benchmark::State& state) {
    const std::vector<uint8_t>& data = largeBundle().data;
    const int bound = LZ4_compressBound(static_cast<int>(blockSize));
    for (auto _ : state) {
        std::vector<std::vector<char>> blocks;
        for (std::size_t start = 0; start < data.size(); start += blockSize) {
            const int size = static_cast<int>(std::min(blockSize, data.size() - start));
            std::vector<char> out(static_cast<std::size_t>(bound));
            const int packed = LZ4_compress_HC(reinterpret_cast<const char*>(data.data() + start),
                                               out.data(), size, bound, LZ4HC_CLEVEL_DEFAULT);
            out.resize(static_cast<std::size_t>(packed));
            blocks.push_back(std::move(out));
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Lz4hcCompressAlone)->Unit(benchmark::kMillisecond);

} // namespace
