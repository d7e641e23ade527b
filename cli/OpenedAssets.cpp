#include "cli/OpenedAssets.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/ForEachObjectRow.h"
#include "assets/ModelRows.h"
#include "import/SaveJournal.h"

namespace tarnwick::cli {

OpenedAssets openAssets(FileSystem& disk, const std::string& path, std::ostream& err) {
    OpenedAssets opened;
    opened.path = path;
    finishInterruptedSave(disk, path);
    opened.image = disk.readFile(path);
    opened.listing = openListing(opened.image);
    opened.table = leadingTable(opened.listing);
    const std::vector<std::string> problems = listingProblems(opened.listing);
    for (const std::string& problem : problems)
        err << problemLogLine(path, problem) << '\n';
    opened.damaged = !problems.empty() || !opened.listing.opened;
    opened.versionCaption = fileInfoTexts(opened.table)[2];
    opened.assetsBaseName = assetsBaseNameOf(path);
    return opened;
}

void forEachListedRow(OpenedAssets& opened, std::ostream& err,
                      const std::function<void(const RowCells&, std::string_view)>& each) {
    forEachObjectRow(opened.image, opened.listing, opened.assetsBaseName,
                     [&](int32_t i, const ObjectRow& row) {
                         if (!row.problem.empty()) {
                             err << entryErrorLogLine(i) << '\n'
                                 << problemLogLine(opened.path, row.problem) << '\n';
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
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw FileIoError("Cannot find the program's folder: " + error.message());
    return program.parent_path();
}

std::vector<int32_t> parseEntryList(std::string_view text) {
    std::vector<int32_t> entries;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-', 1);
        const int32_t first = parseCellInteger(item.substr(0, dash));
        const int32_t last =
            dash == std::string_view::npos ? first : parseCellInteger(item.substr(dash + 1));
        if (first < 1 || last < first)
            throw CellTextError("'" + std::string(item) + "' is not an entry number or range");
        for (int32_t entry = first; entry <= last; ++entry)
            entries.push_back(entry);
        if (comma == std::string_view::npos)
            return entries;
        text.remove_prefix(comma + 1);
    }
}

const RowCells& rowOfEntry(const std::vector<RowCells>& rows, int32_t entry) {
    if (entry < 1 || static_cast<std::size_t>(entry) > rows.size())
        throw CellTextError("entry " + std::to_string(entry) + " is not in the list (" +
                            std::to_string(rows.size()) + " entries)");
    return rows[static_cast<std::size_t>(entry) - 1];
}

} // namespace tarnwick::cli
