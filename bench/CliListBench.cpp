// `tarnwick-cli list` of a 200,000-object file, run in process and writing its listing to a file,
// beside the I/O floor: reading the same file and writing as many bytes as the listing has.
#include "SyntheticAssets.h"

#include "assets/FileSystem.h"
#include "cli/ListCommands.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

int listInto(const fs::path& input, std::ostream& out) {
    std::ostringstream err;
    const std::string path = input.string();
    const std::string_view args[] = {path};
    return tarnwick::cli::runList(args, {out, err});
}

// The synthetic file on disk in a folder of its own, removed at exit.
struct ListedFile {
    fs::path folder =
        fs::temp_directory_path() / ("tarnwick-list-bench-" + std::to_string(::getpid()));
    fs::path input = folder / "sharedassets0.assets";
    fs::path output = folder / "listing.txt";
    std::size_t listingBytes = 0;

    ListedFile() {
        fs::create_directories(folder);
        const std::vector<uint8_t> bytes = tarnwick::bench::syntheticAssetsFile(200000);
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::ostringstream listing;
        if (listInto(input, listing) != 0)
            throw std::runtime_error("the bench file does not list cleanly");
        listingBytes = listing.str().size();
    }
    ListedFile(const ListedFile&) = delete;
    ListedFile& operator=(const ListedFile&) = delete;
    ~ListedFile() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const ListedFile& fileOf200kObjects() {
    static const ListedFile file;
    return file;
}

void BM_CliList200k(benchmark::State& state) {
    const ListedFile& file = fileOf200kObjects();
    for (auto _ : state) {
        std::ofstream out(file.output, std::ios::binary | std::ios::trunc);
        if (listInto(file.input, out) != 0)
            throw std::runtime_error("list failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.listingBytes));
}
BENCHMARK(BM_CliList200k)->Unit(benchmark::kMillisecond);

// Reads the file and writes a listing's worth of bytes in one piece: the least any list can do.
void BM_ListIoFloor200k(benchmark::State& state) {
    const ListedFile& file = fileOf200kObjects();
    const std::string listing(file.listingBytes, 'x');
    tarnwick::RealFileSystem disk;
    for (auto _ : state) {
        const std::vector<uint8_t> bytes = disk.readFile(file.input);
        benchmark::DoNotOptimize(bytes.data());
        std::ofstream out(file.output, std::ios::binary | std::ios::trunc);
        out.write(listing.data(), static_cast<std::streamsize>(listing.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.listingBytes));
}
BENCHMARK(BM_ListIoFloor200k)->Unit(benchmark::kMillisecond);

} // namespace
