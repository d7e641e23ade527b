/*
 * Shared steps of the model imports. One finds an entry's object bytes and reading context by its
 * 1-based number. Another replaces a length-prefixed block. Another refuses a rebuilt object
 * unless it reads back. Another appends a rebuilt object at a 16-byte boundary and repoints its
 * entry and the file size. The last writes numbers into fixed-width fields only when they fit. The
 * import itself calls checkReadsBack before appendRebuiltObject, so a refused object never reaches
 * the file.
 */
#include "import/ModelObjectEdit.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteWriter.h"
#include "assets/ClassIds.h"
#include "assets/SerializedFileWriter.h"

#include <algorithm>
#include <limits>
#include <string>

namespace tarnwick {

namespace {

std::string entryLabel(int32_t number) {
    return "entry " + std::to_string(number);
}

// The position after the last field the class's reader takes; the object's size for a class
// without one.
std::size_t classReaderEnd(int32_t classId, std::span<const uint8_t> object,
                           const ObjectContext& context) {
    // checkReadsBack compares how many bytes a class's reader leaves unread. Font's reader is run
    // only so that it throws on a damaged object, and the whole object counts as read.
    switch (classId) {
    case ClassId::texture2D:
        return readTexture2D(object, context).end;
    case ClassId::textAsset:
        return readTextAsset(object, context).end;
    case ClassId::audioClip:
        return readAudioClip(object, context).end;
    case ClassId::font:
        readFont(object, context);
        return object.size();
    default:
        return object.size();
    }
}

bool fits(ByteRange field, uint64_t value) {
    // A field of 8 or more bytes holds any 64-bit value; the guard also avoids shifting by 64. A
    // 4-byte field cannot take 0x1_0000_0000, because shifting it right by 32 leaves 1.
    return field.size >= 8 || value >> (8 * field.size) == 0;
}

} // namespace

std::vector<uint8_t> withBlockReplaced(std::span<const uint8_t> object, ByteRange content,
                                       std::span<const uint8_t> replacement, bool bigEndian) {
    // content.offset must be at least 4: the 32-bit length sits just before the content. For
    // example, content at 20 with size 5 has its length at 16, and the old block ends at (25 + 3)
    // / 4 × 4 = 28, capped at the object's size.
    const std::size_t start = content.offset - 4;
    const std::size_t oldEnd =
        std::min<std::size_t>((content.offset + content.size + 3) / 4 * 4, object.size());
    ByteWriter out(std::vector<uint8_t>(object.begin(), object.begin() + start));
    out.setBigEndian(bigEndian);
    // The new block is its length, its bytes and padding to 4, followed by the object's bytes from
    // the old block's end.
    out.i32(static_cast<int32_t>(replacement.size())).bytes(replacement).alignTo4();
    out.bytes(object.subspan(oldEnd));
    return out.take();
}

EntryObject entryObject(ModelTarget target, int32_t entryNumber) {
    const SerializedFile& file = target.file;
    // Entry numbers are 1-based. The range is checked before indexing, so 0 or a number past the
    // last object throws CellTextError.
    if (entryNumber < 1 || static_cast<std::size_t>(entryNumber) > file.objects.size())
        throw CellTextError("the file has no entry " + std::to_string(entryNumber) + " (" +
                            std::to_string(file.objects.size()) + " entries)");
    EntryObject found;
    found.number = entryNumber;
    found.entry = file.objects[static_cast<std::size_t>(entryNumber) - 1];
    if (!file.typeOf(found.entry))
        throw DamagedFileError(entryLabel(entryNumber) + ": its type " +
                               std::to_string(found.entry.typeId) + " is not in the type list");
    found.object = file.objectBytes(target.bytes, found.entry);
    found.context = contextOf(file, found.entry);
    return found;
}

void checkReadsBack(const EntryObject& entry, std::span<const uint8_t> rebuilt,
                    const std::function<bool(const EntryObject&)>& holdsReplacement) {
    const std::string refusal = entryLabel(entry.number) + ": the rebuilt object (" +
                                std::to_string(rebuilt.size()) + " bytes) would not read back";
    // The copy keeps the entry's context and takes the rebuilt bytes and their size, so the
    // predicate reads it as the file would after the append.
    EntryObject again = entry;
    again.object = rebuilt;
    again.entry.size = static_cast<uint32_t>(rebuilt.size());
    try {
        if (rebuilt.size() > std::numeric_limits<uint32_t>::max())
            throw UnsupportedFormatError("it is longer than an entry's 32-bit size");
        if (entry.context.tree) {
            const std::size_t end =
                ObjectFields::read(*entry.context.tree, rebuilt, entry.context.bigEndian).end();
            if (end != rebuilt.size())
                throw UnsupportedFormatError("its type tree ends at " + std::to_string(end));
        }
        // The bytes left unread after the class reader must match between the old and the rebuilt
        // object. For example, an old object of 100 bytes whose reader ends at 96 requires a
        // rebuilt 120-byte object to end at 116.
        const std::size_t oldTail =
            entry.object.size() - classReaderEnd(entry.entry.classId, entry.object, entry.context);
        const std::size_t newTail =
            rebuilt.size() - classReaderEnd(entry.entry.classId, rebuilt, entry.context);
        if (oldTail != newTail)
            throw UnsupportedFormatError("its class's layout leaves " + std::to_string(newTail) +
                                         " bytes unread instead of " + std::to_string(oldTail));
        if (!holdsReplacement(again))
            throw UnsupportedFormatError("its data would not be the imported file");
    } catch (const std::runtime_error& error) {
        // Any std::runtime_error raised by the checks or the readers becomes one refusal that
        // names the entry and the rebuilt size.
        throw UnsupportedFormatError(refusal + " (" + error.what() + "); nothing was changed");
    }
}

void appendRebuiltObject(ModelTarget target, int32_t entryNumber, std::vector<uint8_t> rebuilt) {
    SerializedFile& file = target.file;
    ObjectEntry& entry = file.objects[static_cast<std::size_t>(entryNumber) - 1];
    const std::size_t oldSize = target.bytes.size();
    // The object starts at the file's end rounded up to 16, so a file of 1001 bytes places it at
    // 1008. The gap is filled with zeros by the resize.
    const std::size_t start = (oldSize + 15) / 16 * 16;
    const uint64_t newSize = start + rebuilt.size();
    const bool wideOffsets = file.header.formatVersion >= 22;
    // Before format 22, both the new file size and the object's offset past dataOffset must fit 32
    // bits.
    if (start < file.header.dataOffset ||
        (!wideOffsets && (newSize > std::numeric_limits<uint32_t>::max() ||
                          start - file.header.dataOffset > std::numeric_limits<uint32_t>::max())))
        throw UnsupportedFormatError(entryLabel(entryNumber) +
                                     ": the rebuilt object would make "
                                     "the file " +
                                     std::to_string(newSize) +
                                     " bytes long, beyond the 32-bit offsets of format " +
                                     std::to_string(file.header.formatVersion));
    target.bytes.reserve(static_cast<std::size_t>(newSize));
    target.bytes.resize(start, 0);
    target.bytes.insert(target.bytes.end(), rebuilt.begin(), rebuilt.end());
    const auto size = static_cast<uint32_t>(rebuilt.size());
    // If writing the entry or the file size throws, the bytes are cut back to their old length.
    // The model's entry and header are updated only after both writes succeed.
    try {
        writeEntryWindow(target.bytes, file, entry, start, size);
        writeFileSize(target.bytes, file, newSize);
    } catch (const DamagedFileError&) {
        target.bytes.resize(oldSize);
        throw;
    }
    entry.offset = start;
    entry.size = size;
    file.header.fileSize = newSize;
}

void writeNumberField(std::span<uint8_t> object, ByteRange field, uint64_t value, bool bigEndian) {
    // The value must fit the field's width, and the field must lie inside the object.
    if (!fits(field, value) || field.offset + field.size > object.size())
        throw UnsupportedFormatError("the value " + std::to_string(value) +
                                     " does not fit the field at +" + std::to_string(field.offset));
    putValue(object, field.offset, value, field.size, bigEndian);
}

void writeStreamedRange(std::span<uint8_t> object, const StreamedFields& fields, uint64_t offset,
                        uint64_t size, bool bigEndian) {
    // A field of size 0 means the layout has no such field to repoint.
    if (fields.offset.size == 0 || fields.size.size == 0)
        throw UnsupportedFormatError("the object's layout has no offset and size of its streamed "
                                     "data to point at new data");
    if (!fits(fields.offset, offset) || !fits(fields.size, size) ||
        fields.offset.offset + fields.offset.size > object.size() ||
        fields.size.offset + fields.size.size > object.size())
        throw UnsupportedFormatError("the streamed data would lie at " + std::to_string(offset) +
                                     " with " + std::to_string(size) +
                                     " bytes, beyond the object's offset and size fields");
    putValue(object, fields.offset.offset, offset, fields.offset.size, bigEndian);
    putValue(object, fields.size.offset, size, fields.size.size, bigEndian);
}

} // namespace tarnwick
