/*
 * Opens old web-player files, which have a big-endian header followed by a data block that starts
 * with a file list. Stream version 6 files are handed whole to the UnityFS reader, and only the
 * container kind is kept from this path. For other versions, openWebPlayer reads the two version
 * strings, and readWebHeader skips to the data start and the last level's packed size. unpackData
 * then takes the data block, decompressing LZMA for UnityWeb, and readFileList parses entries
 * whose offsets are relative to that block. Structural impossibilities throw DamagedFileError.
 * Data cut short by the file end, or entries outside the data, are recorded as problems and the
 * parse continues.
 */
#include "assets/containers/WebPlayerReader.h"

#include "assets/AssetsErrors.h"
#include "assets/containers/BigEndianReads.h"
#include "assets/containers/Decompressors.h"
#include "assets/containers/Signatures.h"
#include "assets/containers/UnityFsReader.h"

#include <algorithm>

namespace tarnwick::containers {

namespace {

// Both signatures include their terminating zero byte.
constexpr std::size_t signatureSize = 9; // "UnityWeb\0" and "UnityRaw\0"
constexpr uint32_t unityFsLayoutVersion = 6;
constexpr std::size_t longestVersionString = 64;
constexpr std::size_t longestPath = 4096;
// An empty path takes one byte for its terminator, plus an offset and a size of 4 bytes each.
constexpr std::size_t smallestListEntry = 9;

// The two header values the reader needs; every other field is skipped.
struct WebHeader {
    uint32_t dataStart = 0;
    uint32_t packedSize = 0;
};

// Expects the reader positioned just after the engine version string.
WebHeader readWebHeader(ByteReader& reader, uint32_t version) {
    if (version >= 4)
        reader.skip(16 + 4); // hash and CRC
    reader.skip(4);          // minimum streamed bytes
    WebHeader header;
    header.dataStart = reader.readU32BE();
    reader.skip(4); // levels to download before streaming
    const std::size_t countPosition = reader.position();
    const int32_t levels = reader.readI32BE();
    // Each level takes 8 bytes, so a count larger than what remains cannot be real. This also
    // keeps the skip below within the file.
    if (levels < 1 || static_cast<std::size_t>(levels) > reader.remaining() / 8)
        throw DamagedFileError("level count " + std::to_string(levels) + " at position " +
                               std::to_string(countPosition) + " is impossible");
    // Skips every level but the last. The last level's first u32 is used as the packed size of the
    // whole data.
    reader.skip((static_cast<std::size_t>(levels) - 1) * 8);
    header.packedSize = reader.readU32BE();
    // The fields from version 2 and 3 are not read, because the data position comes from
    // dataStart.
    reader.skip(4); // unpacked size of the whole data
    return header;
}

std::vector<uint8_t> unpackData(std::span<const uint8_t> file, ContainerKind kind,
                                const WebHeader& header, const ContainerLimits& limits,
                                std::vector<std::string>& problems) {
    if (header.dataStart > file.size())
        throw DamagedFileError("data start " + std::to_string(header.dataStart) +
                               " lies past the end of the file (" + std::to_string(file.size()) +
                               " bytes)");
    const std::size_t available = file.size() - header.dataStart;
    // An overlong packed size is reported but not fatal; the data is cut to what the file holds.
    if (header.packedSize > available)
        problems.push_back("data of " + std::to_string(header.packedSize) + " bytes at position " +
                           std::to_string(header.dataStart) + " passes the end of the file (" +
                           std::to_string(file.size()) + " bytes)");
    const auto packed =
        file.subspan(header.dataStart, std::min<std::size_t>(header.packedSize, available));
    if (kind == ContainerKind::UnityWeb)
        return lzmaAloneStream(packed, limits.maxUnpackedBytes);
    return {packed.begin(), packed.end()};
}

void readFileList(Container& container, std::span<const uint8_t> data) {
    ByteReader reader(data);
    const int32_t count = reader.readI32BE();
    // Each entry needs at least 9 bytes, which bounds the count before any allocation or loop.
    if (count < 0 || static_cast<std::size_t>(count) > reader.remaining() / smallestListEntry)
        throw DamagedFileError("file count " + std::to_string(count) +
                               " at the start of the data is more than its " +
                               std::to_string(data.size()) + " bytes can hold");
    for (int32_t i = 0; i < count; ++i) {
        InnerFile file;
        file.name = readCString(reader, longestPath, "file path");
        file.offset = reader.readU32BE();
        file.size = reader.readU32BE();
        // Uses the overflow-safe form of offset + size <= data size. The entry is kept, and its
        // problem is also listed on the container.
        if (file.offset > data.size() || file.size > data.size() - file.offset) {
            file.problem = "file " + file.name + " at offset " + std::to_string(file.offset) +
                           " with " + std::to_string(file.size) + " bytes lies outside the " +
                           std::to_string(data.size()) + " bytes of data";
            container.problems.push_back(file.problem);
        }
        container.files.push_back(std::move(file));
    }
}

} // namespace

Container openWebPlayer(std::span<const uint8_t> file, ContainerKind kind,
                        const ContainerLimits& limits) {
    ByteReader reader(file, signatureSize);
    const uint32_t version = reader.readU32BE();
    // Version 6 is read as UnityFS starting after the 9-byte signature. The kind is reset so the
    // caller still sees the web-player kind.
    if (version == unityFsLayoutVersion) {
        Container container = openUnityFs(file, signatureSize, limits);
        container.kind = kind;
        return container;
    }
    Container container;
    container.kind = kind;
    container.formatVersion = version;
    container.compression = kind == ContainerKind::UnityWeb ? Compression::Lzma : Compression::None;
    // The player version is read only to move past it.
    readCString(reader, longestVersionString, "player version");
    container.engineVersion = readCString(reader, longestVersionString, "engine version");
    const WebHeader header = readWebHeader(reader, version);
    std::vector<uint8_t> data = unpackData(file, kind, header, limits, container.problems);
    // Must run before adoptData, which takes the vector that readFileList is reading.
    readFileList(container, data);
    container.adoptData(std::move(data));
    return container;
}

} // namespace tarnwick::containers
