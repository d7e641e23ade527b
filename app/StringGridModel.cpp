/*
 * Presents a GridCells store to Qt views as a flat table whose rows are the grid rows below the
 * fixed rows, with grid row 0 as the column captions when there is a fixed row. Grid and model row
 * numbers differ by fixedRows_. The suspension, row-count and reshape calls turn the grid's
 * changes into Qt's reset, insert, remove and dataChanged notices, and a CellMatcher picks the
 * cells drawn with a highlight background.
 */
#include "StringGridModel.h"

#include <QColor>

#include <algorithm>

namespace {

const QColor fixedColumnColour(0xF0, 0xF0, 0xF0);
const QColor highlightColour(0xFF, 0xEB, 0x3B);

QString textOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

StringGridModel::StringGridModel(const GridCells& cells, QObject* parent)
    : QAbstractTableModel(parent), cells_(cells) {}

int StringGridModel::visibleRows(int gridRows) const {
    // A suspended model reports no rows, so views drop every row until resume. With 10 grid rows
    // and one fixed row, 9 are shown.
    return suspended_ ? 0 : std::max(gridRows - fixedRows_, 0);
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : visibleRows(cells_.rowCount());
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cells_.columnCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || suspended_)
        return {};
    const std::string_view text = cells_.cell(index.column(), gridRow(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return textOf(text);
    case Qt::BackgroundRole:
        // The highlight takes precedence over the grey of column 0.
        if (highlight_.matches(text))
            return highlightColour;
        return index.column() == 0 ? QVariant(fixedColumnColour) : QVariant();
    default:
        return {};
    }
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || fixedRows_ < 1)
        return {};
    return textOf(cells_.cell(section, 0));
}

void StringGridModel::suspend() {
    if (suspended_)
        return;
    // The flag changes inside a reset so that views read the row count again.
    beginResetModel();
    suspended_ = true;
    endResetModel();
}

void StringGridModel::resume() {
    if (!suspended_)
        return;
    beginResetModel();
    suspended_ = false;
    endResetModel();
}

void StringGridModel::beginRowCountChange(int oldRows, int newRows) {
    // Both counts are worked out with the present fixed rows and suspension. With one fixed row,
    // going from 5 to 8 grid rows inserts model rows 4 to 6; while suspended, both counts are 0
    // and nothing is bracketed.
    const int before = visibleRows(oldRows);
    const int after = visibleRows(newRows);
    if (after > before) {
        rowChange_ = RowChange::insert;
        beginInsertRows({}, before, after - 1);
    } else if (after < before) {
        rowChange_ = RowChange::remove;
        beginRemoveRows({}, after, before - 1);
    }
}

void StringGridModel::endRowCountChange() {
    if (rowChange_ == RowChange::insert)
        endInsertRows();
    else if (rowChange_ == RowChange::remove)
        endRemoveRows();
    // Reset so that an end with no matching begin does nothing.
    rowChange_ = RowChange::none;
}

void StringGridModel::beginReshape() {
    // While suspended, resume resets the whole model anyway.
    if (!suspended_)
        beginResetModel();
}

void StringGridModel::endReshape(int fixedRows) {
    // Set between the begin and end calls so the reset shows the new row mapping.
    fixedRows_ = fixedRows;
    if (!suspended_)
        endResetModel();
}

void StringGridModel::cellChanged(int column, int row) {
    if (suspended_)
        return;
    if (row == 0 && fixedRows_ > 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
    // With one fixed row, a change to row 0 only touches the header.
    if (row >= fixedRows_) {
        const QModelIndex changed = index(modelRow(row), column);
        emit dataChanged(changed, changed);
    }
}

void StringGridModel::columnsChanged(int firstColumn, int lastColumn) {
    if (suspended_)
        return;
    if (fixedRows_ > 0)
        emit headerDataChanged(Qt::Horizontal, firstColumn, lastColumn);
    const int rows = rowCount();
    // With no rows, index(rows - 1, ...) would be invalid.
    if (rows > 0)
        emit dataChanged(index(0, firstColumn), index(rows - 1, lastColumn));
}

void StringGridModel::setHighlight(CellMatcher matcher) {
    highlight_ = std::move(matcher);
    columnsChanged(0, cells_.columnCount() - 1);
}
