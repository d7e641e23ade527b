/*
 * Gives the table view a first column that does not scroll sideways. A child table view showing
 * only column 0 lies over the left edge of the main view. Both views use the same model and
 * selection, their vertical scroll bars follow each other, and the width of column 0 is kept equal
 * in both. shareModel must run after the model is set. The geometry overrides keep the overlay in
 * place on every resize.
 */
#include "GridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

GridView::GridView(QHeaderView* fixedHeader, QWidget* parent)
    : QTableView(parent), fixedColumn_(new QTableView(this)) {
    fixedColumn_->setObjectName("fixedColumn");
    fixedColumn_->setHorizontalHeader(fixedHeader);
    fixedColumn_->setFocusPolicy(Qt::NoFocus);
    fixedColumn_->setFrameShape(QFrame::NoFrame);
    fixedColumn_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixedColumn_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixedColumn_->verticalHeader()->hide();
    // This keeps the overlay on top of the cells it covers.
    viewport()->stackUnder(fixedColumn_);
    // Sideways scrolling by pixels, so that no column is half hidden under the fixed one.
    setHorizontalScrollMode(ScrollPerPixel);

    // Each scroll bar follows the other. The loop stops because a slider emits valueChanged only
    // when its value actually changes.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, fixedColumn_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(fixedColumn_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void GridView::shareModel() {
    fixedColumn_->setModel(model());
    fixedColumn_->setSelectionModel(selectionModel());
    fixedColumn_->setSelectionBehavior(selectionBehavior());
    fixedColumn_->setSelectionMode(selectionMode());
    fixedColumn_->setEditTriggers(editTriggers());
    fixedColumn_->setTextElideMode(textElideMode());
    fixedColumn_->setWordWrap(wordWrap());
    fixedColumn_->setItemDelegate(itemDelegate());
    // Fixed row heights that match the main view keep the rows of both views aligned.
    QHeaderView* rows = fixedColumn_->verticalHeader();
    rows->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
    rows->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    rows->setSectionResizeMode(QHeaderView::Fixed);
    fixedColumn_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    fixedColumn_->setColumnWidth(0, columnWidth(0));
    hideScrollingColumns();
    fixedColumn_->raise(); // above the header of the scrolling columns too
    // A model reset can bring columns back into the overlay, so they are hidden again each time.
    connect(model(), &QAbstractItemModel::modelReset, this, &GridView::hideScrollingColumns);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                // Only a change to column 0 affects the overlay, which then must also be resized
                // to the new width.
                if (column == 0) {
                    fixedColumn_->setColumnWidth(0, width);
                    placeFixedColumn();
                }
            });
    connect(fixedColumn_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (column == 0)
                    setColumnWidth(0, width);
            });
    placeFixedColumn();
}

void GridView::hideScrollingColumns() {
    // With no model, nothing is hidden.
    const int columns = model() ? model()->columnCount() : 0;
    for (int column = 1; column < columns; ++column)
        fixedColumn_->setColumnHidden(column, true);
}

// Scrolled as usual, then sideways only as far as keeps the cell clear of the fixed column: the
// fixed column's own cells need no sideways scrolling at all.
void GridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QScrollBar* sideways = horizontalScrollBar();
    const int before = sideways->value();
    QTableView::scrollTo(index, hint);
    // Column 0 is always visible in the overlay, so sideways scrolling for it is undone.
    if (!index.isValid() || index.column() == 0) {
        sideways->setValue(before);
        return;
    }
    // Example: with column 0 at 80 pixels wide and the cell starting at 30, the cell is hidden by
    // 50 pixels. The view scrolls 50 pixels further left, so the cell starts at pixel 80.
    const int hidden = columnWidth(0) - visualRect(index).left();
    if (hidden > 0)
        sideways->setValue(sideways->value() - hidden);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // Plain Tab keeps its usual table meaning. Only Ctrl with Tab moves focus out of the view.
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        // Shift+Tab can arrive as Backtab or as Tab with Shift held, so both are treated as
        // backwards.
        const bool back =
            event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        focusNextPrevChild(!back);
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeFixedColumn();
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    placeFixedColumn();
}

void GridView::placeFixedColumn() {
    // The overlay sits inside the frame and reaches from the top of the header to the bottom of
    // the viewport, as wide as column 0.
    fixedColumn_->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                              viewport()->height() + horizontalHeader()->height());
}
