#pragma once

#include "GridCells.h"

#include <QWidget>

#include <span>
#include <string>
#include <string_view>
#include <vector>

class CellMatcher;
class GridHeader;
class GridSearchBar;
class GridView;
class QAbstractItemView;
class QTableView;
class StringGridModel;

// First and last selected row, inclusive.
struct GridRange {
    int top = 0;
    int bottom = 0;
};

// A grid of text cells in which the cells are the only store. Row 0 is the fixed header row and
// column 0 a fixed column that stays in place while the others scroll sideways; whole rows are
// selected, one contiguous range at a time. The user may move and resize columns, but cells are
// always addressed by their original column numbers; a double click on a header divider fits the
// column before it to its texts. A click on a column header sorts the rows by that column: as
// numbers when every filled cell of the column is a number, by the number each begins with when
// every filled cell begins with a number and a blank ("28 (Texture2D)"), otherwise as text. Tab
// leaves the grid for the next control. A search bar lies along the bottom.
class StringGrid : public QWidget {
    Q_OBJECT

  public:
    StringGrid(int columnCount, QWidget* parent = nullptr);
    ~StringGrid() override;

    // Empty for a cell outside the grid.
    std::string cell(int column, int row) const;
    // Throws std::out_of_range for a cell outside the grid.
    void setCell(int column, int row, std::string_view text);
    // Writes columns 0 to texts.size() - 1 of the row and empties the others.
    void setRowCells(int row, std::span<const std::string_view> texts);
    void clearColumns(int first, int last);

    int columnCount() const { return cells_.columnCount(); }
    int rowCount() const { return cells_.rowCount(); }
    void setRowCount(int rows);
    int fixedRows() const;
    // 0 or 1: the header row is the only fixed row that is shown.
    void setFixedRows(int rows);

    // The row that has the focus; the first row after the fixed rows when none has.
    int row() const;
    // Makes the row current and the only selected row.
    void setRow(int row);
    // The selected rows; just the current row when nothing is selected.
    GridRange selection() const;
    // Selects rows top to bottom; bottom becomes the current row.
    void selectRows(int top, int bottom);

    // Suspend and resume repainting: changes in between cost no view updates and are shown at the
    // outermost endUpdate.
    void beginUpdate();
    void endUpdate();

    int colWidth(int column) const;
    void setColWidth(int column, int width);
    // Back to the widths at creation: 40 pixels for the fixed column, 20 for the others. Widening
    // still waiting for the end of a paint is dropped.
    void resetColWidths();
    // The width of the widest text of the column, header included, plus the margin that the
    // widening to fit a drawn text adds.
    int fittingWidth(int column) const;
    // Sets the column to its fitting width, narrower or wider.
    void fitColumn(int column);
    // Widens every column narrower than its fitting width, so that no text is cut off wherever
    // the rows are scrolled; narrows none.
    void growToContents();

    // Sorts the rows below the fixed rows; the current row stays on the same cells. The columns
    // then grow to their texts.
    void sortByColumn(int column, Qt::SortOrder order);

    // Selects the next (or previous) row, after the current one and wrapping around, that has a
    // cell containing `text`. False when no row has one.
    bool findText(const QString& text, bool forward, bool matchCase);

    QTableView* view() const;
    // The view of the fixed column, laid over the left edge of view().
    QTableView* fixedColumnView() const;
    GridSearchBar* searchBar() const { return searchBar_; }

  signals:
    // The user asked for the context menu of the list at this screen position. A right click on a
    // row outside the selection has made that row current first.
    void contextPopup(const QPoint& globalPos);
    // A mouse click on a cell of the list, the fixed column included.
    void cellClicked();

  private:
    void growColumn(int column, int textWidth);
    void applyGrownWidths();
    void keepFixedColumnFirst();
    void connectHeader(GridHeader* header);
    void sortIndicatorClicked(int column, Qt::SortOrder order);
    void showSortIndicator(int column, Qt::SortOrder order);
    void listMenuRequested(const QAbstractItemView* source, const QPoint& viewportPos);
    void searchRequested(bool forward);
    void updateHighlight();
    std::vector<int> sortedOrder(int column, Qt::SortOrder order) const;
    bool rowMatches(int row, const CellMatcher& matcher) const;

    GridCells cells_;
    StringGridModel* model_;
    GridHeader* header_;
    GridHeader* fixedHeader_;
    GridView* view_;
    GridSearchBar* searchBar_;
    int updateDepth_ = 0;
    std::vector<int> grownWidths_;
    bool widthsPending_ = false;
};

// Suspends the grid's repainting for its own lifetime.
class GridUpdate {
  public:
    explicit GridUpdate(StringGrid& grid) : grid_(grid) { grid_.beginUpdate(); }
    ~GridUpdate() { grid_.endUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

  private:
    StringGrid& grid_;
};
