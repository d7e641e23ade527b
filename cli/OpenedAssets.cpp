/*
 * Opens an assets file or container for the command-line commands and walks its rows. openAssets
 * completes any save a crash left unfinished, reads the whole image, locates its parts and prints
 * the open problems on err. The row walkers then build each entry's cells, logging rows that
 * cannot be classified and marking the file damaged. rowOfEntry maps 1-based entry numbers onto
 * the rows that allRows collects.
 */
#include "cli/OpenedAssets.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/ForEachObjectRow.h"
#include "assets/MissingCompanions.h"
#include "assets/ModelRows.h"
#include "cli/PrintLine.h"
#include "import/SaveJournal.h"

namespace tarnwick::cli {

OpenedAssets openAssets(FileSystem& disk, const std::string& path, std::ostream& err,
                        uint64_t unpackLimit) {
    OpenedAssets opened;
    opened.path = path;
    // This runs before the read, so a file whose save was interrupted is completed first.
    finishInterruptedSave(disk, path);
    opened.image = disk.readFile(path);
    opened.listing = openListing(opened.image, unpackLimit);
    opened.table = leadingTable(opened.listing);
    for (const std::string& line : openProblemLines(opened.image, opened.listing, path, disk))
        printLine(err, line);
    // This is damage from the open itself; forEachListedRow can still set it later for unreadable
    // rows.
    opened.damaged = !listingProblems(opened.listing).empty() || !opened.listing.opened;
    // The third File Info text is the Version caption.
    opened.versionCaption = fileInfoTexts(opened.table)[2];
    opened.assetsBaseName = assetsBaseNameOf(path);
    return opened;
}

void forEachListedRow(OpenedAssets& opened, std::ostream& err,
                      const std::function<void(const RowCells&, std::string_view)>& each) {
    forEachObjectRow(opened.image, opened.listing, opened.assetsBaseName,
                     [&](int32_t i, const ObjectRow& row) {
                         // A row with a problem is still handed to each after its error lines are
                         // logged.
                         if (!row.problem.empty()) {
                             err << entryErrorLogLine(i) << '\n';
                             printLine(err, problemLogLine(opened.path, row.problem));
                             opened.damaged = true;
                         }
                         each(row.cells, innerFileOfRow(opened.listing, i));
                     });
}

void forEachRow(OpenedAssets& opened, std::ostream& err,
                const std::function<void(const RowCells&)>& each) {
    forEachListedRow(opened, err, [&](const RowCells& cells, std::string_view) { each(cells); });
}

std::vector<RowCells> allRows(OpenedAssets& opened, std::ostream& err) {
    std::vector<RowCells> rows;
    rows.reserve(static_cast<std::size_t>(opened.listing.rowCount));
    forEachRow(opened, err, [&](const RowCells& cells) { rows.push_back(cells); });
    return rows;
}

std::filesystem::path programFolder() {
    std::error_code error;
    // The running executable is resolved through the /proc/self/exe link, which exists on Linux.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw FileIoError("Cannot find the program's folder: " + error.message());
    return program.parent_path();
}

const RowCells& rowOfEntry(const std::vector<RowCells>& rows, int32_t entry) {
    // Entries are 1-based, so entry 0, a negative entry or any entry past the row count throws.
    if (entry < 1 || static_cast<std::size_t>(entry) > rows.size())
        throw CellTextError("entry " + std::to_string(entry) + " is not in the list (" +
                            std::to_string(rows.size()) + " entries)");
    return rows[static_cast<std::size_t>(entry) - 1];
}

} // namespace tarnwick::cli
