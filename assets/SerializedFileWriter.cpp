#include "assets/SerializedFileWriter.h"

#include "assets/AssetsErrors.h"

#include <string>

namespace tarnwick {

namespace {

void put(std::span<uint8_t> image, std::size_t position, uint64_t value, std::size_t width,
         bool bigEndian) {
    if (position > image.size() || width > image.size() - position)
        throw DamagedFileError("the field at position " + std::to_string(position) +
                               " lies outside the file (" + std::to_string(image.size()) +
                               " bytes)");
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        image[position + i] = static_cast<uint8_t>(value >> shift);
    }
}

} // namespace

std::size_t entryOffsetFieldPosition(const SerializedFile& file, const ObjectEntry& object) {
    const bool widePathId = file.header.formatVersion >= 14 || file.bigIds;
    return object.tablePosition + (widePathId ? 8 : 4);
}

void writeEntryWindow(std::span<uint8_t> image, const SerializedFile& file,
                      const ObjectEntry& object, uint64_t offset, uint32_t size) {
    const SerializedHeader& header = file.header;
    if (offset < header.dataOffset)
        throw DamagedFileError("the offset " + std::to_string(offset) +
                               " lies before the data offset " + std::to_string(header.dataOffset));
    const uint64_t relative = offset - header.dataOffset;
    const std::size_t offsetWidth = header.formatVersion >= 22 ? 8 : 4;
    if (offsetWidth == 4 && relative > UINT32_MAX)
        throw DamagedFileError("the offset " + std::to_string(offset) +
                               " does not fit the 32-bit offset of format " +
                               std::to_string(header.formatVersion));
    const std::size_t position = entryOffsetFieldPosition(file, object);
    put(image, position, relative, offsetWidth, header.bigEndian);
    put(image, position + offsetWidth, size, 4, header.bigEndian);
}

void writeFileSize(std::span<uint8_t> image, const SerializedFile& file, uint64_t fileSize) {
    if (file.header.formatVersion >= 22) {
        put(image, 24, fileSize, 8, true);
        return;
    }
    if (fileSize > UINT32_MAX)
        throw DamagedFileError("the file size " + std::to_string(fileSize) +
                               " does not fit the 32-bit header of format " +
                               std::to_string(file.header.formatVersion));
    put(image, 4, fileSize, 4, true);
}

} // namespace tarnwick
