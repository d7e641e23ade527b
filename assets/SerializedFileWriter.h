#pragma once

#include "assets/SerializedFile.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// Rewrites of the places the reader decodes, beside it: an object's offset and size in its
// entry, and the header's file size. They write into `image` in the file's own layout (32-bit
// offsets before format 22, 64-bit from it; the metadata's byte order) and throw
// DamagedFileError when a value does not fit its field or the field lies outside the image.

// Points the entry at `offset` (absolute, at or after the data offset) with `size` bytes.
void writeEntryWindow(std::span<uint8_t> image, const SerializedFile& file,
                      const ObjectEntry& object, uint64_t offset, uint32_t size);

void writeFileSize(std::span<uint8_t> image, const SerializedFile& file, uint64_t fileSize);

// Position of the entry's offset field; its size field follows the offset.
std::size_t entryOffsetFieldPosition(const SerializedFile& file, const ObjectEntry& object);

} // namespace tarnwick
