/*
 * Records where extraction wrote each row, keyed by the positive entry number parsed from the
 * row's number cell. A row written at its own FILENAME costs one bit in atFilename_; a row written
 * elsewhere, or named by the user, keeps its path in numbered_. find looks in numbered_ first,
 * then at the bit.
 */
#include "assets/ExtractedFiles.h"

#include <charconv>

namespace tarnwick {

namespace {

// The entry number of a number cell, or nothing for a cell that holds none.
std::optional<int32_t> entryNumberOf(std::string_view cell) {
    int32_t number = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), number);
    // Cells such as "12a", "0" or "-3", and numbers too large for int32_t, all give nothing.
    if (error != std::errc() || end != cell.data() + cell.size() || number < 1)
        return std::nullopt;
    return number;
}

} // namespace

void ExtractedFiles::remember(std::string_view entryNumber, std::string_view filename,
                              std::string_view writtenPath) {
    const std::optional<int32_t> number = entryNumberOf(entryNumber);
    if (!number)
        return;
    const auto index = static_cast<std::size_t>(*number - 1);
    // The bit is cleared so a later write at the FILENAME is what sets it again.
    if (writtenPath != filename) {
        numbered_[*number] = writtenPath;
        if (index < atFilename_.size())
            atFilename_[index] = false;
        return;
    }
    // A stale numbered path must go, because find checks numbered_ before the bit.
    numbered_.erase(*number);
    // Entry 5 grows the bits to five and sets index 4.
    if (index >= atFilename_.size())
        atFilename_.resize(index + 1);
    atFilename_[index] = true;
}

void ExtractedFiles::nameFile(std::string_view entryNumber, std::string_view relativePath) {
    // Only numbered_ is set; it wins over any bit in find.
    if (const std::optional<int32_t> number = entryNumberOf(entryNumber))
        numbered_[*number] = relativePath;
}

std::optional<std::string> ExtractedFiles::find(std::string_view entryNumber,
                                                std::string_view filename) const {
    const std::optional<int32_t> number = entryNumberOf(entryNumber);
    if (!number)
        return std::nullopt;
    if (const auto found = numbered_.find(*number); found != numbered_.end())
        return found->second;
    const auto index = static_cast<std::size_t>(*number - 1);
    if (index < atFilename_.size() && atFilename_[index])
        return std::string(filename);
    return std::nullopt;
}

void ExtractedFiles::clear() {
    atFilename_.clear();
    numbered_.clear();
}

} // namespace tarnwick
