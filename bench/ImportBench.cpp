// The two imports on large inputs: the DDS copy of a 2048 × 2048 texture per pixel order, beside
// a plain memcpy of the same bytes, and the original-format rebuild of a text in a large file.
#include "SyntheticAssets.h"

#include "assets/ObjectRow.h"
#include "fixtures/AssetsBuilder.h"
#include "import/DdsImport.h"
#include "import/RawImport.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace tarnwick;

constexpr std::size_t pixelBytes = 2048 * 2048 * 4;

struct TextureFiles {
    std::vector<uint8_t> image;
    std::vector<uint8_t> tex;
    std::vector<uint8_t> dds;
};

TextureFiles textureFiles(int32_t format) {
    TextureFiles files;
    files.tex =
        fixtures::textureData({2048, 2048, format, 0, std::vector<uint8_t>(pixelBytes, 7), 56});
    files.dds.assign(128 + pixelBytes, 9);
    files.image.assign(files.tex.size() + 64, 0);
    std::memcpy(files.image.data() + 64, files.tex.data(), files.tex.size());
    return files;
}

// Format codes: 5 ARGB32 (reversed), 4 RGBA32 (red and blue exchanged), 3 RGB24 (3-byte groups),
// 12 DXT5 (copied unchanged).
void BM_DdsImport(benchmark::State& state) {
    TextureFiles files = textureFiles(static_cast<int32_t>(state.range(0)));
    const TextureWindow window{64, static_cast<int32_t>(files.tex.size())};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImportFromDDS(files.image, files.tex, files.dds, window, {}, 56));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixelBytes));
}
BENCHMARK(BM_DdsImport)->Arg(5)->Arg(4)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheSamePixels(benchmark::State& state) {
    TextureFiles files = textureFiles(12);
    for (auto _ : state) {
        std::memcpy(files.image.data() + 120, files.dds.data() + 128, pixelBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixelBytes));
}
BENCHMARK(BM_MemcpyOfTheSamePixels)->Unit(benchmark::kMillisecond);

// The row of the first text asset of the file.
RowCells firstTextRow(const std::vector<uint8_t>& file) {
    const TableLocation table = locateTable(file);
    for (int32_t i = 1;; ++i) {
        ObjectRow candidate = buildObjectRow(file, decodeEntry(file, table, i), "level0");
        if (candidate.cells.cell(colType).starts_with("49 "))
            return candidate.cells;
    }
}

// A text of the synthetic 200,000-object file replaced by a 1 MB file: read the cells, check the
// row against its entry, build the object and append it to a fresh copy of the image.
void BM_RawImportRebuild(benchmark::State& state) {
    const std::vector<uint8_t> file = bench::syntheticAssetsFile(200000);
    const RowCells row = firstTextRow(file);
    fixtures::MemoryFileSystem disk;
    disk.put("/app/" + std::string(row.cell(colFilename)), std::vector<uint8_t>(1 << 20, 'x'));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> image = file;
        state.ResumeTiming();
        const RawImportOutcome outcome =
            importFromOriginalFormat(image, row, {"/app", "level0"}, {}, disk);
        if (!outcome.succeeded)
            state.SkipWithError(outcome.logLine.c_str());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_RawImportRebuild)->Unit(benchmark::kMillisecond);

} // namespace
