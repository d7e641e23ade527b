/*
 * Writes an old web-player file holding the given entries. The signature, stream version and
 * version strings are reused from the original file. fileListAndFiles builds the data block, which
 * is a big-endian file list followed by the files, and UnityWeb compresses that block as one LZMA
 * stream. headerSize computes where the data will start from the same fields that writeWebPlayer
 * then emits. The two functions must stay in step, or the header-size field and the file-info size
 * will not match the bytes written. Oversized values are refused through checkedU32.
 */
#include "assets/containers/WebPlayerWriter.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteWriter.h"
#include "assets/containers/BigEndianReads.h"
#include "assets/containers/Compressors.h"

#include <limits>

namespace tarnwick::containers {

namespace {

constexpr std::size_t signatureSize = 9; // "UnityWeb\0" and "UnityRaw\0"
constexpr std::size_t longestVersionString = 64;
// Hash, then CRC, both present from stream version 4.
constexpr std::size_t hashAndCrcSize = 16 + 4;

// The parts of the original's header that carry over to the new file.
struct WebPlayerHeader {
    uint32_t version = 0;
    std::string playerVersion;
    std::string engineVersion;
};

// Reads only the version and the two strings; the original's level table and sizes are not reused.
WebPlayerHeader readOriginalHeader(std::span<const uint8_t> original) {
    ByteReader reader(original, signatureSize);
    WebPlayerHeader header;
    header.version = reader.readU32BE();
    header.playerVersion = readCString(reader, longestVersionString, "player version");
    header.engineVersion = readCString(reader, longestVersionString, "engine version");
    return header;
}

uint32_t checkedU32(uint64_t value, const std::string& what) {
    if (value > std::numeric_limits<uint32_t>::max())
        throw UnsupportedFormatError("a web-player file cannot hold " + what + " of " +
                                     std::to_string(value) + " bytes (more than 4 GiB)");
    return static_cast<uint32_t>(value);
}

uint64_t fileListSize(std::span<const ContainerEntry> entries) {
    // A 4-byte count, then per entry the name, its zero terminator and two u32s. Entries "a" and
    // "bc" give 4 + 10 + 11 = 25.
    uint64_t size = 4;
    for (const ContainerEntry& entry : entries)
        size += entry.name.size() + 1 + 8;
    return size;
}

// The file list (count, then path, offset, size per file; offsets from the data start) and the
// files after it.
std::vector<uint8_t> fileListAndFiles(std::span<const ContainerEntry> entries) {
    const uint64_t listSize = fileListSize(entries);
    ByteWriter data;
    data.setBigEndian(true);
    data.u32(static_cast<uint32_t>(entries.size()));
    // Offsets count from the data start, so the first file starts right after the list.
    uint64_t offset = listSize;
    for (const ContainerEntry& entry : entries) {
        data.zeroTerminated(entry.name)
            .u32(checkedU32(offset, "an offset"))
            .u32(checkedU32(entry.bytes.size(), entry.name));
        offset += entry.bytes.size();
    }
    // At this point offset is the total data size, so this checks the whole block fits in 32 bits.
    checkedU32(offset, "data");
    // The reservation covers the whole block, including the list already written.
    data.reserve(static_cast<std::size_t>(offset));
    for (const ContainerEntry& entry : entries)
        data.bytes(entry.bytes);
    return data.take();
}

std::size_t headerSize(const WebPlayerHeader& header) {
    // Signature, version u32, and both strings with their terminators.
    std::size_t size =
        signatureSize + 4 + header.playerVersion.size() + 1 + header.engineVersion.size() + 1;
    if (header.version >= 4)
        size += hashAndCrcSize;
    // For example, at version 3 with strings of 5 and 6 characters: 9 + 4 + 6 + 7 + 24 + 4 + 4 =
    // 58.
    size += 4 * 6; // streamed bytes, header size, levels, level count, one level's two sizes
    if (header.version >= 2)
        size += 4; // complete file size
    if (header.version >= 3)
        size += 4; // file-info header size
    return size;
}

} // namespace

std::vector<uint8_t> writeWebPlayer(std::span<const uint8_t> original, ContainerKind kind,
                                    std::span<const ContainerEntry> entries) {
    const WebPlayerHeader header = readOriginalHeader(original);
    const std::vector<uint8_t> plain = fileListAndFiles(entries);
    const std::vector<uint8_t> packed =
        kind == ContainerKind::UnityWeb ? lzmaAloneCompressedStream(plain) : plain;
    const std::size_t dataStart = headerSize(header);
    const uint32_t packedSize = checkedU32(packed.size(), "packed data");

    ByteWriter out;
    out.setBigEndian(true);
    out.reserve(dataStart + packed.size());
    out.bytes(original.first(signatureSize)).u32(header.version);
    out.zeroTerminated(header.playerVersion).zeroTerminated(header.engineVersion);
    if (header.version >= 4)
        out.zeros(hashAndCrcSize);
    // The minimum-streamed-bytes field gets the packed size, followed by the header size.
    out.u32(packedSize).u32(static_cast<uint32_t>(dataStart));
    out.u32(1).u32(1); // levels before streaming, level count
    // The single level: its packed size and the unpacked size of the whole data.
    out.u32(packedSize).u32(static_cast<uint32_t>(plain.size()));
    if (header.version >= 2)
        out.u32(checkedU32(dataStart + packed.size(), "a file"));
    if (header.version >= 3)
        out.u32(checkedU32(fileListSize(entries), "a file list"));
    out.bytes(packed);
    return out.take();
}

} // namespace tarnwick::containers
