// Writes a synthetic assets file of N objects (about 100 bytes each), or a bundle of it, for
// whole-program measurements: tarnwick_make_synthetic N FILE [lz4hc|lzma]
#include "SyntheticAssets.h"
#include "SyntheticBundle.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

std::vector<uint8_t> fileBytes(int objects, const std::string& bundle) {
    using tarnwick::Compression;
    if (bundle.empty())
        return tarnwick::bench::syntheticAssetsFile(objects);
    const Compression blocks = bundle == "lzma" ? Compression::Lzma : Compression::Lz4HC;
    return tarnwick::fixtures::assembleUnityFs(
               tarnwick::bench::syntheticBundleParts(blocks, objects))
        .bytes;
}

} // namespace

int main(int argc, char** argv) {
    const std::string bundle = argc == 4 ? argv[3] : "";
    if ((argc != 3 && argc != 4) || (argc == 4 && bundle != "lz4hc" && bundle != "lzma")) {
        std::cerr << "usage: tarnwick_make_synthetic OBJECTS FILE [lz4hc|lzma]\n";
        return 2;
    }
    const std::vector<uint8_t> bytes = fileBytes(std::stoi(argv[1]), bundle);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
