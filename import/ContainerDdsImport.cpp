/*
 * Runs the DDS import over container rows. A first pass checks the OFFSET and SIZE cells of rows
 * not read through a model. Then each row goes either through the model import of its inner file
 * or through the plain-file DDS import, one row at a time, and the per-row reports are gathered in
 * order.
 */
#include "import/ContainerDdsImport.h"

#include "assets/CellParsers.h"
#include "import/ContainerParts.h"
#include "import/ModelImport.h"
#include "import/ModelRowImport.h"

#include <exception>

namespace tarnwick {

namespace {

// The part of a row when it is read through its model; none for an older part, or a row whose №
// the list does not have (the plain import reports it).
const ListedPart* modelPartOf(const ListedImage& listing, const RowCells& row) {
    const std::string_view cell = row.cell(colNumber);
    if (!isNumberCell(cell))
        return nullptr;
    const int32_t number = parseCellInteger(cell);
    if (number < 1 || number > listing.rowCount)
        return nullptr;
    const ListedPart& part = partOfRow(listing, number);
    return part.table.model ? &part : nullptr;
}

DdsRowReport importModelRow(std::vector<uint8_t>& image, ListedImage& listing, const RowCells& row,
                            const OutputFolder& folder, FileSystem& disk,
                            const ImportFiles& files) {
    // Taken before the try so that the failure report can name the row's file.
    std::string file(row.cell(colFilename));
    try {
        const int32_t number = checkedListRow(image, listing, row, folder.assetsBaseName);
        const ListedPart& part = partOfRow(listing, number);
        // Entries count from 1 within their part: row 7 of a part starting at row 5 is entry 3.
        const int32_t entry = number - part.firstRow + 1;
        const std::string rowFile =
            files.relativePathOf(row.cell(colNumber), row.cell(colFilename));
        checkRelativePath(folder, rowFile);
        editModelPart(image, listing, part, [&](ModelTarget& target) {
            importEntryTextureFile(target, entry, rowFile, folder, disk, file);
        });
        return {};
    } catch (const std::exception& failure) {
        return ddsRowFailure(file, failure);
    }
}

} // namespace

DdsCommandReport importContainerRowsFromDds(std::vector<uint8_t>& image, ListedImage& listing,
                                            std::span<const RowCells> rows,
                                            const OutputFolder& folder,
                                            std::string_view versionCaption,
                                            DdsReverseOptions options, FileSystem& disk,
                                            Argb4444Order argb4444, const ImportFiles& files) {
    DdsCommandReport report;
    for (const RowCells& row : rows)
        if (!modelPartOf(listing, row))
            try {
                // parseCellInteger throws on a bad cell; the first such cell ends the command
                // before the second pass imports anything.
                parseCellInteger(row.cell(colOffset));
                parseCellInteger(row.cell(colSize));
            } catch (const std::exception& error) {
                report.cellError = error.what();
                return report;
            }
    for (const RowCells& row : rows) {
        if (modelPartOf(listing, row)) {
            report.rows.push_back(importModelRow(image, listing, row, folder, disk, files));
        } else {
            // The plain import runs on this row alone, and its first row report is taken as this
            // row's.
            DdsCommandReport one = importFromDdsRows(
                image, std::span(&row, 1), folder, versionCaption, options, disk, argb4444, files);
            report.rows.push_back(std::move(one.rows.front()));
        }
        // Saving is enabled as soon as any row has succeeded.
        report.enableSave = report.enableSave || !report.rows.back().failed;
    }
    return report;
}

} // namespace tarnwick
