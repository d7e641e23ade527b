// Writes a synthetic assets file of N objects (about 100 bytes each) for whole-program
// measurements: tarnwick_make_synthetic N FILE
#include "SyntheticAssets.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tarnwick_make_synthetic OBJECTS FILE\n";
        return 2;
    }
    const std::vector<uint8_t> bytes = tarnwick::bench::syntheticAssetsFile(std::stoi(argv[1]));
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
