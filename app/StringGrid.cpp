/*
 * Keeps the grid's text in a GridCells store and shows it through a StringGridModel in a GridView
 * that has a separate fixed-column view; the constructor wires the headers, the cell delegate and
 * the search bar to this class. Every write to the store goes through this class and is bracketed
 * by a model call, so the views hear of it: cellChanged or columnsChanged for texts,
 * beginRowCountChange and endRowCountChange for a new row count, and beginReshape and endReshape
 * for reordering or a new fixed-row count. Grid rows and model rows differ by the fixed-row count,
 * and gridRow and modelRow convert between them wherever a view index is read or made. Painting
 * asks for wider columns through growColumn, and the widening is applied one event-loop turn
 * later; sorting and searching read the store directly.
 */
#include "StringGrid.h"

#include "CellMatcher.h"
#include "GridPainting.h"
#include "GridSearchBar.h"
#include "GridView.h"
#include "StringGridModel.h"

#include <QFontMetrics>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace {

// Pixel height of the data rows and of both headers alike, so the header row lines up with the
// rows below it.
constexpr int rowHeight = 22;
// Starting widths, used both at creation and by resetColWidths.
constexpr int fixedColumnWidth = 40;
constexpr int columnWidth = 20;
// Added to a measured text width both when a column is fitted and when a painted text widens one,
// so both paths give the same width for the same text.
constexpr int widthBeyondText = 25;

// A cell text that is a whole decimal number, integer or fraction.
std::optional<double> numberIn(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // With chars_format::fixed an exponent is not read, so "1e3" stops at the 'e'; from_chars also
    // takes no leading blank or '+', and an empty text fails with an error.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // Only a text read up to its last byte counts: "12abc" parses 12, but stop lands on the 'a',
    // so there is no number.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The number a cell text begins with, when a blank follows it: "28 (Texture2D)" gives 28.
std::optional<double> leadingNumberIn(std::string_view text) {
    // Only the first blank splits the text; a text starting with a blank leaves an empty prefix,
    // which numberIn rejects.
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    return numberIn(text.substr(0, blank));
}

} // namespace

// Members are built in declaration order, so cells_ exists before model_ takes it. Both headers
// and the delegate pass their text widths to growColumn, and grownWidths_ holds one pending width
// per column, 0 meaning none.
StringGrid::StringGrid(int columnCount, QWidget* parent)
    : QWidget(parent), cells_(columnCount), model_(new StringGridModel(cells_, this)),
      header_(new GridHeader([this](int column, int width) { growColumn(column, width); }, this)),
      fixedHeader_(
          new GridHeader([this](int column, int width) { growColumn(column, width); }, this)),
      view_(new GridView(fixedHeader_, this)), searchBar_(new GridSearchBar(this)),
      grownWidths_(static_cast<std::size_t>(columnCount), 0) {
    view_->setObjectName("gridView");
    view_->setHorizontalHeader(header_);
    view_->setModel(model_);
    view_->setItemDelegate(
        new GridCellDelegate([this](int column, int width) { growColumn(column, width); }, view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Cells change only through the setters below, never by editing in the view.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTextElideMode(Qt::ElideNone);
    view_->setWordWrap(false);
    view_->setTabKeyNavigation(false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setDefaultSectionSize(rowHeight);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QTableView* fixed = view_->fixedColumn();
    // The fixed column is a view of its own, so it needs its own context-menu policy to raise the
    // same popup.
    fixed->setContextMenuPolicy(Qt::CustomContextMenu);

    for (GridHeader* header : {header_, fixedHeader_})
        connectHeader(header);
    // Only the scrolling header lets sections move; keepFixedColumnFirst puts column 0 back if a
    // move displaces it.
    header_->setSectionsMovable(true);
    for (int column = 0; column < columnCount; ++column)
        setColWidth(column, column == 0 ? fixedColumnWidth : columnWidth);
    view_->shareModel();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(searchBar_);
    setFocusProxy(view_);

    connect(header_, &QHeaderView::sectionMoved, this, &StringGrid::keepFixedColumnFirst);
    for (QAbstractItemView* shown :
         {static_cast<QAbstractItemView*>(view_), static_cast<QAbstractItemView*>(fixed)}) {
        connect(shown, &QWidget::customContextMenuRequested, this,
                [this, shown](const QPoint& at) { listMenuRequested(shown, at); });
        connect(shown, &QAbstractItemView::clicked, this, &StringGrid::cellClicked);
    }
    connect(searchBar_, &GridSearchBar::findRequested, this, &StringGrid::searchRequested);
    connect(searchBar_, &GridSearchBar::highlightChanged, this, &StringGrid::updateHighlight);
}

// Both headers look alike and sort alike; a double click on a divider fits the column before it
// instead of the view's own fitting to the rows in sight.
void StringGrid::connectHeader(GridHeader* header) {
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setFixedHeight(rowHeight);
    header->setMinimumSectionSize(1);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    // Column -1 means that no column shows as sorted at the start.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Runs after the views have taken the headers, so the handlers they connected are already
    // there to be dropped; every receiver of the signal is disconnected.
    disconnect(header, &QHeaderView::sectionHandleDoubleClicked, nullptr, nullptr);
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, &StringGrid::fitColumn);
    // Because the sections are clickable and the indicator is shown, a header click toggles the
    // indicator and so emits this signal.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &StringGrid::sortIndicatorClicked);
}

// The view and the model read the cells, so they go before the cells do.
StringGrid::~StringGrid() {
    // Deleting a child by hand also takes it out of this widget's children, so the QObject cleanup
    // does not delete it a second time.
    delete view_;
    delete model_;
}

std::string StringGrid::cell(int column, int row) const {
    // A copy, so the returned text does not change with later writes to the store.
    return std::string(cells_.cell(column, row));
}

void StringGrid::setCell(int column, int row, std::string_view text) {
    cells_.setCell(column, row, text);
    // The store is written first so that the view reads the new text when it is notified.
    model_->cellChanged(column, row);
}

void StringGrid::setRowCells(int row, std::span<const std::string_view> texts) {
    cells_.setRow(row, texts);
    // While the model is suspended it ignores each notice anyway, and resume resets the whole
    // view, so the loop is skipped.
    if (!model_->suspended())
        for (int column = 0; column < columnCount(); ++column)
            model_->cellChanged(column, row);
}

void StringGrid::clearColumns(int first, int last) {
    cells_.clearColumns(first, last);
    // Only the notice is clamped: with 5 columns, clearColumns(-3, 99) notifies columns 0 to 4.
    model_->columnsChanged(std::max(first, 0), std::min(last, columnCount() - 1));
}

void StringGrid::setRowCount(int rows) {
    rows = std::max(rows, 0);
    // Called before the store changes, with both counts, because the model works out the rows to
    // insert or remove from the old and new counts.
    model_->beginRowCountChange(cells_.rowCount(), rows);
    cells_.setRowCount(rows);
    model_->endRowCountChange();
}

int StringGrid::fixedRows() const {
    return model_->fixedRows();
}

void StringGrid::setFixedRows(int rows) {
    model_->beginReshape();
    // A count of 3 becomes 1. The model is reset because every row's model number shifts with the
    // count.
    model_->endReshape(std::clamp(rows, 0, 1));
}

int StringGrid::row() const {
    const QModelIndex current = view_->currentIndex();
    // With one fixed row, model row 0 is grid row 1.
    return current.isValid() ? model_->gridRow(current.row()) : fixedRows();
}

void StringGrid::setRow(int row) {
    const QModelIndex target = model_->index(model_->modelRow(row), 0);
    // A row inside the fixed rows gives a negative model row and so an invalid index: with one
    // fixed row, setRow(0) does nothing.
    if (!target.isValid())
        return;
    view_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    view_->scrollTo(target);
}

GridRange StringGrid::selection() const {
    const QItemSelection selected = view_->selectionModel()->selection();
    if (selected.isEmpty()) {
        const int current = row();
        return {current, current};
    }
    // Starting at the extremes lets the first range set both ends; with several ranges the result
    // spans them all.
    GridRange range{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (const QItemSelectionRange& part : selected) {
        range.top = std::min(range.top, model_->gridRow(part.top()));
        range.bottom = std::max(range.bottom, model_->gridRow(part.bottom()));
    }
    return range;
}

void StringGrid::selectRows(int top, int bottom) {
    const QModelIndex first = model_->index(model_->modelRow(top), 0);
    const QModelIndex last = model_->index(model_->modelRow(bottom), 0);
    if (!first.isValid() || !last.isValid())
        return;
    // NoUpdate moves the current row without touching the selection, which the next call then
    // replaces.
    view_->selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
    view_->selectionModel()->select(QItemSelection(first, last),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
}

void StringGrid::beginUpdate() {
    // Calls nest; only the outermost beginUpdate suspends the model.
    if (updateDepth_++ == 0)
        model_->suspend();
}

// The rows may now stand in any order, so no column shows as sorted.
void StringGrid::endUpdate() {
    // An endUpdate with no open beginUpdate is ignored, so the depth never goes below 0.
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    model_->resume();
    showSortIndicator(-1, Qt::AscendingOrder);
}

int StringGrid::colWidth(int column) const {
    // Sections are read and resized by logical index, so a moved column keeps its number.
    return header_->sectionSize(column);
}

void StringGrid::setColWidth(int column, int width) {
    header_->resizeSection(column, width);
}

void StringGrid::resetColWidths() {
    // With every entry at 0, a pending applyGrownWidths finds nothing to apply.
    std::fill(grownWidths_.begin(), grownWidths_.end(), 0);
    for (int column = 0; column < columnCount(); ++column)
        setColWidth(column, column == 0 ? fixedColumnWidth : columnWidth);
}

// Only texts long enough to be wider than the widest found so far are measured: no text is wider
// than its byte count times the widest character of the font.
int StringGrid::fittingWidth(int column) const {
    const QFontMetrics cellMetrics(view_->font());
    const QFontMetrics headerMetrics(header_->font());
    const auto widthOf = [](const QFontMetrics& metrics, std::string_view text) {
        return metrics.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    // The header row is drawn in the header's bold font, so it is measured with that font; the
    // other fixed rows are not shown and are not measured.
    int widest = fixedRows() > 0 ? widthOf(headerMetrics, cells_.cell(column, 0)) : 0;
    // At least 1, so that the bound below still grows with the text's length.
    const int widestCharacter = std::max(cellMetrics.maxWidth(), 1);
    for (int row = fixedRows(); row < rowCount(); ++row) {
        const std::string_view text = cells_.cell(column, row);
        // A UTF-8 text has at least as many bytes as characters, so its byte count times the
        // widest character bounds its width. With widest at 120 and widestCharacter at 8, a
        // 15-byte text (bound 120) is skipped and a 16-byte one is measured. The 64-bit product
        // cannot overflow.
        if (static_cast<int64_t>(text.size()) * widestCharacter > widest)
            widest = std::max(widest, widthOf(cellMetrics, text));
    }
    return widest + widthBeyondText;
}

void StringGrid::fitColumn(int column) {
    if (column < 0 || column >= columnCount())
        return;
    // Cleared so that a pending widening larger than the fitted width cannot undo a narrowing fit.
    grownWidths_[static_cast<std::size_t>(column)] = 0;
    setColWidth(column, fittingWidth(column));
}

void StringGrid::growToContents() {
    for (int column = 0; column < columnCount(); ++column)
        setColWidth(column, std::max(colWidth(column), fittingWidth(column)));
}

// Columns only ever grow: a text wider than its column widens it to the text plus a margin. The
// widening waits until painting is over, since a view must not be resized while it paints.
void StringGrid::growColumn(int column, int textWidth) {
    // Columns outside the grid and texts that already fit are ignored.
    if (column < 0 || column >= columnCount() || textWidth <= colWidth(column))
        return;
    int& grown = grownWidths_[static_cast<std::size_t>(column)];
    // Several paints may report the same column before the timer fires; the widest of them is
    // kept.
    grown = std::max(grown, textWidth + widthBeyondText);
    // One timer serves a whole burst of requests.
    if (!widthsPending_) {
        widthsPending_ = true;
        QTimer::singleShot(0, this, &StringGrid::applyGrownWidths);
    }
}

void StringGrid::applyGrownWidths() {
    // Cleared first, so a request made from now on schedules a new pass instead of being lost.
    widthsPending_ = false;
    for (int column = 0; column < columnCount(); ++column) {
        int& grown = grownWidths_[static_cast<std::size_t>(column)];
        if (grown > colWidth(column))
            setColWidth(column, grown);
        // Reset whether or not it was applied, so each pass starts from nothing.
        grown = 0;
    }
}

void StringGrid::keepFixedColumnFirst() {
    const int fixedAt = header_->visualIndex(0);
    // moveSection emits sectionMoved again and calls this method once more, which then finds
    // column 0 in place and stops.
    if (fixedAt != 0)
        header_->moveSection(fixedAt, 0);
}

void StringGrid::sortIndicatorClicked(int column, Qt::SortOrder order) {
    // Column -1 comes from clearing the indicator, which is not a sort request.
    if (column < 0)
        return;
    if (rowCount() - fixedRows() < 2) {
        // The click has already changed the header's indicator; it is cleared because there is
        // nothing to sort.
        showSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    sortByColumn(column, order);
}

// Both headers show the same indicator, whichever was clicked.
void StringGrid::showSortIndicator(int column, Qt::SortOrder order) {
    for (GridHeader* header : {header_, fixedHeader_}) {
        // The blocker stops setSortIndicator from emitting sortIndicatorChanged, which would call
        // sortIndicatorClicked and sort again.
        const QSignalBlocker quiet(header);
        header->setSortIndicator(column, order);
    }
}

// Rows compare by number when every filled cell of the column is a number or begins with one and
// a blank, empty cells first; cells with equal numbers, and the cells of any other column, compare
// as text.
std::vector<int> StringGrid::sortedOrder(int column, Qt::SortOrder order) const {
    const int first = fixedRows();
    // Grid row numbers of the rows below the fixed rows, in their present order.
    std::vector<int> rows(static_cast<std::size_t>(rowCount() - first));
    std::iota(rows.begin(), rows.end(), first);
    const auto textAt = [&](int row) { return cells_.cell(column, row); };

    std::vector<double> numbers;
    numbers.reserve(rows.size());
    bool anyNumber = false;
    bool allWhole = true;
    for (int row : rows) {
        const std::string_view text = textAt(row);
        // An empty cell counts as minus infinity, so empty cells come first in ascending order and
        // do not end the numeric comparison.
        std::optional<double> number = text.empty() ? -HUGE_VAL : numberIn(text);
        if (!number) {
            // A cell that needs its leading number turns on the text comparison for ties: "28
            // (Mesh)" and "28 (Texture2D)" both give 28 and then compare as text.
            allWhole = false;
            number = leadingNumberIn(text);
        }
        if (!number) {
            // One cell with no number ends the numeric comparison for the whole column; the
            // emptied vector fails the size test below.
            numbers.clear();
            break;
        }
        // Only a filled cell counts, so a column whose cells are all empty compares as text and
        // keeps its order.
        anyNumber = anyNumber || !text.empty();
        numbers.push_back(*number);
    }
    const bool byNumber = anyNumber && numbers.size() == rows.size();
    const bool byText = !byNumber || !allWhole;

    // Text compares without regard to case, the same on every system whatever its locale.
    std::vector<QString> texts;
    if (byText) {
        texts.reserve(rows.size());
        for (int row : rows) {
            const std::string_view text = textAt(row);
            texts.push_back(
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded());
        }
    }
    const auto less = [&](int a, int b) {
        // numbers and texts were filled in the rows' first order, so a row's offset from the first
        // sortable row is its index in both.
        const auto i = static_cast<std::size_t>(a - first);
        const auto j = static_cast<std::size_t>(b - first);
        if (byNumber && numbers[i] != numbers[j])
            return numbers[i] < numbers[j];
        // With whole numbers only, byText is false, so equal numbers give false both ways and
        // stable_sort keeps those rows in their order.
        return byText && texts[i] < texts[j];
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return less(b, a); });
    return rows;
}

void StringGrid::sortByColumn(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount() || rowCount() - fixedRows() < 2)
        return;
    // Taken before the rows move, as a grid row number.
    const int current = row();
    const std::vector<int> sorted = sortedOrder(column, order);
    model_->beginReshape();
    // sorted[k] is the old grid row that becomes grid row fixedRows() + k, so the current row's
    // position in sorted gives its new row: with one fixed row, old row 5 at index 2 becomes row
    // 3.
    cells_.reorderRows(fixedRows(), sorted);
    model_->endReshape(fixedRows());
    const auto moved = std::find(sorted.begin(), sorted.end(), current);
    if (moved != sorted.end())
        setRow(fixedRows() + static_cast<int>(moved - sorted.begin()));
    showSortIndicator(column, order);
    growToContents();
}

bool StringGrid::rowMatches(int row, const CellMatcher& matcher) const {
    // A row matches when any one of its cells does.
    for (int column = 0; column < columnCount(); ++column)
        if (matcher.matches(cells_.cell(column, row)))
            return true;
    return false;
}

bool StringGrid::findText(const QString& text, bool forward, bool matchCase) {
    const int first = fixedRows();
    const int rows = rowCount() - first;
    if (text.isEmpty() || rows <= 0)
        return false;
    const CellMatcher matcher(text, matchCase);
    // The search starts one step past the current row, and the current row itself is tried last,
    // at offset rows.
    const int start = std::clamp(row() - first, 0, rows - 1);
    for (int offset = 1; offset <= rows; ++offset) {
        // Adding rows keeps the backward expression non-negative, since % keeps the sign of a
        // negative left operand. With 10 rows below one fixed row and start 3, the first backward
        // step gives (3 - 1 + 10) % 10 = 2, that is grid row 3.
        const int candidate = first + (forward ? start + offset : start - offset + rows) % rows;
        if (rowMatches(candidate, matcher)) {
            setRow(candidate);
            return true;
        }
    }
    return false;
}

void StringGrid::searchRequested(bool forward) {
    // The bar is told whether the search found a row.
    searchBar_->showFound(findText(searchBar_->text(), forward, searchBar_->matchCase()));
}

void StringGrid::updateHighlight() {
    // setHighlight renews every column, so the backgrounds are worked out again whenever the text,
    // the case option or the highlight switch changes.
    model_->setHighlight(searchBar_->highlight()
                             ? CellMatcher(searchBar_->text(), searchBar_->matchCase())
                             : CellMatcher());
}

QTableView* StringGrid::view() const {
    return view_;
}

QTableView* StringGrid::fixedColumnView() const {
    return view_->fixedColumn();
}

void StringGrid::listMenuRequested(const QAbstractItemView* source, const QPoint& viewportPos) {
    // The position is in the viewport of whichever view asked, either the main view or the fixed
    // column; both show the same model, so the row maps the same way.
    const QModelIndex clicked = source->indexAt(viewportPos);
    if (clicked.isValid()) {
        const int clickedRow = model_->gridRow(clicked.row());
        const GridRange selected = selection();
        // A right click inside the selection keeps the selection of several rows for the menu.
        if (clickedRow < selected.top || clickedRow > selected.bottom)
            setRow(clickedRow);
    }
    // Emitted also when the click hits no row.
    emit contextPopup(source->viewport()->mapToGlobal(viewportPos));
}
