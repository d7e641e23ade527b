/*
 * Copies objects of an opened assets file to disk for the export commands, one row at a time. Each
 * row takes one of three routes, which extractRow tries in this order: an entry read through the
 * file's model, a range that a companion holds, or the SIZE bytes at OFFSET of the file image.
 * Every route checks the relative path first, makes folders through a FolderMaker, lets
 * chooseFreeRelativePath pick an unused name, then records and logs what it wrote. The
 * ExtractionTarget carries the shared state: the sink for texts, the optional record of written
 * paths and the optional gap counters.
 */
#include "export/Extraction.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/ClassIds.h"
#include "assets/Classifier.h"
#include "assets/ModelObjects.h"
#include "export/FontConverter.h"
#include "export/TextureFiles.h"

#include <cctype>
#include <cstdio>
#include <optional>

namespace tarnwick {

namespace {

// Bounds-checks the object's bytes against the source, taking the sum in 64 bits so a large offset
// plus a large size cannot wrap round. For example, offset 100 with size 50 in a 120-byte source
// ends at 150 and is refused, while size 20 ends exactly at 120 and is accepted.
std::span<const uint8_t> dataWindow(std::span<const uint8_t> source, std::string_view sourceName,
                                    std::string_view relativePath, int32_t offset, int32_t size) {
    const std::string object = "Cannot extract '" + std::string(relativePath) + "': ";
    if (size < 0)
        throw DamagedFileError(object + "its size " + std::to_string(size) + " is negative");
    if (offset < 0 || int64_t(offset) + size > int64_t(source.size()))
        throw DamagedFileError(object + "its data (offset " + std::to_string(offset) + ", " +
                               std::to_string(size) + " bytes) lies outside " +
                               std::string(sourceName) + " (" + std::to_string(source.size()) +
                               " bytes)");
    return source.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

// Makes the folders of the output files, refusing a symbolic link among the folders below the
// output folder: the files go inside it, never where a link leads. The objects of one command
// mostly share a folder, so it is made once, not once per object.
class FolderMaker {
  public:
    void make(FileSystem& fileSystem, const OutputFolder& output, std::string_view relativePath) {
        const std::filesystem::path relativeFolder =
            std::filesystem::path(relativePath).parent_path();
        const std::filesystem::path folder = output.appFolder / relativeFolder;
        // Consecutive objects in the same folder skip both the link check and the folder creation;
        // made_ is kept only per FolderMaker.
        if (folder == made_)
            return;
        std::filesystem::path below = output.appFolder;
        // Each folder from the first one below the output folder down to the object's own is
        // checked before anything is created; the output folder itself is not checked.
        for (const std::filesystem::path& name : relativeFolder) {
            below /= name;
            if (fileSystem.entryAt(below) == PathEntry::link)
                throw FileIoError("Cannot extract into \"" + below.string() +
                                  "\": a symbolic link is in its place, and it is not followed");
        }
        fileSystem.createFolders(folder);
        made_ = folder;
    }

  private:
    std::filesystem::path made_;
};

// Creates the folders of the path, picks a free name and writes the bytes to a file created new
// there; returns the name. A link at the name, even one that leads nowhere, is refused.
std::string writeObjectFile(const ExtractionTarget& target, FolderMaker& folders,
                            std::string_view relativePath, std::span<const uint8_t> bytes) {
    // The order is folders, then a free name, then a new file; the returned name can differ from
    // relativePath when the duplicate rule renames it.
    folders.make(target.fileSystem, target.folder, relativePath);
    const std::string chosen =
        chooseFreeRelativePath(target.fileSystem, target.folder, relativePath);
    target.fileSystem.createNewFile(outputPath(target.folder, chosen), bytes);
    return chosen;
}

void recordWritten(const ExtractionTarget& target, std::string_view number,
                   std::string_view filename, std::string_view written) {
    // Passes the row's number, its FILENAME cell and the path actually written to the record,
    // which stays null when nothing is to be kept.
    if (target.extracted)
        target.extracted->remember(number, filename, written);
}

void convertFont(const ExtractionTarget& target, std::span<const uint8_t> bytes,
                 const std::string& relativePath) {
    const std::filesystem::path base = outputPath(target.folder, relativePath);
    FontConversion converted;
    try {
        // A damaged-font error is rethrown with the output path in front, so the message names the
        // object.
        converted = FONTS_convert(bytes, relativePath);
    } catch (const DamagedFileError& error) {
        throw DamagedFileError(base.string() + ": " + error.what());
    }
    for (const std::string& line : converted.logLines)
        target.sink.log(line);
    // Both files sit beside the written object: one is its path plus the converter's extension,
    // the other its path plus .debug.
    std::filesystem::path fontFile = base, debugFile = base;
    fontFile += converted.extension;
    debugFile += ".debug";
    target.fileSystem.writeFile(fontFile, converted.fontFile);
    target.fileSystem.writeFile(
        debugFile, std::span(reinterpret_cast<const uint8_t*>(converted.debugText.data()),
                             converted.debugText.size()));
}

void countGap(const ExtractionTarget& target, int ExtractionGaps::*gap) {
    // The member pointer selects which counter to raise; with no counters attached, the gap is not
    // counted.
    if (target.gaps)
        ++(target.gaps->*gap);
}

void convertExtracted(const ExtractionContext& context, std::span<const uint8_t> bytes,
                      int32_t classId, const std::string& relativePath) {
    const ExtractionOptions& options = context.options;
    const ExtractionTarget& target = context.target;
    if (classId == ClassId::texture2D && options.convertTexToDds) {
        const std::filesystem::path texPath = outputPath(target.folder, relativePath);
        // With the test-version box cleared, the legacy writer is used and nothing is counted.
        // Only the current converter can report an unsupported texture, which shows the message
        // and counts one object as not converted.
        if (!options.texToDdsTestVersion)
            saveLegacyDds(target.fileSystem, bytes, texPath, context.argb4444);
        else if (!saveConvertedTexture(target.fileSystem, bytes,
                                       textureVersionDigits(context.versionCaption, bytes), texPath,
                                       context.argb4444)) {
            target.sink.message(std::string(unsupportedTypeMessage));
            countGap(target, &ExtractionGaps::notConverted);
        }
    }
    if (classId == ClassId::font && options.fontFix)
        convertFont(target, bytes, relativePath);
}

ObjectToExtract objectOfRow(const RowTexts& row) {
    const RowFields fields = rowFieldsOf(row);
    ObjectToExtract object;
    object.classId = fields.classId();
    object.size = fields.size();
    object.offset = fields.offset();
    object.relativePath = row.filename;
    object.number = row.number;
    return object;
}

// The entry number of a row of a file read through its model; none for the other files.
std::optional<int32_t> modelEntryOf(const ExtractionContext& context, std::string_view number) {
    // A row goes through its entry only when the file has both a model and companions and the
    // row's number cell is not empty; the entry is whatever parseCellInteger reads from that cell.
    if (!context.model || !context.companions || number.empty())
        return std::nullopt;
    return parseCellInteger(number);
}

void writeSideFile(const ExtractionTarget& target, const std::string& chosen,
                   const SideFile& side) {
    std::filesystem::path path = outputPath(target.folder, chosen);
    // The side file's extension is appended to the chosen name, so it follows a renamed object.
    path += side.extension;
    target.fileSystem.writeFile(path, side.bytes);
}

std::string extractModelObject(const ExtractionContext& context, const ObjectToExtract& object,
                               int32_t entryNumber, FolderMaker& folders) {
    const ExtractionTarget& target = context.target;
    const ModelObjectFiles files =
        modelObjectFiles(context.image, *context.model, entryNumber, *context.companions,
                         {context.options.convertTexToDds, context.options.fontFix});
    // Without data nothing is written: the failure goes to the sink, one object counts as not
    // extracted, and the empty result shows it.
    if (!files.data) {
        target.sink.fail("Cannot extract '" + object.relativePath + "': " + files.problem);
        countGap(target, &ExtractionGaps::notExtracted);
        return {};
    }
    const std::string chosen = writeObjectFile(target, folders, object.relativePath, *files.data);
    recordWritten(target, object.number, object.relativePath, chosen);
    // The logged offset is the entry's data offset cast to 32 bits, and the size is that of the
    // bytes actually written.
    target.sink.log(extractLogLine(std::to_string(files.classId),
                                   static_cast<int32_t>(files.dataOffset),
                                   std::to_string(files.data->size()), chosen));
    for (const SideFile& side : files.converted)
        writeSideFile(target, chosen, side);
    if (files.unsupportedTexture)
        target.sink.message(std::string(unsupportedTypeMessage));
    if (!files.problem.empty())
        target.sink.fail("Cannot convert '" + chosen + "': " + files.problem);
    // An unsupported texture and a conversion problem on the same object count once.
    if (files.unsupportedTexture || !files.problem.empty())
        countGap(target, &ExtractionGaps::notConverted);
    return chosen;
}

// The worker of every command: one object, checked before anything is written.
std::string extractObject(const ExtractionContext& context, const ObjectToExtract& object,
                          FolderMaker& folders) {
    // The path is checked before either route, so a rejected path writes nothing.
    checkRelativePath(context.target.folder, object.relativePath);
    if (const std::optional<int32_t> entry = modelEntryOf(context, object.number))
        return extractModelObject(context, object, *entry, folders);
    // Only objects without a model entry reach here; their OFFSET and SIZE cells give the bytes
    // inside the image.
    const std::span<const uint8_t> bytes = dataWindow(
        context.image, "the assets file", object.relativePath, object.offset, object.size);
    const std::string chosen = writeObjectFile(context.target, folders, object.relativePath, bytes);
    recordWritten(context.target, object.number, object.relativePath, chosen);
    context.target.sink.log(extractLogLine(std::to_string(object.classId), object.offset,
                                           std::to_string(object.size), chosen));
    // Conversion gets the chosen name, not the requested one, so a renamed object's converted
    // files sit beside it.
    convertExtracted(context, bytes, object.classId, chosen);
    return chosen;
}

// The companion range of a row of a file read through its table whose OFFSET names a companion
// (a Unity 5 clip's sound); none for every other row, a Unity 4 reference into the .resS included.
std::optional<StreamedRange> tableRowRange(const ExtractionContext& context, const RowTexts& row) {
    // An OFFSET cell that begins with a letter names a companion rather than a position.
    const bool namesCompanion =
        !row.offset.empty() && std::isalpha(static_cast<unsigned char>(row.offset.front()));
    // Model-read files are left to modelEntryOf, and a file without companions has nowhere to read
    // from.
    if (context.model || !context.companions || row.number.empty() || !namesCompanion)
        return std::nullopt;
    return tableStreamedRange(context.image, parseCellInteger(row.number));
}

// Writes the bytes `range` names in a companion to the row's path, as a streamed row is extracted.
std::string extractStreamedRange(const ExtractionContext& context, const RowTexts& row,
                                 const StreamedRange& range, FolderMaker& folders) {
    const ExtractionTarget& target = context.target;
    const std::vector<uint8_t> bytes = context.companions->read(range);
    const std::string chosen = writeObjectFile(target, folders, row.filename, bytes);
    recordWritten(target, row.number, row.filename, chosen);
    // The log shows the companion offset cast to 32 bits, together with the row's own TYPE and
    // SIZE cells.
    target.sink.log(extractLogLine(row.type, static_cast<int32_t>(range.offset), row.size, chosen));
    return chosen;
}

// A row of a file read through its model is extracted from its entry; its OFFSET cell may name
// a companion and is not read. A table-read file's row whose data a companion holds is read
// from it.
void extractRow(const ExtractionContext& context, const RowTexts& row, FolderMaker& folders) {
    if (modelEntryOf(context, row.number)) {
        // Offset, size and class id stay zero because the model route reads the entry, not these
        // fields.
        extractObject(context, ObjectToExtract{row.filename, 0, 0, 0, row.number}, folders);
    } else if (const std::optional<StreamedRange> range = tableRowRange(context, row)) {
        // extractObject checks the path itself, but this route does not pass through it, so the
        // check is made here before the companion is read.
        checkRelativePath(context.target.folder, row.filename);
        extractStreamedRange(context, row, *range, folders);
    } else {
        extractObject(context, objectOfRow(row), folders);
    }
}

} // namespace

RowTexts rowTextsOf(const RowCells& cells) {
    return {std::string(cells.cell(colFilename)), std::string(cells.cell(colOffset)),
            std::string(cells.cell(colSize)), std::string(cells.cell(colType)),
            std::string(cells.cell(colNumber))};
}

RowFields rowFieldsOf(const RowTexts& row) {
    return RowFields({row.number, row.filename, row.offset, row.size, row.type, {}, {}});
}

std::string extractLogLine(std::string_view type, int32_t offset, std::string_view size,
                           std::string_view relativePath) {
    char hexOffset[9];
    // Nine bytes hold eight hex digits and the terminator; a negative offset prints in two's
    // complement, so -1 shows as FFFFFFFF.
    std::snprintf(hexOffset, sizeof hexOffset, "%08X", static_cast<uint32_t>(offset));
    std::string line = "Extract:   TYPE=";
    line.append(type).append(" OFFSET=").append(hexOffset).append(" SIZE=").append(size);
    line.append(" ->").append(relativePath);
    return line;
}

std::string extractObject(const ExtractionContext& context, const ObjectToExtract& object) {
    // Each call gets a fresh FolderMaker, so nothing is remembered between single extractions.
    FolderMaker folders;
    return extractObject(context, object, folders);
}

void extractAll(const ExtractionContext& context, std::span<const RowTexts> rows) {
    // One FolderMaker for the whole run lets consecutive rows in the same folder share one check
    // and one creation.
    FolderMaker folders;
    for (const RowTexts& row : rows) {
        if (!row.filename.empty())
            extractRow(context, row, folders);
        else
            countGap(context.target, &ExtractionGaps::skipped);
    }
}

std::string extractionDoneMessage(const ExtractionGaps& gaps) {
    if (!gaps.any())
        return std::string(doneMessage);
    std::string message = "DONE, but not everything:";
    // Adds a line only for a non-zero count, in the singular or the plural. For notExtracted 1 and
    // skipped 2, the message lists "- 1 object not extracted: ..." and then "- 2 rows without a
    // FILENAME skipped", followed by the closing line.
    const auto count = [&message](int n, std::string_view one, std::string_view many) {
        if (n > 0)
            message += "\n- " + std::to_string(n) + " " + std::string(n == 1 ? one : many);
    };
    count(gaps.notExtracted, "object not extracted: its data could not be read",
          "objects not extracted: their data could not be read");
    count(gaps.notConverted, "object written without its converted file",
          "objects written without their converted files");
    count(gaps.skipped, "row without a FILENAME skipped", "rows without a FILENAME skipped");
    return message + "\nThe log names the objects.";
}

void extractRows(const ExtractionContext& context, std::span<const RowTexts> rows) {
    FolderMaker folders;
    // Unlike extractAll, this passes a row with an empty FILENAME on and does not count it as
    // skipped.
    for (const RowTexts& row : rows)
        extractRow(context, row, folders);
}

std::string extractFromResS(const ExtractionTarget& target, const RowTexts& row,
                            const std::filesystem::path& assetsFilePath) {
    const RowFields fields = rowFieldsOf(row);
    // The companion offset is read instead of the plain OFFSET, and the SIZE cell still gives the
    // length.
    const int32_t offset = fields.companionOffset();
    const int32_t size = fields.size();
    checkRelativePath(target.folder, row.filename);
    std::filesystem::path resSPath = assetsFilePath;
    resSPath += ".resS";
    // The whole companion file is read and only the window is written; a window outside it throws
    // DamagedFileError naming the .resS file.
    const std::vector<uint8_t> resS = target.fileSystem.readFile(resSPath);
    const std::span<const uint8_t> bytes =
        dataWindow(resS, resSPath.filename().string(), row.filename, offset, size);
    FolderMaker folders;
    const std::string chosen = writeObjectFile(target, folders, row.filename, bytes);
    recordWritten(target, row.number, row.filename, chosen);
    target.sink.log(extractLogLine(row.type, offset, row.size, chosen));
    return chosen;
}

std::string extractStreamedRow(const ExtractionContext& context, const RowTexts& row) {
    checkRelativePath(context.target.folder, row.filename);
    const std::optional<int32_t> entry = modelEntryOf(context, row.number);
    const std::optional<StreamedRange> range =
        entry ? streamedRangeOf(context.image, *context.model, *entry)
              : tableRowRange(context, row);
    if (!range)
        throw DamagedFileError("Cannot extract '" + row.filename +
                               "' from a companion file: its data lies in the assets file");
    FolderMaker folders;
    return extractStreamedRange(context, row, *range, folders);
}

} // namespace tarnwick
