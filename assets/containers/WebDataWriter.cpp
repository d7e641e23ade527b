#include "assets/containers/WebDataWriter.h"

#include "assets/AssetsErrors.h"
#include "assets/containers/Compressors.h"
#include "assets/containers/Signatures.h"

#include <limits>

namespace tarnwick::containers {

namespace {

constexpr std::size_t headerSizeField = 4;
constexpr std::size_t entryFixedSize = 12;

void putU32LE(std::vector<uint8_t>& out, uint64_t value, const std::string& what) {
    if (value > std::numeric_limits<uint32_t>::max())
        throw UnsupportedFormatError("WebGL data cannot hold " + what + " of " +
                                     std::to_string(value) + " (more than 4 GiB)");
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> plainWebData(std::span<const ContainerEntry> entries) {
    uint64_t headerEnd = webDataSignature.size() + headerSizeField;
    uint64_t total = 0;
    for (const ContainerEntry& entry : entries) {
        headerEnd += entryFixedSize + entry.name.size();
        total += entry.bytes.size();
    }
    std::vector<uint8_t> out(webDataSignature.begin(), webDataSignature.end());
    out.reserve(static_cast<std::size_t>(headerEnd + total));
    putU32LE(out, headerEnd, "a header");
    uint64_t offset = headerEnd;
    for (const ContainerEntry& entry : entries) {
        putU32LE(out, offset, "an offset");
        putU32LE(out, entry.bytes.size(), entry.name);
        putU32LE(out, entry.name.size(), "a name");
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        offset += entry.bytes.size();
    }
    for (const ContainerEntry& entry : entries)
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    return out;
}

} // namespace

std::vector<uint8_t> writeWebData(std::span<const ContainerEntry> entries, Compression wrapper) {
    std::vector<uint8_t> plain = plainWebData(entries);
    switch (wrapper) {
    case Compression::Gzip:
        return gzipStream(plain);
    case Compression::Brotli:
        return brotliCompressedStream(plain);
    case Compression::None:
        return plain;
    default:
        throw UnsupportedFormatError(std::string("WebGL data cannot be wrapped in ") +
                                     compressionName(wrapper));
    }
}

} // namespace tarnwick::containers
