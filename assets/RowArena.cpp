/*
 * Appends each row's text to one shared buffer and records, for each cell, where that cell ends in
 * it; cell() slices a cell from the previous cell's end to its own.
 */
#include "assets/RowArena.h"

#include <limits>
#include <stdexcept>

namespace tarnwick {

void RowArena::reserve(std::size_t rows, std::size_t bytesPerRow) {
    text_.reserve(rows * bytesPerRow);
    ends_.reserve(rows * columns);
}

void RowArena::append(const RowCells& cells) {
    const std::string_view row = cells.text();
    // The end positions are stored as uint32_t, so the text is capped at UINT32_MAX bytes;
    // subtracting on the right side keeps the check itself from overflowing.
    if (row.size() > std::numeric_limits<uint32_t>::max() - text_.size())
        throw std::length_error("the row texts pass 4 GiB");
    const std::size_t start = text_.size();
    text_.append(row);
    for (int column = 0; column < columns; ++column) {
        const std::string_view text = cells.cell(column);
        // Each end is the cell's end inside the row text plus the row's start in the buffer.
        ends_.push_back(static_cast<uint32_t>(
            start + static_cast<std::size_t>(text.data() + text.size() - row.data())));
    }
}

std::string_view RowArena::cell(std::size_t row, int column) const {
    const std::size_t index = row * columns + static_cast<std::size_t>(column);
    // Only the very first cell starts at 0; any other cell starts at the end of the one before it,
    // even across a row boundary.
    const uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
}

} // namespace tarnwick
