/*
 * Copies a row's seven cell views and parses each typed field only when it is asked for, through
 * the shared cell parsers.
 */
#include "assets/RowFields.h"

#include "assets/CellParsers.h"

namespace tarnwick {

// The stored views do not own their text, so the row's text must outlive this object.
RowFields::RowFields(const RowCells& cells) {
    for (int column = colNumber; column <= colMagic; ++column)
        cells_[column] = cells.cell(column);
}

int32_t RowFields::entryNumber() const {
    return parseCellInteger(cells_[colNumber]);
}

std::string_view RowFields::filename() const {
    return cells_[colFilename];
}

int32_t RowFields::offset() const {
    return parseCellInteger(cells_[colOffset]);
}

// Both offset fields read the same OFFSET cell; this one takes only the number after the blank.
int32_t RowFields::companionOffset() const {
    return numberAfterBlank(cells_[colOffset]);
}

int32_t RowFields::size() const {
    return parseCellInteger(cells_[colSize]);
}

int32_t RowFields::classId() const {
    return numberBeforeBlank(cells_[colType]);
}

int32_t RowFields::tablePosition() const {
    return parseCellInteger(cells_[colInfo]);
}

std::string_view RowFields::magic() const {
    return cells_[colMagic];
}

} // namespace tarnwick
