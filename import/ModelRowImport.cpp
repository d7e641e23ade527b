/*
 * Runs the list's import commands on model rows. Each row is first resolved to its 1-based entry
 * and compared with a row built from the model's current bytes, so a stale list is refused before
 * any file is read. The original-format import reads the row's file below the output folder, hands
 * it to importOriginalIntoModel and rebuilds the row under the old FILENAME. The texture import
 * adds the converter's extension to the row's file and passes its bytes to importTextureIntoModel.
 * The public functions catch every exception, returning a log line for one row or a per-row error
 * in the DDS report.
 */
#include "import/ModelRowImport.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/ModelObjects.h"
#include "assets/ModelRows.h"
#include "import/FailureLine.h"

namespace tarnwick {

namespace {

// The entry of a row, checked against what the row shows.
int32_t entryOfRow(ModelTarget target, const RowCells& row, std::string_view assetsBaseName) {
    // The number cell is 1-based, so 0, negative numbers and numbers past the object count are all
    // refused here, before a row is built for them.
    const int32_t entry = parseCellInteger(row.cell(colNumber));
    if (entry < 1 || static_cast<std::size_t>(entry) > target.file.objects.size())
        throw CellTextError("the file has no entry " + std::string(row.cell(colNumber)) + " (" +
                            std::to_string(target.file.objects.size()) + " entries)");
    // Rebuilding the row from the current bytes lets the cells the user sees be compared with what
    // the entry holds now; a difference means the list was read from an earlier state of the
    // model.
    const RowCells current = buildModelRow(target.bytes, target.file, entry, assetsBaseName).cells;
    // Only these three cells must match; FILENAME and the other cells may differ.
    for (const int column : {colOffset, colSize, colInfo})
        if (current.cell(column) != row.cell(column))
            throw CellTextError(
                "entry " + std::to_string(entry) + ": the row shows OFFSET " +
                std::string(row.cell(colOffset)) + ", SIZE " + std::string(row.cell(colSize)) +
                " and INFO " + std::string(row.cell(colInfo)) + ", but the entry now has " +
                std::string(current.cell(colOffset)) + ", " + std::string(current.cell(colSize)) +
                " and " + std::string(current.cell(colInfo)) +
                "; the list is out of date, open the file again");
    return entry;
}

std::string rowFile(const RowCells& row, const OutputFolder& folder, const ImportFiles& files) {
    // The file name comes from `files`, keyed by the number and FILENAME cells, and is checked
    // against the output folder before anything is read from it.
    const std::string file = files.relativePathOf(row.cell(colNumber), row.cell(colFilename));
    checkRelativePath(folder, file);
    return file;
}

RawImportOutcome importRawRow(ModelTarget target, const RowCells& row, const OutputFolder& folder,
                              FileSystem& disk, const ImportFiles& files) {
    // The entry is checked before the disk is read, so a stale row fails without opening its file.
    const int32_t entry = entryOfRow(target, row, folder.assetsBaseName);
    const std::vector<uint8_t> replacement =
        disk.readFile(outputPath(folder, rowFile(row, folder, files)));
    const ModelEdit edit = importOriginalIntoModel(target, entry, replacement);
    RawImportOutcome outcome;
    outcome.succeeded = true;
    outcome.message = rawImportDoneMessage;
    // Only a rebuild appends to the file and changes its size; `target.bytes` already holds the
    // grown file here.
    if (edit == ModelEdit::Rebuilt)
        outcome.fileSizeText = "File Size: " + std::to_string(target.bytes.size());
    // The row is rebuilt from the edited bytes but keeps the FILENAME the user typed.
    outcome.refreshedRow = rowKeepingFilename(
        buildModelRow(target.bytes, target.file, entry, folder.assetsBaseName).cells,
        row.cell(colFilename));
    return outcome;
}

DdsRowReport importDdsRow(ModelTarget target, const RowCells& row, const OutputFolder& folder,
                          FileSystem& disk, const ImportFiles& files) {
    // Starts as the FILENAME cell so that a failure before the texture file is known still names
    // something; importEntryTextureFile overwrites it with the full name.
    std::string file(row.cell(colFilename));
    try {
        // Both the stale-row check and the path check run inside the try, so their failures become
        // this row's error instead of ending the command.
        importEntryTextureFile(target, entryOfRow(target, row, folder.assetsBaseName),
                               rowFile(row, folder, files), folder, disk, file);
        // An empty report marks the row as imported.
        return {};
    } catch (const std::exception& failure) {
        return ddsRowFailure(file, failure);
    }
}

} // namespace

void importEntryTextureFile(ModelTarget target, int32_t entry, std::string_view rowFile,
                            const OutputFolder& folder, FileSystem& disk, std::string& file) {
    // `file` is set before the read so that a missing or refused file is reported under the name
    // with its extension.
    file = std::string(rowFile) +
           modelTextureFile(target.bytes, target.file, entry, target.companions).extension;
    importTextureIntoModel(target, entry, disk.readFile(outputPath(folder, file)));
}

DdsRowReport ddsRowFailure(std::string_view file, const std::exception& failure) {
    // The report is marked failed, with the fixed error text as its message and the file name
    // before the reason as its detail.
    return {true, std::string(ddsRowErrorMessage), std::string(file) + ": " + failure.what()};
}

RawImportOutcome importModelRowFromOriginalFormat(ModelTarget target, const RowCells& row,
                                                  const OutputFolder& folder, FileSystem& disk,
                                                  const ImportFiles& files) {
    try {
        return importRawRow(target, row, folder, disk, files);
    } catch (const std::exception& failure) {
        // Only the log line is set: the outcome carries no DONE message, size text or refreshed
        // row.
        RawImportOutcome outcome;
        outcome.logLine = failureLogLine(failure);
        return outcome;
    }
}

DdsCommandReport importModelRowsFromDds(ModelTarget target, std::span<const RowCells> rows,
                                        const OutputFolder& folder, FileSystem& disk,
                                        const ImportFiles& files) {
    DdsCommandReport report;
    // Rows are imported one after another into the same target, so rows imported earlier stay
    // imported when a later one fails.
    for (const RowCells& row : rows) {
        report.rows.push_back(importDdsRow(target, row, folder, disk, files));
        // Saving is enabled once any row succeeds and stays enabled.
        report.enableSave = report.enableSave || !report.rows.back().failed;
    }
    return report;
}

} // namespace tarnwick
