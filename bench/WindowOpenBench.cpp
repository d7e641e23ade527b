// Opening a synthetic file of 200,000 objects in the window, from the click on "Open Assets-file"
// to the filled list, offscreen; beside the core pass over the same bytes (locate the table, then
// decode, classify and build the cell texts of every entry).
#include "SyntheticAssets.h"

#include "Unit1.h"
#include "WindowBenchSupport.h"

#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>

#include <malloc.h>

namespace {

constexpr int objectCount = 200000;

struct SyntheticFile {
    QTemporaryDir folder;
    QString path;
    std::vector<uint8_t> bytes = tarnwick::bench::syntheticAssetsFile(objectCount);

    SyntheticFile() : path(folder.filePath("sharedassets0.assets")) {
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
};

const SyntheticFile& syntheticFile() {
    static const SyntheticFile file;
    return file;
}

double megabytes(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// A line of /proc/self/status in megabytes: VmRSS now, VmHWM the peak since the last reset.
double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":"))
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::size_t cellTextBytes(const StringGrid& grid) {
    std::size_t bytes = 0;
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column)
            bytes += grid.cell(column, row).size();
    return bytes;
}

void BM_WindowOpen(benchmark::State& state) {
    tarnwick::bench::offscreenApplication();
    const SyntheticFile& file = syntheticFile();
    tarnwick::bench::OpenAnswer dialogs(file.path);
    tarnwick::RealFileSystem disk;
    TForm1 form(dialogs, disk);
    form.show();
    QApplication::processEvents();
    // Memory of the very first open in this process, before freed memory can be reused: the growth
    // of the resident set at its peak and after the fill.
    static const auto [peakGrowth, kept] = [&] {
        malloc_trim(0); // hand back what building the file freed, so reuse hides nothing
        resetPeakResident();
        const double before = statusMegabytes("VmRSS");
        form.Button1->click();
        return std::pair(statusMegabytes("VmHWM") - before, statusMegabytes("VmRSS") - before);
    }();
    for (auto _ : state)
        form.Button1->click();
    if (form.SG->rowCount() != objectCount + 1) {
        state.SkipWithError("the list was not filled");
        return;
    }
    state.counters["fileMB"] = megabytes(static_cast<double>(file.bytes.size()));
    state.counters["cellTextMB"] = megabytes(static_cast<double>(cellTextBytes(*form.SG)));
    state.counters["openPeakMB"] = peakGrowth;
    state.counters["openKeptMB"] = kept;
}
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CoreDecodeAndClassify(benchmark::State& state) {
    const std::vector<uint8_t>& image = syntheticFile().bytes;
    for (auto _ : state) {
        const tarnwick::TableLocation table = tarnwick::locateTable(image);
        for (int32_t i = 1; i <= table.readableCount; ++i) {
            const tarnwick::ObjectRow row = tarnwick::buildObjectRow(
                image, tarnwick::decodeEntry(image, table, i), "sharedassets0");
            benchmark::DoNotOptimize(row.cells.cell(tarnwick::colFilename).data());
        }
    }
}
BENCHMARK(BM_CoreDecodeAndClassify)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
