// The open of a bundle (directory, block table, every block unpacked into one buffer) and the
// whole open with its rows (the image laid out, the inner file located, every row built and kept)
// beside decompressing the same blocks alone into a fresh buffer: many LZ4HC blocks of 128 KiB,
// and one LZMA block as BuildAssetBundleOptions.None writes it. The bundle holds a 200,000-object
// file.
#include "SyntheticAssets.h"
#include "SyntheticBundle.h"

#include "assets/ContainerListing.h"
#include "assets/ForEachObjectRow.h"
#include "assets/RowArena.h"
#include "assets/containers/ContainerReader.h"
#include "fixtures/BundleBuilder.h"

#include <benchmark/benchmark.h>

#include <lz4.h>
#include <lzma.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace tarnwick;
using namespace tarnwick::fixtures;

struct BenchBundle {
    std::vector<uint8_t> bytes;
    UnityFsParts parts;
};

BenchBundle makeBundle(Compression kind, int objects) {
    BenchBundle bundle;
    bundle.parts = bench::syntheticBundleParts(kind, objects);
    bundle.bytes = assembleUnityFs(bundle.parts).bytes;
    return bundle;
}

const BenchBundle& lz4hcBundle() {
    static const BenchBundle bundle = makeBundle(Compression::Lz4HC, 200000);
    return bundle;
}

const BenchBundle& lzmaBundle() {
    static const BenchBundle bundle = makeBundle(Compression::Lzma, 200000);
    return bundle;
}

uint64_t unpackedSize(const UnityFsParts& parts) {
    uint64_t total = 0;
    for (const UnityFsBlockPart& block : parts.blocks)
        total += block.unpackedSize;
    return total;
}

void openBundle(benchmark::State& state, const BenchBundle& bundle, int threads) {
    for (auto _ : state) {
        const Container container = openContainer(bundle.bytes, {.threads = threads});
        if (!container.problems.empty())
            throw std::runtime_error(container.problems.front());
        benchmark::DoNotOptimize(container.files.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * unpackedSize(bundle.parts)));
}

// The open as the window and the command line make it: the file handed over, unpacked into the
// image, every row built and kept.
void listBundle(benchmark::State& state, const BenchBundle& bundle) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> image = bundle.bytes; // the read of the file
        state.ResumeTiming();
        const ListedImage listing = openListing(image);
        if (!listingProblems(listing).empty() || listing.rowCount == 0)
            throw std::runtime_error("the bench bundle does not list cleanly");
        RowArena rows;
        rows.reserve(static_cast<std::size_t>(listing.rowCount), 128);
        forEachObjectRow(image, listing, "bench",
                         [&](int32_t, const ObjectRow& row) { rows.append(row.cells); });
        benchmark::DoNotOptimize(rows.text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * unpackedSize(bundle.parts)));
}

void BM_BundleListLz4hc(benchmark::State& state) {
    listBundle(state, lz4hcBundle());
}
BENCHMARK(BM_BundleListLz4hc)->Unit(benchmark::kMillisecond);

void BM_BundleListLzma(benchmark::State& state) {
    listBundle(state, lzmaBundle());
}
BENCHMARK(BM_BundleListLzma)->Unit(benchmark::kMillisecond);

void BM_BundleOpenLz4hc(benchmark::State& state) {
    openBundle(state, lz4hcBundle(), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BundleOpenLz4hc)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Lz4hcBlocksAlone(benchmark::State& state) {
    const UnityFsParts& parts = lz4hcBundle().parts;
    const uint64_t total = unpackedSize(parts);
    for (auto _ : state) {
        auto out = std::make_unique_for_overwrite<uint8_t[]>(total);
        uint8_t* cursor = out.get();
        for (const UnityFsBlockPart& block : parts.blocks) {
            LZ4_decompress_safe(reinterpret_cast<const char*>(block.packed.data()),
                                reinterpret_cast<char*>(cursor), int(block.packed.size()),
                                int(block.unpackedSize));
            cursor += block.unpackedSize;
        }
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_Lz4hcBlocksAlone)->Unit(benchmark::kMillisecond);

void BM_BundleOpenLzma(benchmark::State& state) {
    openBundle(state, lzmaBundle(), 2);
}
BENCHMARK(BM_BundleOpenLzma)->Unit(benchmark::kMillisecond);

// The raw LZMA1 stream of the one block, decoded by liblzma into a fresh buffer.
void BM_LzmaBlockAlone(benchmark::State& state) {
    const UnityFsBlockPart& block = lzmaBundle().parts.blocks.front();
    const uint8_t* props = block.packed.data();
    lzma_options_lzma options{};
    options.lc = props[0] % 9;
    options.lp = props[0] / 9 % 5;
    options.pb = props[0] / 45;
    options.dict_size = uint32_t(props[1]) | uint32_t(props[2]) << 8 | uint32_t(props[3]) << 16 |
                        uint32_t(props[4]) << 24;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    for (auto _ : state) {
        auto out = std::make_unique_for_overwrite<uint8_t[]>(block.unpackedSize);
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
            throw std::runtime_error("LZMA decoder setup failed");
        stream.next_in = props + 5;
        stream.avail_in = block.packed.size() - 5;
        stream.next_out = out.get();
        stream.avail_out = block.unpackedSize;
        const lzma_ret status = lzma_code(&stream, LZMA_RUN);
        lzma_end(&stream);
        if (status != LZMA_OK && status != LZMA_STREAM_END)
            throw std::runtime_error("LZMA block does not decode");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.unpackedSize));
}
BENCHMARK(BM_LzmaBlockAlone)->Unit(benchmark::kMillisecond);

} // namespace
