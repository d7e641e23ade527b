#pragma once

#include "CellMatcher.h"
#include "GridCells.h"

#include <QAbstractTableModel>

// Shows a GridCells store to a table view. Grid row 0 is shown as the column header when the
// grid has a fixed row; the other fixed rows are not shown. The store changes only through the
// owning grid, which brackets each change with the calls below so the view stays in step.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit StringGridModel(const GridCells& cells, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int fixedRows() const { return fixedRows_; }
    int gridRow(int modelRow) const { return modelRow + fixedRows_; }
    int modelRow(int gridRow) const { return gridRow - fixedRows_; }

    // While suspended the model shows no rows and reports no changes, so a fill of many rows costs
    // no view updates; resuming shows the grid as it then stands.
    void suspend();
    void resume();
    bool suspended() const { return suspended_; }

    // Bracket a change of the grid's row count from `oldRows` to `newRows`.
    void beginRowCountChange(int oldRows, int newRows);
    void endRowCountChange();

    // Any other change of the rows' order or of the fixed rows.
    void beginReshape();
    void endReshape(int fixedRows);

    void cellChanged(int column, int row);
    void columnsChanged(int firstColumn, int lastColumn);

    // Cells that match are drawn highlighted; an empty matcher highlights nothing.
    void setHighlight(CellMatcher matcher);

  private:
    int visibleRows(int gridRows) const;

    const GridCells& cells_;
    int fixedRows_ = 1;
    bool suspended_ = false;
    enum class RowChange { none, insert, remove } rowChange_ = RowChange::none;
    CellMatcher highlight_;
};
