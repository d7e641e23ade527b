#include "import/ImportFiles.h"

#include "assets/AssetsErrors.h"

#include <vector>

namespace tarnwick {

std::string RowCellsList::number(std::size_t row) const {
    return std::string(rows_[row].cell(colNumber));
}

std::string RowCellsList::filename(std::size_t row) const {
    return std::string(rows_[row].cell(colFilename));
}

namespace {

// The entry numbers of every row whose FILENAME is `filename`, in list order.
std::vector<std::string> rowsNamed(const ListedFilenames& list, std::string_view filename) {
    std::vector<std::string> numbers;
    for (std::size_t row = 0; row < list.rowCount(); ++row)
        if (list.filename(row) == filename)
            numbers.push_back(list.number(row));
    return numbers;
}

// "3, 7 and 12"
std::string joined(const std::vector<std::string>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += i + 1 == numbers.size() ? " and " : ", ";
        text += numbers[i];
    }
    return text;
}

} // namespace

std::string ImportFiles::relativePathOf(std::string_view number, std::string_view filename) const {
    if (extracted_ == nullptr || filename.empty())
        return std::string(filename);
    if (std::optional<std::string> written = extracted_->find(number, filename))
        return *std::move(written);
    const std::vector<std::string> sharing = rowsNamed(*list_, filename);
    if (sharing.size() <= 1)
        return std::string(filename);
    throw CellTextError("The entries " + joined(sharing) + " share the FILENAME \"" +
                        std::string(filename) + "\" and extraction gives them numbered files (" +
                        std::string(filename) + ", " + std::string(filename) +
                        "_2, ...), but which of them is the file of entry " + std::string(number) +
                        " is not known, so nothing was imported for it. To import it, " +
                        std::string(remedy_) + ".");
}

} // namespace tarnwick
