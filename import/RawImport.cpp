#include "import/RawImport.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/ByteWriter.h"
#include "assets/CellParsers.h"
#include "assets/ClassIds.h"
#include "assets/Classifier.h"
#include "assets/RowFields.h"
#include "import/FailureLine.h"
#include "import/Rebuild.h"
#include "import/RowObject.h"

#include <algorithm>
#include <limits>

namespace tarnwick {

namespace {

constexpr std::size_t int32Limit = std::numeric_limits<int32_t>::max();

// The classes whose data window is preceded by its own 32-bit length: text assets, shaders and
// audio clips whose sound lies inside the object.
bool hasLengthPrefixedWindow(int32_t classId) {
    return classId == ClassId::shader || classId == ClassId::textAsset ||
           classId == ClassId::audioClip;
}

struct RowRequest {
    std::string magic;
    std::vector<uint8_t> replacement;
    int32_t size = 0;
    int32_t offset = 0;
    int32_t tablePosition = 0;
};

// Everything the import needs, read before the image is touched.
RowRequest readRequest(const RowCells& row, const OutputFolder& folder, FileSystem& disk,
                       const ImportFiles& files) {
    const RowFields fields(row);
    const std::string file = files.relativePathOf(fields.text(colNumber), fields.filename());
    checkRelativePath(folder, file);
    RowRequest request;
    request.replacement = disk.readFile(outputPath(folder, file));
    request.size = fields.size();
    request.offset = fields.offset();
    request.tablePosition = fields.tablePosition();
    request.magic = fields.magic();
    return request;
}

// The old object split around its data window: the stored name, the bytes between the name and
// the window, and the replacement in the window's place.
RebuildParts partsOf(std::span<const uint8_t> image, const RowObject& object,
                     std::span<const uint8_t> replacement) {
    const auto objectStart = static_cast<std::size_t>(object.entry.entryOffset);
    const auto windowStart = static_cast<std::size_t>(object.found.entryOffset);
    RebuildParts parts;
    parts.data = replacement;
    parts.named = windowStart > objectStart;
    if (parts.named) {
        const auto nameLength =
            static_cast<std::size_t>(ByteReader(image, objectStart).readI32LE());
        const std::size_t nameEnd = objectStart + 4 + (nameLength + 3) / 4 * 4;
        parts.name = image.subspan(objectStart + 4, nameLength);
        parts.middle = image.subspan(nameEnd, windowStart - nameEnd);
    }
    parts.lengthPrefixed = hasLengthPrefixedWindow(object.entry.entryClassId);
    return parts;
}

void checkRebuildPossible(const RowObject& object, const RowRequest& request,
                          RebuildLayout layout) {
    if (object.table.layout == TableLayout::Trailing)
        throw UnsupportedFormatError(
            "entry " + std::to_string(object.entry.entryIndex) +
            ": the object table of this file is found from the end of the file, so nothing can "
            "be appended after it; only a file of the object's size (" +
            std::to_string(request.size) + " bytes) can be imported");
    if (layout == RebuildLayout::B && request.magic == "53595322" && request.replacement.size() < 4)
        throw UnsupportedFormatError("a text with MAGIC 53595322 needs at least 4 bytes, the file "
                                     "has " +
                                     std::to_string(request.replacement.size()));
}

// The header's version string runs from position 20 to its zero byte, followed by the platform
// field. A damaged header whose string runs into the object table would have the entry's offset
// and size written into the string: the file would then read as another version, or as no
// serialized file at all, and the entry would be lost.
void checkEntryOutsideHeader(const RowObject& object, const RowRequest& request) {
    const AssetsHeader& header = object.table.header;
    const std::size_t headerEnd = 20 + header.versionString.size() + 1 + 4;
    const std::size_t field =
        entryOffsetFieldPosition(header.formatVersion, object.entry.tablePosition);
    if (field < headerEnd)
        throw DamagedFileError(
            "entry " + std::to_string(object.entry.entryIndex) + ": its table entry at position " +
            std::to_string(object.entry.tablePosition) +
            " lies inside the header's version string and platform field (positions 20 to " +
            std::to_string(headerEnd) +
            "), so its offset and size cannot be rewritten; only a file of the object's size (" +
            std::to_string(request.size) + " bytes) can be imported");
}

void checkFitsInt32(const RowObject& object, const RebuiltObject& rebuilt) {
    const auto dataOffset = static_cast<int64_t>(object.table.header.dataOffset);
    const int64_t relative = static_cast<int64_t>(rebuilt.objectStart) - dataOffset;
    if (rebuilt.newImageSize > int32Limit || relative < 0 || relative > int64_t{int32Limit})
        throw UnsupportedFormatError("the rebuilt object would make the file " +
                                     std::to_string(rebuilt.newImageSize) +
                                     " bytes long, beyond the 32-bit offsets of the format");
}

// The appended object must read back as an object of its class, with the replacement as its data
// window; the classifier reads only inside the object, so it is checked in the appended bytes
// before the image changes. A replacement too short for a field the reader takes from the window
// (a texture's format), an audio clip that would be as long as a reference into the .resS file,
// or name alignment that does not match the reader's (the MAGIC table of "Fix Import (test)"
// unchecked) would leave an entry whose data is not the file that was imported.
void checkReadsBack(const RowObject& object, const RebuiltObject& rebuilt, std::size_t imageSize,
                    std::span<const uint8_t> replacement) {
    EntryClassification found = entryWindowOf(object.entry);
    found.entryOffset = static_cast<int32_t>(rebuilt.objectStart - imageSize);
    found.entrySize = static_cast<int32_t>(rebuilt.objectSize);
    const std::string unreadable = "entry " + std::to_string(object.entry.entryIndex) +
                                   ": a file of " + std::to_string(replacement.size()) +
                                   " bytes would make an object that cannot be read back (";
    try {
        distTYPE(rebuilt.bytes, object.entry.entryClassId, found);
    } catch (const DamagedFileError& error) {
        throw UnsupportedFormatError(unreadable + error.what() + ")");
    }
    if (found.entryInResS)
        throw UnsupportedFormatError(unreadable +
                                     "it would be taken for a reference into the .resS file)");
    const std::span<const uint8_t> window =
        std::span<const uint8_t>(rebuilt.bytes)
            .subspan(static_cast<std::size_t>(found.entryOffset),
                     static_cast<std::size_t>(found.entrySize));
    const std::span<const uint8_t> expected = replacement.first(rebuilt.windowLength);
    if (!std::ranges::equal(window, expected))
        throw UnsupportedFormatError(
            "entry " + std::to_string(object.entry.entryIndex) +
            ": the rebuilt object would not read back as the imported file (the reader would "
            "find " +
            std::to_string(window.size()) + " bytes of data where the file has " +
            std::to_string(expected.size()) +
            "): the zero bytes after its name differ from the alignment the reader expects, which "
            "\"Fix Import (test)\" writes; nothing was changed");
}

// Appends the object and redirects the entry. Only the reservation can fail, before any change.
void applyRebuild(std::vector<uint8_t>& image, const RowObject& object,
                  const RebuiltObject& rebuilt) {
    image.reserve(rebuilt.newImageSize);
    image.insert(image.end(), rebuilt.bytes.begin(), rebuilt.bytes.end());
    const std::size_t field =
        entryOffsetFieldPosition(object.table.header.formatVersion, object.entry.tablePosition);
    putValue(image, field,
             static_cast<uint32_t>(rebuilt.objectStart) -
                 static_cast<uint32_t>(object.table.header.dataOffset),
             4, false);
    putValue(image, field + 4, static_cast<uint32_t>(rebuilt.objectSize), 4, false);
    putValue(image, 4, static_cast<uint32_t>(rebuilt.newImageSize), 4, true);
}

RawImportOutcome doneOutcome(std::string_view message) {
    RawImportOutcome outcome;
    outcome.succeeded = true;
    outcome.message = message;
    return outcome;
}

RawImportOutcome importRow(std::vector<uint8_t>& image, const RowCells& row,
                           const OutputFolder& folder, RawImportOptions options, FileSystem& disk,
                           const ImportFiles& files) {
    const RowRequest request = readRequest(row, folder, disk, files);
    const RowObject object =
        findRowObject(image, request.tablePosition, request.offset, request.size);
    RawImportOutcome outcome;
    if (request.replacement.size() == static_cast<std::size_t>(request.size)) {
        std::copy(request.replacement.begin(), request.replacement.end(),
                  image.begin() + request.offset);
        outcome = doneOutcome(rawImportDoneMessage);
    } else {
        const RebuildLayout layout = rebuildLayoutFor(object.table.header.formatVersion);
        checkRebuildPossible(object, request, layout);
        checkEntryOutsideHeader(object, request);
        const RebuiltObject rebuilt =
            rebuildObject(layout, image.size(), partsOf(image, object, request.replacement),
                          {options.fixImport, request.magic});
        checkFitsInt32(object, rebuilt);
        checkReadsBack(object, rebuilt, image.size(), request.replacement);
        applyRebuild(image, object, rebuilt);
        outcome = doneOutcome(layout == RebuildLayout::A ? rawImportDoneLayoutAMessage
                                                         : rawImportDoneMessage);
        outcome.fileSizeText = "File Size: " + std::to_string(rebuilt.newImageSize);
    }
    outcome.refreshedRow = rowKeepingFilename(
        buildObjectRow(image, decodeEntry(image, object.table, object.entry.entryIndex),
                       folder.assetsBaseName)
            .cells,
        row.cell(colFilename));
    return outcome;
}

} // namespace

RowCells rowKeepingFilename(const RowCells& rebuilt, std::string_view filename) {
    RowCells row;
    for (int column = colNumber; column <= colMagic; ++column)
        row.append(column == colFilename ? filename : rebuilt.cell(column));
    return row;
}

RawImportOutcome importFromOriginalFormat(std::vector<uint8_t>& image, const RowCells& row,
                                          const OutputFolder& folder, RawImportOptions options,
                                          FileSystem& disk, const ImportFiles& files) {
    try {
        return importRow(image, row, folder, options, disk, files);
    } catch (const std::exception& failure) {
        RawImportOutcome outcome;
        outcome.logLine = failureLogLine(failure);
        return outcome;
    }
}

} // namespace tarnwick
