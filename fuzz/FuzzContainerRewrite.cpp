// A choice byte, then any byte string as a bundle or packed data file. A container whose inner
// files are all readable is rebuilt with the block compression the choice names (its low two
// bits: none, LZ4, LZ4HC, LZMA); the rebuilt file must open without problems to the same inner
// files, names, flags and bytes, in the same order.
#include "FuzzInput.h"

#include "assets/AssetsErrors.h"
#include "assets/containers/ContainerReader.h"
#include "assets/containers/ContainerWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

// Small enough for libFuzzer's memory limit, large enough for every seed.
constexpr uint64_t fuzzUnpackLimit = uint64_t{64} << 20;
constexpr Compression choices[] = {Compression::None, Compression::Lz4, Compression::Lz4HC,
                                   Compression::Lzma};

void checkSameFiles(const Container& original, const Container& rebuilt) {
    require(rebuilt.problems.empty(), "a rebuilt container opens without problems");
    require(rebuilt.kind == original.kind, "a rebuilt container keeps its kind");
    require(rebuilt.files.size() == original.files.size(), "a rebuilt container keeps its files");
    for (std::size_t i = 0; i < original.files.size(); ++i) {
        const InnerFile& before = original.files[i];
        const InnerFile& after = rebuilt.files[i];
        require(after.name == before.name, "a rebuilt inner file keeps its name");
        require(after.flags == before.flags, "a rebuilt inner file keeps its flags");
        const auto a = original.bytes(before), b = rebuilt.bytes(after);
        require(std::equal(a.begin(), a.end(), b.begin(), b.end()),
                "a rebuilt inner file keeps its bytes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Compression blocks = choices[data[0] & 3];
    const std::span<const uint8_t> file{data + 1, size - 1};
    const ContainerLimits limits{.maxUnpackedBytes = fuzzUnpackLimit};
    Container original;
    try {
        original = openContainer(file, limits);
    } catch (const DamagedFileError&) {
        return 0;
    } catch (const UnsupportedFormatError&) {
        return 0;
    }
    const bool whole = std::all_of(original.files.begin(), original.files.end(),
                                   [](const InnerFile& inner) { return inner.readable(); });
    if (original.kind == ContainerKind::NotAContainer || !whole)
        return 0;
    const std::vector<uint8_t> rebuilt =
        rebuildContainer(file, containerEntries(original), {.blocks = blocks});
    checkSameFiles(original, openContainer(rebuilt, limits));
    return 0;
}
