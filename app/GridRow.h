#pragma once

#include "StringGrid.h"
#include "assets/RowFields.h"

#include <array>
#include <string>

// One row of the object list read from the grid: its cell texts, kept while their fields are read.
class GridRow {
  public:
    GridRow(const StringGrid& grid, int row) : fields_(viewsOf(grid, row)) {}
    GridRow(const GridRow&) = delete;
    GridRow& operator=(const GridRow&) = delete;

    const tarnwick::RowFields& fields() const { return fields_; }

  private:
    std::array<std::string_view, 7> viewsOf(const StringGrid& grid, int row) {
        std::array<std::string_view, 7> views;
        for (int column = tarnwick::colNumber; column <= tarnwick::colMagic; ++column) {
            texts_[column] = grid.cell(column, row);
            views[column] = texts_[column];
        }
        return views;
    }

    std::array<std::string, 7> texts_;
    tarnwick::RowFields fields_;
};
