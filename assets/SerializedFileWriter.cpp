/*
 * Writes an object entry's offset and size fields, and the header's file size, back into a file
 * image, at the positions and widths the reader decodes them from, so a moved or resized object
 * stays reachable.
 */
#include "assets/SerializedFileWriter.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteWriter.h"

#include <string>

namespace tarnwick {

std::size_t entryOffsetFieldPosition(const SerializedFile& file, const ObjectEntry& object) {
    const bool widePathId = file.header.formatVersion >= 14 || file.bigIds;
    // The offset field follows the path id, which is 8 bytes from format 14 or with big ids and 4
    // otherwise. Example: an entry at 1000 in format 17 has its offset field at 1008.
    return object.tablePosition + (widePathId ? 8 : 4);
}

void writeEntryWindow(std::span<uint8_t> image, const SerializedFile& file,
                      const ObjectEntry& object, uint64_t offset, uint32_t size) {
    const SerializedHeader& header = file.header;
    if (offset < header.dataOffset)
        throw DamagedFileError("the offset " + std::to_string(offset) +
                               " lies before the data offset " + std::to_string(header.dataOffset));
    // The entry stores the offset relative to the data offset, and readEntry adds it back when
    // reading.
    const uint64_t relative = offset - header.dataOffset;
    const std::size_t offsetWidth = header.formatVersion >= 22 ? 8 : 4;
    if (offsetWidth == 4 && relative > UINT32_MAX)
        throw DamagedFileError("the offset " + std::to_string(offset) +
                               " does not fit the 32-bit offset of format " +
                               std::to_string(header.formatVersion));
    const std::size_t position = entryOffsetFieldPosition(file, object);
    putValue(image, position, relative, offsetWidth, header.bigEndian);
    // The size follows the offset directly: 4 bytes after the offset field's start before format
    // 22, 8 from 22.
    putValue(image, position + offsetWidth, size, 4, header.bigEndian);
}

void writeFileSize(std::span<uint8_t> image, const SerializedFile& file, uint64_t fileSize) {
    // The header sizes are big-endian in every format: at 24 and 8 bytes wide in the 48-byte
    // header of format 22, at 4 and 4 bytes wide before it.
    if (file.header.formatVersion >= 22) {
        putValue(image, 24, fileSize, 8, true);
        return;
    }
    if (fileSize > UINT32_MAX)
        throw DamagedFileError("the file size " + std::to_string(fileSize) +
                               " does not fit the 32-bit header of format " +
                               std::to_string(file.header.formatVersion));
    putValue(image, 4, fileSize, 4, true);
}

} // namespace tarnwick
