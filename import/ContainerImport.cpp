/*
 * Imports an original-format file into one row of a container. importRow checks the row, picks the
 * model import or the fixed-layout plain import by the row's part, then rebuilds the row's cells
 * from the changed image. importIntoContainer turns any exception from those steps into a log
 * line.
 */
#include "import/ContainerImport.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "import/ContainerParts.h"
#include "import/FailureLine.h"
#include "import/ModelImport.h"

#include <algorithm>

namespace tarnwick {

namespace {

std::vector<uint8_t> readReplacement(const RowCells& row, const OutputFolder& folder,
                                     FileSystem& disk, const ImportFiles& files) {
    // The path is resolved through files and checked against the output folder before the file is
    // read.
    const std::string file = files.relativePathOf(row.cell(colNumber), row.cell(colFilename));
    checkRelativePath(folder, file);
    return disk.readFile(outputPath(folder, file));
}

// The row in the numbers of its own inner file: positions without the part's offset.
RowCells partLocalRow(const RowCells& row, const ListedPart& part) {
    RowCells local;
    for (int column = colNumber; column <= colMagic; ++column) {
        const std::string_view text = row.cell(column);
        // Only number cells are shifted: with a part offset of 1000, 1200 becomes 200. All other
        // cells are copied as they are.
        if ((column == colOffset || column == colInfo) && isNumberCell(text))
            local.append(
                std::to_string(parseCellInteger(text) - static_cast<int64_t>(part.offset)));
        else
            local.append(text);
    }
    return local;
}

// The plain-file import over the inner file's own bytes; the grown file is put back.
RowImportOutcome importIntoFixedLayout(std::vector<uint8_t>& image, ListedImage& listing,
                                       const ListedPart& part, const RowCells& row,
                                       const OutputFolder& folder, RawImportOptions options,
                                       FileSystem& disk, const ImportFiles& files) {
    // Works on a copy, so a failing plain import leaves image untouched.
    std::vector<uint8_t> bytes(image.begin() + static_cast<std::ptrdiff_t>(part.offset),
                               image.begin() +
                                   static_cast<std::ptrdiff_t>(part.offset + part.size));
    const RawImportOutcome local =
        importFromOriginalFormat(bytes, partLocalRow(row, part), folder, options, disk, files);
    if (!local.succeeded)
        return {local, {}};
    RowImportOutcome outcome;
    outcome.import = local;
    // An unchanged size lets the bytes go back in place, and no other file moves.
    if (bytes.size() == part.size) {
        std::copy(bytes.begin(), bytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(part.offset));
        return outcome;
    }
    // Copied before the listing is handed to replaceInnerFiles, since part may refer into that
    // listing.
    const std::string name = part.name;
    const std::vector<RowRange> moved =
        replaceInnerFiles(image, listing, {{name, std::move(bytes)}});
    outcome.movedRows = movedRowsOf(image, listing, moved, folder.assetsBaseName);
    return outcome;
}

RowImportOutcome importRow(std::vector<uint8_t>& image, ListedImage& listing, const RowCells& row,
                           const OutputFolder& folder, RawImportOptions options, FileSystem& disk,
                           const ImportFiles& files) {
    const int32_t number = checkedListRow(image, listing, row, folder.assetsBaseName);
    const ListedPart& part = partOfRow(listing, number);
    RowImportOutcome outcome;
    if (part.table.model) {
        // Entries count from 1 inside the part: row 12 of a part whose first row is 10 is entry 3.
        const int32_t entry = number - part.firstRow + 1;
        const std::vector<uint8_t> replacement = readReplacement(row, folder, disk, files);
        const std::vector<RowRange> moved =
            editModelPart(image, listing, part, [&](ModelTarget& target) {
                importOriginalIntoModel(target, entry, replacement);
            });
        outcome.movedRows = movedRowsOf(image, listing, moved, folder.assetsBaseName);
        outcome.import.message = rawImportDoneMessage;
    } else {
        outcome = importIntoFixedLayout(image, listing, part, row, folder, options, disk, files);
        if (!outcome.import.succeeded)
            return outcome;
    }
    // Rebuilt after the edit, so the position cells show the object's new place; FILENAME keeps
    // the text of the user's row.
    const RowCells rebuilt = buildImageRow(image, listing, number, folder.assetsBaseName).cells;
    RowCells refreshed;
    for (int column = colNumber; column <= colMagic; ++column)
        refreshed.append(column == colFilename ? row.cell(column) : rebuilt.cell(column));
    const std::string message = outcome.import.message;
    // Everything except the message is reset, so the outcome reports success with the refreshed
    // row.
    outcome.import = {};
    outcome.import.succeeded = true;
    outcome.import.message = message;
    outcome.import.refreshedRow = refreshed;
    // The imported row is reported through refreshedRow, not as a moved row.
    std::erase_if(outcome.movedRows, [number](const auto& moved) { return moved.first == number; });
    return outcome;
}

} // namespace

RowImportOutcome importIntoContainer(std::vector<uint8_t>& image, ListedImage& listing,
                                     const RowCells& row, const OutputFolder& folder,
                                     RawImportOptions options, FileSystem& disk,
                                     const ImportFiles& files) {
    try {
        return importRow(image, listing, row, folder, options, disk, files);
    } catch (const std::exception& failure) {
        RowImportOutcome outcome;
        outcome.import.logLine = failureLogLine(failure);
        return outcome;
    }
}

} // namespace tarnwick
