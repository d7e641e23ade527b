// The core side of an open, as one process: read the file, open it as the window does (a container
// unpacked into the image), build and keep the row of every entry; prints the rows, the sizes of
// the file, of the image and of the row texts, the time and the process's peak memory.
#include "assets/ContainerListing.h"
#include "assets/FileSystem.h"
#include "assets/ForEachObjectRow.h"
#include "assets/RowArena.h"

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
    std::vector<uint8_t> image = disk.readFile(argv[1]);
    const tarnwick::ListedImage listing = tarnwick::openListing(image);
    tarnwick::RowArena rows;
    rows.reserve(static_cast<std::size_t>(listing.rowCount), 96);
    tarnwick::forEachObjectRow(
        image, listing, tarnwick::assetsBaseNameOf(argv[1]),
        [&](int32_t, const tarnwick::ObjectRow& row) { rows.append(row.cells); });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::cout << "rows=" << rows.size() << " file_bytes=" << listing.fileSize
              << " image_bytes=" << image.size() << " row_text_bytes=" << rows.text().size()
              << " seconds=" << seconds << " peak_kib=" << usage.ru_maxrss << '\n';
    return 0;
}
