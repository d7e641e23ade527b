#include "export/Extraction.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "export/FontConverter.h"
#include "export/TextureFiles.h"

#include <cstdio>

namespace tarnwick {

namespace {

constexpr int32_t texture2D = 28, font = 128;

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

// Makes the folders of the output files. The objects of one command mostly share a folder, so
// it is made once, not once per object.
class FolderMaker {
  public:
    void make(FileSystem& fileSystem, const std::filesystem::path& folder) {
        if (folder == made_)
            return;
        fileSystem.createFolders(folder);
        made_ = folder;
    }

  private:
    std::filesystem::path made_;
};

// Creates the folders of the path, picks a free name and writes the bytes; returns the name.
std::string writeObjectFile(const ExtractionTarget& target, FolderMaker& folders,
                            std::string_view relativePath, std::span<const uint8_t> bytes) {
    folders.make(target.fileSystem, outputPath(target.folder, relativePath).parent_path());
    const std::string chosen =
        chooseFreeRelativePath(target.fileSystem, target.folder, relativePath);
    target.fileSystem.writeFile(outputPath(target.folder, chosen), bytes);
    return chosen;
}

void recordWritten(const ExtractionTarget& target, std::string_view number,
                   std::string_view filename, std::string_view written) {
    if (target.extracted)
        target.extracted->remember(number, filename, written);
}

void convertFont(const ExtractionTarget& target, std::span<const uint8_t> bytes,
                 const std::string& relativePath) {
    const std::filesystem::path base = outputPath(target.folder, relativePath);
    FontConversion converted;
    try {
        converted = FONTS_convert(bytes, relativePath);
    } catch (const DamagedFileError& error) {
        throw DamagedFileError(base.string() + ": " + error.what());
    }
    for (const std::string& line : converted.logLines)
        target.sink.log(line);
    std::filesystem::path fontFile = base, debugFile = base;
    fontFile += converted.extension;
    debugFile += ".debug";
    target.fileSystem.writeFile(fontFile, converted.fontFile);
    target.fileSystem.writeFile(
        debugFile, std::span(reinterpret_cast<const uint8_t*>(converted.debugText.data()),
                             converted.debugText.size()));
}

void convertExtracted(const ExtractionContext& context, std::span<const uint8_t> bytes,
                      int32_t classId, const std::string& relativePath) {
    const ExtractionOptions& options = context.options;
    const ExtractionTarget& target = context.target;
    if (classId == texture2D && options.convertTexToDds) {
        const std::filesystem::path texPath = outputPath(target.folder, relativePath);
        if (!options.texToDdsTestVersion)
            saveLegacyDds(target.fileSystem, bytes, texPath, context.argb4444);
        else if (!saveConvertedTexture(target.fileSystem, bytes,
                                       textureVersionDigits(context.versionCaption, bytes), texPath,
                                       context.argb4444))
            target.sink.message(std::string(unsupportedTypeMessage));
    }
    if (classId == font && options.fontFix)
        convertFont(target, bytes, relativePath);
}

ObjectToExtract objectOfRow(const RowTexts& row) {
    ObjectToExtract object;
    object.classId = numberBeforeBlank(row.type);
    object.size = parseCellInteger(row.size);
    object.offset = parseCellInteger(row.offset);
    object.relativePath = row.filename;
    object.number = row.number;
    return object;
}

// The worker of every command: one object, checked before anything is written.
std::string extractObject(const ExtractionContext& context, const ObjectToExtract& object,
                          FolderMaker& folders) {
    checkRelativePath(context.target.folder, object.relativePath);
    const std::span<const uint8_t> bytes = dataWindow(
        context.image, "the assets file", object.relativePath, object.offset, object.size);
    const std::string chosen = writeObjectFile(context.target, folders, object.relativePath, bytes);
    recordWritten(context.target, object.number, object.relativePath, chosen);
    context.target.sink.log(extractLogLine(std::to_string(object.classId), object.offset,
                                           std::to_string(object.size), chosen));
    convertExtracted(context, bytes, object.classId, chosen);
    return chosen;
}

} // namespace

RowTexts rowTextsOf(const RowCells& cells) {
    return {std::string(cells.cell(colFilename)), std::string(cells.cell(colOffset)),
            std::string(cells.cell(colSize)), std::string(cells.cell(colType)),
            std::string(cells.cell(colNumber))};
}

std::string extractLogLine(std::string_view type, int32_t offset, std::string_view size,
                           std::string_view relativePath) {
    char hexOffset[9];
    std::snprintf(hexOffset, sizeof hexOffset, "%08X", static_cast<uint32_t>(offset));
    std::string line = "Extract:   TYPE=";
    line.append(type).append(" OFFSET=").append(hexOffset).append(" SIZE=").append(size);
    line.append(" ->").append(relativePath);
    return line;
}

std::string extractObject(const ExtractionContext& context, const ObjectToExtract& object) {
    FolderMaker folders;
    return extractObject(context, object, folders);
}

void extractAll(const ExtractionContext& context, std::span<const RowTexts> rows) {
    FolderMaker folders;
    for (const RowTexts& row : rows)
        if (!row.filename.empty())
            extractObject(context, objectOfRow(row), folders);
}

void extractRows(const ExtractionContext& context, std::span<const RowTexts> rows) {
    FolderMaker folders;
    for (const RowTexts& row : rows)
        extractObject(context, objectOfRow(row), folders);
}

std::string extractFromResS(const ExtractionTarget& target, const RowTexts& row,
                            const std::filesystem::path& assetsFilePath) {
    const int32_t offset = numberAfterBlank(row.offset);
    const int32_t size = parseCellInteger(row.size);
    checkRelativePath(target.folder, row.filename);
    std::filesystem::path resSPath = assetsFilePath;
    resSPath += ".resS";
    const std::vector<uint8_t> resS = target.fileSystem.readFile(resSPath);
    const std::span<const uint8_t> bytes =
        dataWindow(resS, resSPath.filename().string(), row.filename, offset, size);
    FolderMaker folders;
    const std::string chosen = writeObjectFile(target, folders, row.filename, bytes);
    recordWritten(target, row.number, row.filename, chosen);
    target.sink.log(extractLogLine(row.type, offset, row.size, chosen));
    return chosen;
}

} // namespace tarnwick
