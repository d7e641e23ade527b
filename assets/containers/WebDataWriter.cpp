/*
 * Builds a WebGL data file from a list of entries and optionally wraps it in gzip or brotli.
 * plainWebData makes two passes over the entries. The first pass sums name lengths and data sizes
 * to find where the header ends. The header is then written with each offset counting forward from
 * that end, and afterwards the data is appended in the same order. Every size written into the
 * 32-bit fields goes through checkedU32, which throws instead of truncating.
 */
#include "assets/containers/WebDataWriter.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteWriter.h"
#include "assets/containers/Compressors.h"
#include "assets/containers/Signatures.h"

#include <limits>

namespace tarnwick::containers {

namespace {

// The u32 that follows the signature and holds where the header ends.
constexpr std::size_t headerSizeField = 4;
// Offset, size and name length, each a u32, before the name.
constexpr std::size_t entryFixedSize = 12;

uint32_t checkedU32(uint64_t value, const std::string& what) {
    if (value > std::numeric_limits<uint32_t>::max())
        throw UnsupportedFormatError("WebGL data cannot hold " + what + " of " +
                                     std::to_string(value) + " (more than 4 GiB)");
    return static_cast<uint32_t>(value);
}

std::vector<uint8_t> plainWebData(std::span<const ContainerEntry> entries) {
    // The header end must be known before any entry is written, because the first entry's data
    // starts there. For entries named "a" and "bc", it is the signature plus 4 + 13 + 14.
    uint64_t headerEnd = webDataSignature.size() + headerSizeField;
    uint64_t total = 0;
    for (const ContainerEntry& entry : entries) {
        headerEnd += entryFixedSize + entry.name.size();
        total += entry.bytes.size();
    }
    ByteWriter out;
    out.reserve(static_cast<std::size_t>(headerEnd + total));
    out.text(webDataSignature).u32LE(checkedU32(headerEnd, "a header"));
    uint64_t offset = headerEnd;
    for (const ContainerEntry& entry : entries) {
        out.u32LE(checkedU32(offset, "an offset"))
            .u32LE(checkedU32(entry.bytes.size(), entry.name))
            .u32LE(checkedU32(entry.name.size(), "a name"))
            .text(entry.name);
        offset += entry.bytes.size();
    }
    // Data follows all header entries in the same order as the offset loop, which keeps each
    // offset correct.
    for (const ContainerEntry& entry : entries)
        out.bytes(entry.bytes);
    return out.take();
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
    // Any compression other than gzip, brotli or none is refused.
    default:
        throw UnsupportedFormatError(std::string("WebGL data cannot be wrapped in ") +
                                     compressionName(wrapper));
    }
}

} // namespace tarnwick::containers
