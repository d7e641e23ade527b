#pragma once

#include "assets/ObjectInfo.h"
#include "import/ModelImport.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tarnwick {

// The steps the imports into a model file share: finding an entry's object, checking a rebuilt
// object before it is used, appending it, and pointing a streamed range at new data.

// One entry of the model with its bytes and what reading it needs.
struct EntryObject {
    int32_t number = 0;
    ObjectEntry entry;
    std::span<const uint8_t> object;
    ObjectContext context;
};

// Entry `entryNumber` (1-based) of the target. CellTextError for a number the file does not have;
// DamagedFileError when its bytes lie outside the file or its type is not in the type list.
EntryObject entryObject(ModelTarget target, int32_t entryNumber);

// Checks that `rebuilt`, in place of the entry's object, reads as an object of its class: through
// the type tree to its last byte, through its class's reader with as many bytes left unread as
// the old object left, and `holdsReplacement` true for it. Throws UnsupportedFormatError naming
// the entry otherwise.
void checkReadsBack(const EntryObject& entry, std::span<const uint8_t> rebuilt,
                    const std::function<bool(const EntryObject&)>& holdsReplacement);

// Appends the rebuilt object of entry `entryNumber` to the file (from a multiple of 16), points
// its entry at it and writes the new file size, in the bytes and in the model. Throws
// UnsupportedFormatError, with nothing changed, when the offsets or the size would not fit the
// format's fields.
void appendRebuiltObject(ModelTarget target, int32_t entryNumber, std::vector<uint8_t> rebuilt);

// The object with its length-prefixed block at `content` replaced, in a release layout: the
// block is followed by alignment, so everything after it starts at a multiple of four in both.
std::vector<uint8_t> withBlockReplaced(std::span<const uint8_t> object, ByteRange content,
                                       std::span<const uint8_t> replacement, bool bigEndian);

// Writes an unsigned number into the field `field` (its position and width) inside `object`.
// UnsupportedFormatError, with nothing written, when the value does not fit.
void writeNumberField(std::span<uint8_t> object, ByteRange field, uint64_t value, bool bigEndian);

// Writes `offset` and `size` into a streamed range's fields inside `object` (where the reader
// found them). UnsupportedFormatError, with nothing written, when a value does not fit its field.
void writeStreamedRange(std::span<uint8_t> object, const StreamedFields& fields, uint64_t offset,
                        uint64_t size, bool bigEndian);

} // namespace tarnwick
