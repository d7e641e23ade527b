// The core side of an open, as one process: read the file, locate the table, build and keep the
// row of every entry; prints the rows, the time and the process's peak memory.
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"

#include <chrono>
#include <iostream>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tarnwick_open_probe FILE\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    tarnwick::RealFileSystem disk;
    const std::vector<uint8_t> image = disk.readFile(argv[1]);
    const tarnwick::TableLocation table = tarnwick::locateTable(image);
    std::vector<tarnwick::ObjectRow> rows;
    rows.reserve(static_cast<std::size_t>(table.readableCount));
    for (int32_t i = 1; i <= table.readableCount; ++i)
        rows.push_back(tarnwick::buildObjectRow(image, tarnwick::decodeEntry(image, table, i),
                                                tarnwick::assetsBaseNameOf(argv[1])));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::cout << "rows=" << rows.size() << " file_bytes=" << image.size() << " seconds=" << seconds
              << " peak_kib=" << usage.ru_maxrss << '\n';
    return 0;
}
