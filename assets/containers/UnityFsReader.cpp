/*
 * Reads a UnityFS archive's directory and opens it as a container. The big-endian header gives the
 * version, version strings, declared file size, packed and unpacked sizes of the blocks info, and
 * the flags. The blocks info is then found after the header or at the file end, decompressed whole
 * and parsed into a block table and a node list. Blocks get running packed offsets from the data
 * start and running unpacked offsets. Nodes are read after blocks because their bounds are checked
 * against the summed unpacked size. A node out of range carries a problem instead of throwing.
 * openUnityFs records problems and passes the directory to unpackBlocks before moving the nodes
 * into the container's files.
 */
#include "assets/containers/UnityFsReader.h"

#include "assets/AssetsErrors.h"
#include "assets/containers/BigEndianReads.h"
#include "assets/containers/BlockUnpacker.h"
#include "assets/containers/Decompressors.h"
#include "assets/containers/UnpackLimit.h"

#include <cstdio>

namespace tarnwick::containers {

namespace {

// The low six bits of both archive and block flags hold the compression kind.
constexpr uint32_t compressionMask = 0x3F;
constexpr uint32_t blocksInfoAtEndFlag = 0x80;
constexpr uint32_t blockDataAlignedFlag = 0x200;
// Bits with a known meaning: compression, combined directory (0x40), blocks info at the end,
// old web-plugin compatibility (0x100), aligned block data.
constexpr uint32_t knownArchiveFlags = 0x3FF;
constexpr uint16_t knownBlockFlags = 0x7F; // compression and "streamed" (0x40)
// 256 MiB (268,435,456 bytes), checked before the blocks info buffer is allocated.
constexpr uint32_t largestBlocksInfo = 256u << 20;
// u32 unpacked size, u32 packed size and u16 flags.
constexpr std::size_t blockEntrySize = 10;
// Two u64, one u32 and at least the terminating zero of the path: 8 + 8 + 4 + 1 = 21.
constexpr std::size_t smallestNodeEntry = 21;
constexpr std::size_t longestVersionString = 64;
constexpr std::size_t longestNodePath = 4096;

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Rounds up to a multiple of 16: 17 becomes 32, 32 stays 32.
std::size_t alignUp16(std::size_t position) {
    return (position + 15) & ~std::size_t{15};
}

// Values above Lzham's enum value are refused.
Compression checkedCompression(uint32_t bits, const std::string& where) {
    if (bits > static_cast<uint32_t>(Compression::Lzham))
        throw DamagedFileError(where + " names unknown compression kind " + std::to_string(bits));
    return static_cast<Compression>(bits);
}

struct Header {
    uint32_t packedInfoSize = 0;
    uint32_t unpackedInfoSize = 0;
    std::size_t end = 0; // first byte after the header and its alignment
};

// Fields are read in file order. flagsPosition is taken before the flags so that error messages
// point at that field.
Header readHeader(ByteReader& reader, UnityFsDirectory& directory) {
    directory.version = reader.readU32BE();
    if (directory.version < 6 || directory.version > 8)
        throw UnsupportedFormatError("UnityFS archive version " +
                                     std::to_string(directory.version) +
                                     " is not supported (versions 6 to 8 are)");
    directory.playerVersion = readCString(reader, longestVersionString, "player version");
    directory.engineVersion = readCString(reader, longestVersionString, "engine version");
    Header header;
    directory.declaredFileSize = readU64BE(reader);
    header.packedInfoSize = reader.readU32BE();
    header.unpackedInfoSize = reader.readU32BE();
    const std::size_t flagsPosition = reader.position();
    directory.flags = reader.readU32BE();
    if (directory.flags & ~knownArchiveFlags)
        throw DamagedFileError("archive flags " + hex(directory.flags) + " at position " +
                               std::to_string(flagsPosition) + " hold unknown bits " +
                               hex(directory.flags & ~knownArchiveFlags));
    directory.infoCompression =
        checkedCompression(directory.flags & compressionMask,
                           "archive flags at position " + std::to_string(flagsPosition));
    // From version 7 the header is padded to 16 bytes. For example, a header ending at 0x2E gives
    // end 0x30.
    header.end = directory.version >= 7 ? alignUp16(reader.position()) : reader.position();
    return header;
}

std::vector<uint8_t> unpackBlocksInfo(std::span<const uint8_t> file, const Header& header,
                                      const UnityFsDirectory& directory) {
    const bool atEnd = directory.flags & blocksInfoAtEndFlag;
    const std::string where = "blocks info of " + std::to_string(header.packedInfoSize) +
                              " bytes " + (atEnd ? "at the end of the file" : "after the header");
    // The packed size alone must fit, so that the at-end start below cannot wrap. After the
    // header, end plus size must also fit. For example, a 1000-byte file with 200 packed bytes at
    // end 900 reaches 1100 and throws.
    if (header.packedInfoSize > file.size() ||
        (!atEnd && header.end + header.packedInfoSize > file.size()))
        throw DamagedFileError(where + " passes the end of the file (" +
                               std::to_string(file.size()) + " bytes)");
    // Both caps are checked before the vector below is sized, so a false claim never gets
    // allocated.
    if (header.unpackedInfoSize > largestBlocksInfo ||
        header.unpackedInfoSize >
            largestExpansion(directory.infoCompression, header.packedInfoSize))
        throw DamagedFileError(where + " claims " + std::to_string(header.unpackedInfoSize) +
                               " bytes unpacked, more than a directory can need");
    if (directory.infoCompression == Compression::Lzham)
        throw UnsupportedFormatError("LZHAM compression is not supported (" + where + ")");
    // At the end, the info is the file's last packedInfoSize bytes.
    const std::size_t start = atEnd ? file.size() - header.packedInfoSize : header.end;
    std::vector<uint8_t> info(header.unpackedInfoSize);
    const BlockOutcome outcome = decompressBlock(directory.infoCompression,
                                                 file.subspan(start, header.packedInfoSize), info);
    // Any problem, including a short source, throws. No partial directory is kept.
    if (!outcome.problem.empty())
        throw DamagedFileError(where + " at position " + std::to_string(start) + ": " +
                               outcome.problem);
    return info;
}

// The count is signed, so a negative one is refused. It is compared with remaining / entrySize so
// that nothing is multiplied and nothing overflows. For example, 95 bytes left with 10-byte
// entries allow 9. The position minus 4 points back at the i32 count just read.
void requireCount(int32_t count, std::size_t entrySize, const ByteReader& reader,
                  const char* what) {
    if (count < 0 || static_cast<std::size_t>(count) > reader.remaining() / entrySize)
        throw DamagedFileError(std::string(what) + " count " + std::to_string(count) +
                               " at position " + std::to_string(reader.position() - 4) +
                               " of the blocks info is more than its remaining " +
                               std::to_string(reader.remaining()) + " bytes can hold");
}

// A compressed block claiming more than its codec can produce makes the whole table a lie. A stored
// block that claims more than it holds is damage confined to it: the unpacker keeps what it holds.
void checkExpansion(const UnityFsBlock& block, std::size_t index) {
    if (block.compression() == Compression::None)
        return;
    const uint64_t packed = block.packedSize;
    const uint64_t most = largestExpansion(block.compression(), packed);
    if (block.unpackedSize > most)
        throw DamagedFileError("block " + std::to_string(index) + " claims " +
                               std::to_string(block.unpackedSize) + " bytes unpacked from " +
                               std::to_string(packed) + " " + compressionName(block.compression()) +
                               " bytes, more than " + compressionName(block.compression()) +
                               " can produce");
}

// Blocks lie end to end from dataStart in the file. directory.unpackedSize is the running total,
// which gives each block its unpackedOffset. It is 64-bit, so summing u32 sizes cannot overflow.
// The limit is checked after each addition.
void readBlocks(ByteReader& info, UnityFsDirectory& directory, uint64_t dataStart,
                const ContainerLimits& limits) {
    const int32_t count = info.readI32BE();
    requireCount(count, blockEntrySize, info, "block");
    directory.blocks.reserve(static_cast<std::size_t>(count));
    uint64_t packedOffset = dataStart;
    for (int32_t i = 0; i < count; ++i) {
        UnityFsBlock block;
        block.unpackedSize = info.readU32BE();
        block.packedSize = info.readU32BE();
        const std::size_t flagsPosition = info.position();
        block.flags = readU16BE(info);
        const std::string where = "block " + std::to_string(i) + " flags at position " +
                                  std::to_string(flagsPosition) + " of the blocks info";
        if (block.flags & ~knownBlockFlags)
            throw DamagedFileError(where + " hold unknown bits " + hex(block.flags));
        // The result is discarded; the call only throws on an unknown kind.
        checkedCompression(block.flags & compressionMask, where);
        checkExpansion(block, static_cast<std::size_t>(i));
        block.packedOffset = packedOffset;
        block.unpackedOffset = directory.unpackedSize;
        packedOffset += block.packedSize;
        directory.unpackedSize += block.unpackedSize;
        if (directory.unpackedSize > limits.maxUnpackedBytes)
            throw DamagedFileError(
                "block " + std::to_string(i) + " (" + compressionName(block.compression()) + ", " +
                std::to_string(block.packedSize) + " bytes packed, " +
                std::to_string(block.unpackedSize) + " unpacked) brings the blocks to " +
                std::to_string(directory.unpackedSize) + " bytes unpacked, " +
                unpackLimitAdvice(limits.maxUnpackedBytes));
        directory.blocks.push_back(block);
    }
}

// Must run after readBlocks, because directory.unpackedSize must already hold the total.
void readNodes(ByteReader& info, UnityFsDirectory& directory) {
    const int32_t count = info.readI32BE();
    requireCount(count, smallestNodeEntry, info, "node");
    directory.nodes.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        InnerFile node;
        node.offset = readU64BE(info);
        node.size = readU64BE(info);
        node.flags = info.readU32BE();
        node.name = readCString(info, longestNodePath, "node path");
        // The offset is tested first so the subtraction cannot wrap. For example, offset 100 and
        // size 50 in 120 bytes give 50 > 20, which becomes a problem.
        if (node.offset > directory.unpackedSize ||
            node.size > directory.unpackedSize - node.offset)
            node.problem = "node " + std::to_string(i) + " (" + node.name + ") at offset " +
                           std::to_string(node.offset) + " with " + std::to_string(node.size) +
                           " bytes lies outside the " + std::to_string(directory.unpackedSize) +
                           " bytes of unpacked data";
        directory.nodes.push_back(std::move(node));
    }
}

} // namespace

UnityFsDirectory readUnityFsDirectory(std::span<const uint8_t> file, std::size_t afterSignature,
                                      const ContainerLimits& limits) {
    UnityFsDirectory directory;
    ByteReader reader(file, afterSignature);
    const Header header = readHeader(reader, directory);
    const std::vector<uint8_t> info = unpackBlocksInfo(file, header, directory);
    const bool atEnd = directory.flags & blocksInfoAtEndFlag;
    // When the info is at the end, the block data follows the header directly; otherwise it
    // follows the packed info.
    std::size_t dataStart = atEnd ? header.end : header.end + header.packedInfoSize;
    if (directory.flags & blockDataAlignedFlag)
        dataStart = alignUp16(dataStart);
    ByteReader infoReader(info);
    // These 16 bytes are not checked.
    infoReader.skip(16); // hash of the unpacked data
    readBlocks(infoReader, directory, dataStart, limits);
    readNodes(infoReader, directory);
    return directory;
}

Container openUnityFs(std::span<const uint8_t> file, std::size_t afterSignature,
                      const ContainerLimits& limits) {
    UnityFsDirectory directory = readUnityFsDirectory(file, afterSignature, limits);
    Container container;
    container.kind = ContainerKind::UnityFS;
    container.formatVersion = directory.version;
    container.engineVersion = directory.engineVersion;
    // The first block's kind is used, or the info's kind when there are no blocks.
    container.compression = directory.blocks.empty() ? directory.infoCompression
                                                     : directory.blocks.front().compression();
    // A declared size beyond the file is recorded, not thrown.
    if (directory.declaredFileSize > file.size())
        container.problems.push_back("the header declares " +
                                     std::to_string(directory.declaredFileSize) +
                                     " bytes, the file has only " + std::to_string(file.size()));
    // Unreadable nodes still go into files; only their problems are listed here.
    for (const InnerFile& node : directory.nodes)
        if (!node.readable())
            container.problems.push_back(node.problem);
    unpackBlocks(file, directory, limits, container);
    container.files = std::move(directory.nodes);
    return container;
}

} // namespace tarnwick::containers
