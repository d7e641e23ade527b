/*
 * Hooks into the painting of grid cells and header sections to report the pixel width of each
 * non-empty text drawn. The grid receives these widths through the TextMeasured callback and can
 * widen columns as a result.
 */
#include "GridPainting.h"

#include <QPainter>

GridCellDelegate::GridCellDelegate(TextMeasured measured, QObject* parent)
    : QStyledItemDelegate(parent), measured_(std::move(measured)) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The width is measured only after normal painting, with the option's font, which is the font
    // the cell was drawn in.
    QStyledItemDelegate::paint(painter, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty())
        measured_(index.column(), option.fontMetrics.horizontalAdvance(text));
}

GridHeader::GridHeader(TextMeasured measured, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), measured_(std::move(measured)) {}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // Without a model there is no header text, so nothing is reported.
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    if (!text.isEmpty())
        measured_(logicalIndex, fontMetrics().horizontalAdvance(text));
}
