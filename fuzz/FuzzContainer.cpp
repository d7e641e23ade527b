// Any byte string as a bundle or packed data file: open it as the window would. Every inner file
// is either readable, with exactly its declared bytes, or carries a problem the container lists;
// damage is reported as DamagedFileError or UnsupportedFormatError and nothing else.
#include "FuzzInput.h"

#include "assets/AssetsErrors.h"
#include "assets/containers/ContainerReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

// Small enough for libFuzzer's memory limit, large enough for every seed.
constexpr uint64_t fuzzUnpackLimit = uint64_t{64} << 20;

void checkFiles(const Container& container) {
    for (const InnerFile& file : container.files) {
        const std::span<const uint8_t> bytes = container.bytes(file);
        if (!file.readable()) {
            require(bytes.empty(), "a file with a problem has no bytes");
            require(std::find(container.problems.begin(), container.problems.end(), file.problem) !=
                        container.problems.end(),
                    "a file's problem is among the container's problems");
            continue;
        }
        require(bytes.size() == file.size, "a readable file has exactly its declared size");
        // Every byte of a readable file was written by a decompressor: reading them all lets
        // the sanitizers see any that lie outside the unpacked data.
        volatile unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
        (void)sum;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    try {
        checkFiles(openContainer({data, size}, {.maxUnpackedBytes = fuzzUnpackLimit}));
    } catch (const DamagedFileError&) {
    } catch (const UnsupportedFormatError&) {
    }
    return 0;
}
