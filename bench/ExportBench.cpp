// Export speed: converting one 4096 x 4096 RGBA32 texture beside a copy of its bytes, and Extract
// All over 2,000 DXT5 textures and 20,000 small texts beside a plain std::ofstream copy of the
// same bytes into the same files.
#include "assets/AssetsTable.h"
#include "assets/FileSystem.h"
#include "assets/textures/TextureConverter.h"
#include "export/Extraction.h"
#include "fixtures/AssetsBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace tarnwick;
using namespace tarnwick::fixtures;

// Built once on first call and shared by the four texture benchmarks below. The pixel buffer is
// 4096 × 4096 × 4 = 67,108,864 bytes. Each byte is i * 13 truncated to 8 bits, which repeats every
// 256 bytes, plus i >> 12, which rises by one every 4096 bytes, so the pattern keeps changing.
const std::vector<uint8_t>& rgba32Texture4096() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> pixels(4096u * 4096u * 4u);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 13 + (i >> 12));
        return textureData({.width = 4096, .height = 4096, .format = 4, .pixels = pixels});
    }();
    return data;
}

void BM_ConvertRgba32_4096(benchmark::State& state) {
    const std::vector<uint8_t>& data = rgba32Texture4096();
    for (auto _ : state) {
        // A new ConvertedTexture is returned on each iteration, so the time includes allocating
        // its output as well as converting with version digits {4, 6}.
        ConvertedTexture converted = convertTexture(data, {4, 6});
        benchmark::DoNotOptimize(converted.bytes.data());
    }
    // Throughput is counted on the input texture data in every benchmark here, so the conversion
    // and the three copies are rated on the same number of bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ConvertRgba32_4096)->Unit(benchmark::kMillisecond);

// The conversion into an output buffer kept from the previous call, as the preview keeps one.
void BM_ConvertRgba32_4096IntoKeptBuffer(benchmark::State& state) {
    const std::vector<uint8_t>& data = rgba32Texture4096();
    ConvertedTexture converted;
    // This untimed call sizes `converted` first, so every timed iteration writes into storage that
    // is already allocated; without it the first iteration would also pay for the allocation.
    convertTexture(data, {4, 6}, converted);
    for (auto _ : state) {
        convertTexture(data, {4, 6}, converted);
        benchmark::DoNotOptimize(converted.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ConvertRgba32_4096IntoKeptBuffer)->Unit(benchmark::kMillisecond);

// The copy the conversion is measured against: a new buffer holding the same bytes.
void BM_CopyRgba32_4096IntoNewBuffer(benchmark::State& state) {
    const std::vector<uint8_t>& data = rgba32Texture4096();
    for (auto _ : state) {
        // Each iteration allocates, fills and frees a fresh vector, which mirrors the fresh output
        // of BM_ConvertRgba32_4096.
        std::vector<uint8_t> copy(data.begin(), data.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_CopyRgba32_4096IntoNewBuffer)->Unit(benchmark::kMillisecond);

// The strictest baseline: memcpy into a buffer that is allocated and touched already.
void BM_MemcpyRgba32_4096(benchmark::State& state) {
    const std::vector<uint8_t>& data = rgba32Texture4096();
    // The buffer is value-initialised to zeros outside the loop, so its pages are already touched
    // before timing starts.
    std::vector<uint8_t> copy(data.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), data.data(), data.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_MemcpyRgba32_4096)->Unit(benchmark::kMillisecond);

// Holds the assets image, the row texts that extractAll receives, and the expected output files
// that the plain-copy baseline writes.
struct SyntheticExtraction {
    std::vector<uint8_t> image;
    std::vector<RowTexts> rows;
    // What Extract All writes with the window's default options, file by file.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> outputs;
};

// Built once and shared by both extraction benchmarks: 2,000 textures whose 256 × 256 blocks are
// filled with 0x5A, and 20,000 text assets, so there are 22,000 objects in all.
const SyntheticExtraction& syntheticExtraction() {
    static const SyntheticExtraction synthetic = [] {
        AssetsBuilder builder(15, "5.0.2f1");
        const std::vector<uint8_t> blocks(256u * 256u, 0x5A); // DXT5: one byte per pixel
        for (int i = 0; i < 2000; ++i)
            builder.add(28, texture("Texture" + std::to_string(i),
                                    {.width = 256, .height = 256, .format = 12, .pixels = blocks}));
        for (int i = 0; i < 20000; ++i)
            builder.add(49,
                        textAsset("Text" + std::to_string(i),
                                  "Line " + std::to_string(i) + " of a small translated text."));
        SyntheticExtraction out;
        out.image = builder.build().bytes;
        const TableLocation table = locateTable(out.image);
        // Entries are indexed from 1 up to readableCount inclusive.
        for (int32_t i = 1; i <= table.readableCount; ++i) {
            const RowTexts row = rowTextsOf(
                buildObjectRow(out.image, decodeEntry(out.image, table, i), "level0").cells);
            // Offset and size come back as decimal text cells and are parsed with std::stol, which
            // throws on text that is not a number.
            const auto offset = static_cast<std::size_t>(std::stol(row.offset));
            const std::vector<uint8_t> bytes(out.image.begin() + offset,
                                             out.image.begin() + offset + std::stol(row.size));
            // Rows whose type cell starts with "28 " (the code the textures were added under) also
            // produce a .dds file, converted with version digits {5, 0}. Every row, texture or
            // not, also writes its raw bytes under its filename.
            if (row.type.starts_with("28 "))
                out.outputs.emplace_back(row.filename + ".dds",
                                         convertTexture(bytes, {5, 0}).bytes);
            out.outputs.emplace_back(row.filename, bytes);
            out.rows.push_back(row);
        }
        return out;
    }();
    return synthetic;
}

std::filesystem::path benchFolder() {
    // The process id in the folder name keeps two runs at the same time from sharing a folder.
    return std::filesystem::temp_directory_path() /
           ("tarnwick-bench-extract-" + std::to_string(::getpid()));
}

void startFresh(const std::filesystem::path& folder) {
    // Emptying the folder before each iteration means every file is created anew rather than
    // overwritten.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

void BM_ExtractAll_2000Dxt5_20000Texts(benchmark::State& state) {
    const SyntheticExtraction& synthetic = syntheticExtraction();
    const std::filesystem::path folder = benchFolder();
    RealFileSystem disk;
    ExtractionOptions options;
    // Argument 1 converts textures to DDS and argument 0 writes raw bytes only, matching the
    // Arg(1) and Arg(0) registrations below.
    options.convertTexToDds = state.range(0) != 0;
    // Both string callbacks do nothing, so reporting costs no time during extraction.
    const ExtractionContext context{
        synthetic.image, "Version: 5.0.2f1", options,
        ExtractionTarget{OutputFolder{folder, "level0"},
                         disk,
                         {[](const std::string&) {}, [](const std::string&) {}}}};
    for (auto _ : state) {
        // Clearing the folder happens outside the timed part, so only the writing is measured.
        state.PauseTiming();
        startFresh(folder);
        state.ResumeTiming();
        extractAll(context, synthetic.rows);
    }
    std::filesystem::remove_all(folder);
}
// The count is fixed at three iterations because each one writes up to 24,000 files.
BENCHMARK(BM_ExtractAll_2000Dxt5_20000Texts)
    ->ArgName("convert")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PlainCopy_SameFiles(benchmark::State& state) {
    const SyntheticExtraction& synthetic = syntheticExtraction();
    const std::filesystem::path folder = benchFolder();
    // When the argument is 0, the .dds outputs are skipped, so the files written match extraction
    // without conversion.
    const bool withDds = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        startFresh(folder);
        state.ResumeTiming();
        // The level0 subfolder is made inside the timed part, so the copy pays for creating it
        // too.
        std::filesystem::create_directories(folder / "level0");
        for (const auto& [path, bytes] : synthetic.outputs) {
            if (!withDds && path.ends_with(".dds"))
                continue;
            // The temporary stream opens, writes and closes within this one statement, so the open
            // and close of every file are timed.
            std::ofstream(folder / path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlainCopy_SameFiles)
    ->ArgName("dds")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
