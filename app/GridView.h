#pragma once

#include <QTableView>

class QHeaderView;

// The table view of the string grid. Its first column stays in place while the other columns
// scroll sideways, as a string grid's fixed column does: a second view showing column 0 alone
// lies over the view's left edge, sharing its model, selection and vertical scrolling. Bringing a
// cell into view never hides it under that column.
class GridView : public QTableView {
    Q_OBJECT

  public:
    // `fixedHeader` becomes the header of the fixed column's view.
    GridView(QHeaderView* fixedHeader, QWidget* parent = nullptr);

    QTableView* fixedColumn() const { return fixedColumn_; }

    // Call after the header and the model are set: the fixed column's view takes the same model,
    // selection, row heights and width of column 0, and keeps them.
    void shareModel();

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  protected:
    // Ctrl+Tab and Ctrl+Shift+Tab leave the list as Tab and Shift+Tab do.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

  private:
    void placeFixedColumn();
    void hideScrollingColumns();

    QTableView* fixedColumn_;
};
