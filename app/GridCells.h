#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The cell texts of a string grid, row by row. They are the only store of what the object list
// shows, so they are kept compact: each row holds its cells in one buffer, separated by zero bytes,
// with trailing empty cells left out. A cell text therefore ends at its first zero byte.
class GridCells {
  public:
    // At most 64 columns.
    explicit GridCells(int columnCount);

    int columnCount() const { return columnCount_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }

    // New rows are empty; rows beyond the new count are dropped with their texts.
    void setRowCount(int rows);

    // The text of a cell; empty outside the grid. Valid until the next change of the grid.
    std::string_view cell(int column, int row) const;

    // Throws std::out_of_range for a cell outside the grid.
    void setCell(int column, int row, std::string_view text);

    // Writes columns 0 to texts.size() - 1 of the row and empties the others.
    void setRow(int row, std::span<const std::string_view> texts);

    // Empties columns first to last of every row.
    void clearColumns(int first, int last);

    // Puts the rows in a new order: order[k] is the old row that moves to row firstRow + k.
    // `order` must be a permutation of firstRow .. firstRow + order.size() - 1.
    void reorderRows(int firstRow, std::span<const int> order);

  private:
    void requireCell(int column, int row) const;

    int columnCount_;
    std::vector<std::string> rows_;
};
