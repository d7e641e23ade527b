/*
 * Rebuilds a UnityFS archive around new inner files. The original's directory is read with default
 * limits for its version strings, flags and block sizes. The entries are joined end to end and cut
 * into blocks by packBlocks at a size chosen from the original. A new blocks info lists those
 * blocks and the entries at consecutive offsets, and is compressed. The original bytes up to the
 * signature are copied, then the header, info and blocks are written. The total size field is
 * patched last.
 */
#include "assets/containers/UnityFsWriter.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteWriter.h"
#include "assets/containers/BlockPacker.h"
#include "assets/containers/Compressors.h"
#include "assets/containers/UnityFsReader.h"

#include <algorithm>

namespace tarnwick::containers {

namespace {

// Always set in the written flags.
constexpr uint32_t combinedDirectoryFlag = 0x40;
// Kept from the original: blocks info at the end, old web-plugin compatibility, aligned data.
constexpr uint32_t keptArchiveFlags = 0x80 | 0x100 | 0x200;
constexpr uint32_t blocksInfoAtEndFlag = 0x80;
constexpr uint32_t blockDataAlignedFlag = 0x200;
// 131,072 bytes.
constexpr std::size_t chunkBlockSize = 128 * 1024;
constexpr std::size_t largestBlock = std::size_t{1} << 30;
constexpr std::size_t blocksInfoHashSize = 16;

// Runs before the original is read, so an unwritable kind fails first.
void checkBlockCompression(Compression kind) {
    switch (kind) {
    case Compression::None:
    case Compression::Lzma:
    case Compression::Lz4:
    case Compression::Lz4HC:
        return;
    default:
        throw UnsupportedFormatError(std::string("bundle blocks cannot be written with ") +
                                     compressionName(kind) + " compression");
    }
}

// The blocks info is packed like the original's, except that an uncompressed bundle gets an
// uncompressed directory and LZHAM (which nothing here writes) becomes LZ4HC.
Compression blocksInfoCompression(Compression original, Compression blocks) {
    // For example, LZMA info with None blocks gives None, and LZHAM info with LZ4 blocks gives
    // LZ4HC.
    if (blocks == Compression::None)
        return Compression::None;
    if (original == Compression::Lzham || original == Compression::None)
        return Compression::Lz4HC;
    return original;
}

// Sizes are narrowed to u32 in the block table. Node offsets are running sums: entries of 100 and
// 40 bytes get offsets 0 and 100.
std::vector<uint8_t> blocksInfo(const std::vector<PackedBlock>& blocks,
                                std::span<const ContainerEntry> entries) {
    ByteWriter info;
    info.setBigEndian(true);
    // The hash of the unpacked data: zeros, as in every bundle Unity wrote that was seen here.
    info.zeros(blocksInfoHashSize);
    info.u32(static_cast<uint32_t>(blocks.size()));
    for (const PackedBlock& block : blocks)
        info.u32(block.unpackedSize)
            .u32(static_cast<uint32_t>(block.bytes.size()))
            .u16(block.flags);
    info.u32(static_cast<uint32_t>(entries.size()));
    uint64_t offset = 0;
    for (const ContainerEntry& entry : entries) {
        info.u64(offset).u64(entry.bytes.size()).u32(entry.flags).zeroTerminated(entry.name);
        offset += entry.bytes.size();
    }
    return info.take();
}

// The inner files end to end, as the nodes address them.
JoinedBytes joinedEntries(std::span<const ContainerEntry> entries) {
    std::vector<std::span<const uint8_t>> parts;
    parts.reserve(entries.size());
    for (const ContainerEntry& entry : entries)
        parts.push_back(entry.bytes);
    return JoinedBytes(std::move(parts));
}

// The archive after the original's signature: header, blocks info and blocks in the places
// `flags` give.
void writeArchive(const UnityFsDirectory& directory, uint32_t flags,
                  const std::vector<uint8_t>& info, const std::vector<uint8_t>& packedInfo,
                  const std::vector<PackedBlock>& blocks, ByteWriter& out) {
    const bool infoAtEnd = flags & blocksInfoAtEndFlag;
    out.u32(directory.version)
        .zeroTerminated(directory.playerVersion)
        .zeroTerminated(directory.engineVersion);
    // The u64 size is written as zero and patched at the end.
    const std::size_t sizePosition = out.size();
    out.u64(0)
        .u32(static_cast<uint32_t>(packedInfo.size()))
        .u32(static_cast<uint32_t>(info.size()));
    out.u32(flags);
    // Matches the reader's version 7 and up header alignment.
    if (directory.version >= 7)
        out.alignTo16();
    if (!infoAtEnd)
        out.bytes(packedInfo);
    if (flags & blockDataAlignedFlag)
        out.alignTo16();
    for (const PackedBlock& block : blocks)
        out.bytes(block.bytes);
    if (infoAtEnd)
        out.bytes(packedInfo);
    // out also holds the copied signature bytes, so this is the whole file's size.
    out.putU64(sizePosition, out.size());
}

} // namespace

// For example, original sizes {131072, 131072, 5000} give 131072. A single LZMA block rewritten as
// LZMA uses dataSize clamped to 1 byte through 1 GiB. Anything else, including a zero first size,
// gives 128 KiB.
std::size_t rebuiltBlockSize(const std::vector<uint32_t>& originalBlockSizes,
                             Compression originalCompression, Compression wanted,
                             uint64_t dataSize) {
    if (originalBlockSizes.size() > 1 && originalBlockSizes.front() > 0)
        return std::min<std::size_t>(originalBlockSizes.front(), largestBlock);
    if (wanted == Compression::Lzma && originalCompression == Compression::Lzma)
        return static_cast<std::size_t>(std::clamp<uint64_t>(dataSize, 1, largestBlock));
    return chunkBlockSize;
}

std::vector<uint8_t> writeUnityFs(std::span<const uint8_t> original, std::size_t afterSignature,
                                  std::span<const ContainerEntry> entries,
                                  const ContainerWriteOptions& options) {
    checkBlockCompression(options.blocks);
    // Default limits are used.
    const UnityFsDirectory directory = readUnityFsDirectory(original, afterSignature, {});
    std::vector<uint32_t> originalSizes;
    for (const UnityFsBlock& block : directory.blocks)
        originalSizes.push_back(block.unpackedSize);
    const Compression originalCompression =
        directory.blocks.empty() ? Compression::None : directory.blocks.front().compression();

    const JoinedBytes data = joinedEntries(entries);
    const std::size_t blockSize =
        rebuiltBlockSize(originalSizes, originalCompression, options.blocks, data.size());
    const std::vector<PackedBlock> blocks =
        packBlocks(data, blockSize, options.blocks, options.threads);

    const Compression infoKind = blocksInfoCompression(directory.infoCompression, options.blocks);
    const std::vector<uint8_t> info = blocksInfo(blocks, entries);
    const std::vector<uint8_t> packedInfo = compressBlock(infoKind, info);
    const uint32_t flags = (directory.flags & keptArchiveFlags) | combinedDirectoryFlag |
                           static_cast<uint32_t>(infoKind);
    ByteWriter out;
    out.setBigEndian(true);
    // The 256 bytes are room for the header; the signature bytes are not counted.
    std::size_t packedTotal = packedInfo.size() + 256;
    for (const PackedBlock& block : blocks)
        packedTotal += block.bytes.size();
    out.reserve(packedTotal);
    out.bytes(original.first(afterSignature));
    writeArchive(directory, flags, info, packedInfo, blocks, out);
    return out.take();
}

} // namespace tarnwick::containers
