/*
 * Decides which extracted file an import reads for a row. A row whose FILENAME other rows share is
 * refused when extraction has not recorded the row's own file. The list's filenames are indexed
 * once, on the first such question.
 */
#include "import/ImportFiles.h"

#include "assets/AssetsErrors.h"

#include <algorithm>
#include <functional>

namespace tarnwick {

std::string RowCellsList::number(std::size_t row) const {
    return std::string(rows_[row].cell(colNumber));
}

std::string RowCellsList::filename(std::size_t row) const {
    return std::string(rows_[row].cell(colFilename));
}

namespace {

// "3, 7 and 12"
std::string joined(const std::vector<std::string>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // Example: {"3", "7", "12"} gives "3, 7 and 12"; two numbers give "3 and 7"; one number
        // stands alone.
        if (i > 0)
            text += i + 1 == numbers.size() ? " and " : ", ";
        text += numbers[i];
    }
    return text;
}

} // namespace

// The entry numbers of every row whose FILENAME is `filename`, in list order.
std::vector<std::string> ImportFiles::rowsNamed(std::string_view filename) const {
    const std::hash<std::string_view> hash;
    if (!listRead_) {
        rowsByName_.reserve(list_->rowCount());
        for (std::size_t row = 0; row < list_->rowCount(); ++row)
            rowsByName_.emplace_back(hash(list_->filename(row)), row);
        std::sort(rowsByName_.begin(), rowsByName_.end());
        listRead_ = true;
    }
    // The range compares hashes only, and the sorted pairs put equal hashes in ascending row
    // order, which keeps the numbers in list order.
    const auto [first, last] = std::equal_range(
        rowsByName_.begin(), rowsByName_.end(), std::pair{hash(filename), std::size_t{0}},
        [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> numbers;
    for (auto candidate = first; candidate != last; ++candidate)
        if (list_->filename(candidate->second) == filename)
            numbers.push_back(list_->number(candidate->second));
    return numbers;
}

std::string ImportFiles::relativePathOf(std::string_view number, std::string_view filename) const {
    // Without extraction records every row reads its FILENAME, and an empty FILENAME is returned
    // as it is.
    if (extracted_ == nullptr || filename.empty())
        return std::string(filename);
    if (std::optional<std::string> written = extracted_->find(number, filename))
        return *std::move(written);
    const std::vector<std::string> sharing = rowsNamed(filename);
    // No other row shares the FILENAME, or no listed row has it, so it names this row's file.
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
