#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>

#include <functional>

// Called with the column and the width in pixels of every text drawn in the grid.
using TextMeasured = std::function<void(int column, int textWidth)>;

// Draws a cell as usual and reports its text width, so the grid can widen the column to fit.
class GridCellDelegate : public QStyledItemDelegate {
  public:
    GridCellDelegate(TextMeasured measured, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    TextMeasured measured_;
};

// Column header that reports the width of each header text it draws, in the header's own font.
class GridHeader : public QHeaderView {
  public:
    GridHeader(TextMeasured measured, QWidget* parent);

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

  private:
    TextMeasured measured_;
};
