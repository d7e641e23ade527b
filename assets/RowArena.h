#pragma once

#include "assets/ObjectRow.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The cell texts (columns 0 to 6) of many rows in one buffer: a list of a million rows costs a
// few allocations rather than one per row, and its memory is the texts plus one position per
// cell.
class RowArena {
  public:
    static constexpr int columns = colMagic + 1;

    // Room for `rows` rows of about `bytesPerRow` bytes of text, so the buffer need not grow.
    void reserve(std::size_t rows, std::size_t bytesPerRow);
    // Adds the row's seven cells. Throws std::length_error past 4 GiB of text.
    void append(const RowCells& cells);

    std::size_t size() const { return ends_.size() / columns; }
    // The text of a cell of row `row` (0-based).
    std::string_view cell(std::size_t row, int column) const;
    // All texts end to end, in row and column order.
    std::string_view text() const { return text_; }

  private:
    std::string text_;
    std::vector<uint32_t> ends_; // where each cell's text ends in text_
};

} // namespace tarnwick
