#include "import/ContainerImport.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/Companions.h"
#include "export/ModelObjects.h"
#include "import/FailureLine.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace tarnwick {

namespace {

// The list row a row's № names; CellTextError for a number the list does not have.
int32_t listRowOf(const ListedImage& listing, const RowCells& row) {
    const int32_t number = parseCellInteger(row.cell(colNumber));
    if (number < 1 || number > listing.rowCount)
        throw CellTextError("entry " + std::string(row.cell(colNumber)) + " is not in the list (" +
                            std::to_string(listing.rowCount) + " entries)");
    return number;
}

// The row must still show its object's data where the open put it.
void checkRowMatches(const RowCells& row, const RowCells& built, int32_t number) {
    for (const int column : movedRowColumns)
        if (row.cell(column) != built.cell(column))
            throw CellTextError("entry " + std::to_string(number) + ": the row shows " +
                                std::string(row.cell(column)) + " where its object has " +
                                std::string(built.cell(column)) +
                                "; open the file again before importing");
}

std::vector<uint8_t> readReplacement(const RowCells& row, const OutputFolder& folder,
                                     FileSystem& disk, const ImportFiles& files) {
    const std::string file = files.relativePathOf(row.cell(colNumber), row.cell(colFilename));
    checkRelativePath(folder, file);
    return disk.readFile(outputPath(folder, file));
}

bool isNumberCell(std::string_view text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) != 0;
}

// Where in the image the row's data lies: its window in the serialized file, or its streamed
// range in the container's node that the object's stored path names.
std::size_t dataStart(std::span<const uint8_t> image, const ListedImage& listing,
                      const RowCells& row, int32_t number) {
    if (isNumberCell(row.cell(colOffset)))
        return static_cast<std::size_t>(parseCellInteger(row.cell(colOffset)));
    const std::optional<PartEntry> entry = partEntryOfRow(image, listing, number);
    const std::optional<StreamedRange> range =
        entry ? streamedRangeOf(entry->bytes, *entry->model, entry->entry) : std::nullopt;
    if (!range)
        throw DamagedFileError("entry " + std::to_string(number) +
                               ": the row's data lies in no companion of the container");
    const std::string_view wanted = lastPathComponent(range->path);
    for (const ImageNode& node : listing.nodes)
        if (lastPathComponent(node.name) == wanted) {
            if (range->offset > node.size || range->size > node.size - range->offset)
                throw DamagedFileError("entry " + std::to_string(number) +
                                       ": its streamed data lies outside " + node.name);
            return node.offset + static_cast<std::size_t>(range->offset);
        }
    throw DamagedFileError("entry " + std::to_string(number) + ": the container holds no file " +
                           std::string(wanted));
}

RawImportOutcome done(const RowCells& refreshed, std::string_view message) {
    RawImportOutcome outcome;
    outcome.succeeded = true;
    outcome.message = message;
    outcome.refreshedRow = refreshed;
    return outcome;
}

// Same size only: the bytes go where the row's data is.
ContainerImportOutcome importInPlace(std::vector<uint8_t>& image, const ListedImage& listing,
                                     const RowCells& row, int32_t number,
                                     std::span<const uint8_t> replacement) {
    const auto size = static_cast<std::size_t>(parseCellInteger(row.cell(colSize)));
    if (replacement.size() != size)
        throw UnsupportedFormatError("entry " + std::to_string(number) + ": " +
                                     std::string(containerResizeMessage) + " (" +
                                     std::to_string(size) + " bytes; the file has " +
                                     std::to_string(replacement.size()) + ")");
    const std::size_t start = dataStart(image, listing, row, number);
    if (start > image.size() || size > image.size() - start)
        throw DamagedFileError("entry " + std::to_string(number) +
                               ": its data lies outside the opened data");
    std::copy(replacement.begin(), replacement.end(),
              image.begin() + static_cast<std::ptrdiff_t>(start));
    return {};
}

// The row in the numbers of its own inner file: positions without the part's offset.
RowCells partLocalRow(const RowCells& row, const ListedPart& part) {
    RowCells local;
    for (int column = colNumber; column <= colMagic; ++column) {
        const std::string_view text = row.cell(column);
        if ((column == colOffset || column == colInfo) && isNumberCell(text))
            local.append(
                std::to_string(parseCellInteger(text) - static_cast<int64_t>(part.offset)));
        else
            local.append(text);
    }
    return local;
}

// The plain-file import over the inner file's own bytes; the grown file is put back.
ContainerImportOutcome importIntoFixedLayout(std::vector<uint8_t>& image, ListedImage& listing,
                                             const ListedPart& part, const RowCells& row,
                                             const OutputFolder& folder, RawImportOptions options,
                                             FileSystem& disk, const ImportFiles& files) {
    std::vector<uint8_t> bytes(image.begin() + static_cast<std::ptrdiff_t>(part.offset),
                               image.begin() +
                                   static_cast<std::ptrdiff_t>(part.offset + part.size));
    const RawImportOutcome local =
        importFromOriginalFormat(bytes, partLocalRow(row, part), folder, options, disk, files);
    if (!local.succeeded)
        return {local, {}};
    ContainerImportOutcome outcome;
    outcome.import = local;
    if (bytes.size() == part.size) {
        std::copy(bytes.begin(), bytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(part.offset));
        return outcome;
    }
    const std::string name = part.name;
    const std::vector<RowRange> moved =
        replaceInnerFiles(image, listing, {{name, std::move(bytes)}});
    for (const RowRange& range : moved)
        for (int32_t i = range.first; i < range.first + range.count; ++i)
            outcome.movedRows.emplace_back(
                i, buildImageRow(image, listing, i, folder.assetsBaseName).cells);
    return outcome;
}

ContainerImportOutcome importRow(std::vector<uint8_t>& image, ListedImage& listing,
                                 const RowCells& row, const OutputFolder& folder,
                                 RawImportOptions options, FileSystem& disk,
                                 const ImportFiles& files) {
    const int32_t number = listRowOf(listing, row);
    checkRowMatches(row, buildImageRow(image, listing, number, folder.assetsBaseName).cells,
                    number);
    const ListedPart& part = partOfRow(listing, number);
    ContainerImportOutcome outcome;
    if (part.table.model) {
        outcome =
            importInPlace(image, listing, row, number, readReplacement(row, folder, disk, files));
        outcome.import.message = rawImportDoneMessage;
    } else {
        outcome = importIntoFixedLayout(image, listing, part, row, folder, options, disk, files);
        if (!outcome.import.succeeded)
            return outcome;
    }
    const RowCells rebuilt = buildImageRow(image, listing, number, folder.assetsBaseName).cells;
    RowCells refreshed;
    for (int column = colNumber; column <= colMagic; ++column)
        refreshed.append(column == colFilename ? row.cell(column) : rebuilt.cell(column));
    outcome.import = done(refreshed, outcome.import.message);
    std::erase_if(outcome.movedRows, [number](const auto& moved) { return moved.first == number; });
    return outcome;
}

} // namespace

ContainerImportOutcome importIntoContainer(std::vector<uint8_t>& image, ListedImage& listing,
                                           const RowCells& row, const OutputFolder& folder,
                                           RawImportOptions options, FileSystem& disk,
                                           const ImportFiles& files) {
    try {
        return importRow(image, listing, row, folder, options, disk, files);
    } catch (const std::exception& failure) {
        ContainerImportOutcome outcome;
        outcome.import.logLine = failureLogLine(failure);
        return outcome;
    }
}

std::string_view ddsImportRefusal(const ListedImage& listing, std::span<const RowCells> rows) {
    if (!listing.isContainer())
        return importRefusal(listing);
    for (const RowCells& row : rows) {
        const std::string_view cell = row.cell(colNumber);
        if (!isNumberCell(cell))
            continue; // the import itself reports the cell
        const int32_t number = parseCellInteger(cell);
        if (number >= 1 && number <= listing.rowCount && partOfRow(listing, number).table.model)
            return containerDdsMessage;
    }
    return {};
}

} // namespace tarnwick
