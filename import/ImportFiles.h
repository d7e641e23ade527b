#pragma once

#include "assets/ExtractedFiles.h"
#include "assets/ObjectRow.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

// The number and FILENAME cells of every row of the list, as the imports need them to tell
// whether a FILENAME names the file of one row only.
class ListedFilenames {
  public:
    virtual ~ListedFilenames() = default;
    virtual std::size_t rowCount() const = 0;
    virtual std::string number(std::size_t row) const = 0;
    virtual std::string filename(std::size_t row) const = 0;
};

// The list held as rows of cells.
class RowCellsList : public ListedFilenames {
  public:
    explicit RowCellsList(std::span<const RowCells> rows) : rows_(rows) {}
    std::size_t rowCount() const override { return rows_.size(); }
    std::string number(std::size_t row) const override;
    std::string filename(std::size_t row) const override;

  private:
    std::span<const RowCells> rows_;
};

// Which file the imports read for a row. A row extraction wrote in this run (or whose file the
// user named) reads that file. Any other row reads its FILENAME, unless other rows of the list
// share that FILENAME: extraction then gave the rows numbered files, and which of them belongs to
// the row is not known, so the row is refused rather than given another row's file.
class ImportFiles {
  public:
    // Every FILENAME taken as its row's own file: for callers whose rows each have a FILENAME of
    // their own.
    ImportFiles() = default;
    // `remedy` ends the refusal's message: what the user can do to make the file known.
    ImportFiles(const ExtractedFiles& extracted, const ListedFilenames& list,
                std::string_view remedy)
        : extracted_(&extracted), list_(&list), remedy_(remedy) {}

    // The path, relative to appFolder, of the file the imports read for the row with these number
    // and FILENAME cells. Throws CellTextError naming the rows that share the FILENAME.
    std::string relativePathOf(std::string_view number, std::string_view filename) const;

  private:
    std::vector<std::string> rowsNamed(std::string_view filename) const;

    const ExtractedFiles* extracted_ = nullptr;
    const ListedFilenames* list_ = nullptr;
    std::string_view remedy_;
    // Every row as (hash of its FILENAME, row), sorted: made at the first question about a
    // FILENAME, so that a command over many rows reads the list once, not once per row.
    mutable std::vector<std::pair<std::size_t, std::size_t>> rowsByName_;
    mutable bool listRead_ = false;
};

// How a user of the window makes an entry's file known.
inline constexpr std::string_view extractRowRemedy =
    "extract the entry, edit the file the log shows it was written to, and import again";

} // namespace tarnwick
