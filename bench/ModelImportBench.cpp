// A text import into a format-22 player file of 200,000 objects, as the window runs it on the
// opened file (the row checked against its entry, the object rebuilt and appended, the entry and
// header rewritten, the model updated), beside saving the same file alone.
#include "assets/ContainerListing.h"
#include "assets/EditableCompanions.h"
#include "assets/FileSystem.h"
#include "assets/ModelRows.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/ClassTrees.h"
#include "fixtures/SerializedBuilder.h"
#include "import/ListedImport.h"
#include "import/Save.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace tarnwick;

// Builds a format-22 file with one type registered from code 49. Each of its 200,000 objects is
// serialized through the text-asset tree with m_Name "Line<i>" and m_Script "GAME text".
std::vector<uint8_t> playerFile() {
    const TypeTree tree = fixtures::typeTreeOf(fixtures::textAssetTree);
    fixtures::SerializedBuilder builder(22, "2022.3.20f1");
    const int32_t type = builder.type(49);
    for (int i = 0; i < 200000; ++i)
        builder.object(type,
                       fixtures::objectBytesOf(tree, {{"m_Name", "Line" + std::to_string(i)},
                                                      {"m_Script", std::string("GAME text")}}));
    return builder.build();
}

const std::vector<uint8_t>& fileOf() {
    // Built once on first call.
    static const std::vector<uint8_t> file = playerFile();
    return file;
}

std::filesystem::path benchFolder() {
    // A fixed folder under the temp directory, created if missing; every call returns the same
    // path.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarnwick-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_ModelTextImport(benchmark::State& state) {
    // A local copy of the file, so the listing and the row are read from the image that the loop
    // copies from.
    std::vector<uint8_t> opened = fileOf();
    const ListedImage listing = openListing(opened);
    const RowCells row =
        buildModelRow(opened, *listing.parts.front().table.model, 100000, "level0").cells;
    fixtures::MemoryFileSystem disk;
    // Puts the replacement file in the in-memory disk under /app, named after the row's filename
    // cell.
    disk.put("/app/" + std::string(row.cell(colFilename)),
             std::vector<uint8_t>(4096, 'x')); // a longer translation
    for (auto _ : state) {
        // Each iteration gets fresh copies of the image and listing and new companions, made
        // outside the timed part, so every import starts from the unedited file.
        state.PauseTiming();
        std::vector<uint8_t> image = opened;
        ListedImage edited = listing;
        DiskEditableCompanions companions(disk, "/game/level0");
        state.ResumeTiming();
        const RowImportOutcome outcome = importListedRowFromOriginalFormat(
            image, edited, companions, row, {"/app", "level0"}, {}, disk);
        if (!outcome.import.succeeded)
            state.SkipWithError(outcome.import.logLine.c_str());
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_ModelTextImport)->Unit(benchmark::kMillisecond);

void BM_SaveOfTheSamePlayerFile(benchmark::State& state) {
    const std::vector<uint8_t>& image = fileOf();
    RealFileSystem disk;
    const std::filesystem::path target = benchFolder() / "level0";
    // Every iteration saves the same image to the same target, overwriting the previous save.
    for (auto _ : state)
        saveAssetsImage(disk, target, image);
    std::filesystem::remove(target);
}
BENCHMARK(BM_SaveOfTheSamePlayerFile)->Unit(benchmark::kMillisecond);

} // namespace
