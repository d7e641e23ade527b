/*
 * Stores each grid row as one string with zero-byte separators. Reading a cell walks past
 * separators. Each change splits the row into views, swaps in the changed cells and joins them
 * again, so a row never ends in a separator or holds trailing empty cells. Example: the cells "a",
 * "", "b", "" are stored as "a\0\0b".
 */
#include "GridCells.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

constexpr char separator = '\0';

// Splits a row buffer into its cells; cells past the last stored one stay empty.
template <std::size_t N>
void splitRow(std::string_view text, std::array<std::string_view, N>& cells) {
    // The caller's array starts empty, so columns past the last separator keep an empty view.
    std::size_t column = 0;
    while (column < N) {
        const std::size_t end = text.find(separator);
        cells[column++] = text.substr(0, end);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

std::string_view untilZeroByte(std::string_view text) {
    return text.substr(0, text.find(separator));
}

std::string joinCells(std::span<const std::string_view> cells) {
    std::size_t used = cells.size();
    // Trailing cells that are empty, or that become empty when cut at a zero byte, are dropped, so
    // a row of only empty cells is stored as an empty string.
    while (used > 0 && untilZeroByte(cells[used - 1]).empty())
        --used;
    // The reservation makes room for each used cell plus one byte per cell for separators.
    std::size_t length = used;
    for (std::size_t i = 0; i < used; ++i)
        length += cells[i].size();
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < used; ++i) {
        if (i > 0)
            text.push_back(separator);
        // The text is cut at its first zero byte, because a zero byte inside a cell would look
        // like a separator.
        text.append(untilZeroByte(cells[i]));
    }
    return text;
}

constexpr std::size_t maxColumns = 64;

} // namespace

GridCells::GridCells(int columnCount) : columnCount_(columnCount) {
    if (columnCount < 1 || columnCount > static_cast<int>(maxColumns))
        throw std::invalid_argument("a grid has 1 to 64 columns");
}

void GridCells::setRowCount(int rows) {
    rows_.resize(static_cast<std::size_t>(std::max(rows, 0)));
}

std::string_view GridCells::cell(int column, int row) const {
    if (column < 0 || column >= columnCount_ || row < 0 || row >= rowCount())
        return {};
    std::string_view text = rows_[static_cast<std::size_t>(row)];
    // Example: for the row "a\0\0b" and column 2, two separators are skipped and "b" is left. For
    // column 3, the third search finds no separator and the result is empty.
    for (int skipped = 0; skipped < column; ++skipped) {
        const std::size_t end = text.find(separator);
        if (end == std::string_view::npos)
            return {};
        text.remove_prefix(end + 1);
    }
    return untilZeroByte(text);
}

void GridCells::requireCell(int column, int row) const {
    if (column < 0 || column >= columnCount_ || row < 0 || row >= rowCount())
        throw std::out_of_range("cell " + std::to_string(column) + ", " + std::to_string(row) +
                                " lies outside the grid of " + std::to_string(columnCount_) +
                                " columns and " + std::to_string(rowCount()) + " rows");
}

void GridCells::setCell(int column, int row, std::string_view text) {
    requireCell(column, row);
    // The views in `cells` point into `stored`. joinCells builds a new string before the
    // assignment replaces the row, so the views stay valid while they are read.
    std::array<std::string_view, maxColumns> cells{};
    std::string& stored = rows_[static_cast<std::size_t>(row)];
    splitRow(stored, cells);
    cells[static_cast<std::size_t>(column)] = text;
    stored = joinCells(std::span(cells).first(static_cast<std::size_t>(columnCount_)));
}

void GridCells::setRow(int row, std::span<const std::string_view> texts) {
    // Rejects a span longer than the column count, and also an empty span, because that checks
    // column -1.
    requireCell(static_cast<int>(texts.size()) - 1, row);
    rows_[static_cast<std::size_t>(row)] = joinCells(texts);
}

void GridCells::clearColumns(int first, int last) {
    // The range is clamped to the grid. A range that falls wholly outside it changes nothing.
    first = std::max(first, 0);
    last = std::min(last, columnCount_ - 1);
    if (first > last)
        return;
    for (std::string& stored : rows_) {
        std::array<std::string_view, maxColumns> cells{};
        splitRow(stored, cells);
        std::fill(cells.begin() + first, cells.begin() + last + 1, std::string_view());
        stored = joinCells(std::span(cells).first(static_cast<std::size_t>(columnCount_)));
    }
}

void GridCells::reorderRows(int firstRow, std::span<const int> order) {
    std::vector<std::string> moved;
    moved.reserve(order.size());
    // Every old row is moved out before any row is written back, so a row can move to a place
    // another row has just left. at() throws for an old row outside the grid.
    for (int oldRow : order)
        moved.push_back(std::move(rows_.at(static_cast<std::size_t>(oldRow))));
    std::move(moved.begin(), moved.end(), rows_.begin() + firstRow);
}
