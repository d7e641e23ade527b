/*
 * Creates the target's seed folder once, then writes each added input into it as its own file.
 */
#include "SeedWriter.h"

#include <fstream>

namespace tarnwick::fuzz {

SeedWriter::SeedWriter(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
}

void SeedWriter::add(const std::vector<uint8_t>& bytes) {
    // Names run seed-1, seed-2 and so on per writer, so a second writer on the same folder
    // overwrites the earlier files.
    std::ofstream out(folder_ / ("seed-" + std::to_string(++written_)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace tarnwick::fuzz
