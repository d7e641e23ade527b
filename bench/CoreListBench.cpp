// The core pass of an open: locate the table, decode, classify and build the cell texts of every
// entry, kept in one buffer as an open keeps them; beside a plain memcpy of the same bytes.
#include "SyntheticAssets.h"

#include "assets/ContainerListing.h"
#include "assets/ForEachObjectRow.h"
#include "assets/RowArena.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const std::vector<uint8_t>& fileOf200kObjects() {
    static const std::vector<uint8_t> file = tarnwick::bench::syntheticAssetsFile(200000);
    return file;
}

void BM_CoreListPass(benchmark::State& state) {
    std::vector<uint8_t> image = fileOf200kObjects();
    for (auto _ : state) {
        const tarnwick::ListedImage listing = tarnwick::openListing(image);
        tarnwick::RowArena rows;
        rows.reserve(static_cast<std::size_t>(listing.rowCount), 96);
        tarnwick::forEachObjectRow(
            image, listing, "sharedassets0",
            [&](int32_t, const tarnwick::ObjectRow& row) { rows.append(row.cells); });
        benchmark::DoNotOptimize(rows.text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_CoreListPass)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheSameFile(benchmark::State& state) {
    const std::vector<uint8_t>& image = fileOf200kObjects();
    std::vector<uint8_t> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_MemcpyOfTheSameFile)->Unit(benchmark::kMillisecond);

} // namespace
