#include "StringGrid.h"

#include "CellMatcher.h"
#include "GridPainting.h"
#include "GridSearchBar.h"
#include "StringGridModel.h"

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

constexpr int rowHeight = 22;
constexpr int fixedColumnWidth = 40;
constexpr int columnWidth = 20;
constexpr int widthBeyondText = 25;

// A cell text that is a whole decimal number, integer or fraction.
std::optional<double> numberIn(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

StringGrid::StringGrid(int columnCount, QWidget* parent)
    : QWidget(parent), cells_(columnCount), model_(new StringGridModel(cells_, this)),
      view_(new QTableView(this)),
      header_(new GridHeader([this](int column, int width) { growColumn(column, width); }, view_)),
      searchBar_(new GridSearchBar(this)), grownWidths_(static_cast<std::size_t>(columnCount), 0) {
    view_->setObjectName("gridView");
    view_->setHorizontalHeader(header_);
    view_->setModel(model_);
    view_->setItemDelegate(
        new GridCellDelegate([this](int column, int width) { growColumn(column, width); }, view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTextElideMode(Qt::ElideNone);
    view_->setWordWrap(false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setDefaultSectionSize(rowHeight);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    header_->setFixedHeight(rowHeight);
    header_->setMinimumSectionSize(1);
    header_->setSectionsMovable(true);
    header_->setSectionsClickable(true);
    header_->setHighlightSections(false);
    header_->setSortIndicatorShown(true);
    header_->setSortIndicator(-1, Qt::AscendingOrder);
    header_->setStretchLastSection(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < columnCount; ++column)
        setColWidth(column, column == 0 ? fixedColumnWidth : columnWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(searchBar_);

    connect(header_, &QHeaderView::sectionMoved, this, &StringGrid::keepFixedColumnFirst);
    connect(header_, &QHeaderView::sortIndicatorChanged, this, &StringGrid::sortIndicatorClicked);
    connect(view_, &QWidget::customContextMenuRequested, this, &StringGrid::listMenuRequested);
    connect(searchBar_, &GridSearchBar::findRequested, this, &StringGrid::searchRequested);
    connect(searchBar_, &GridSearchBar::highlightChanged, this, &StringGrid::updateHighlight);
}

// The view and the model read the cells, so they go before the cells do.
StringGrid::~StringGrid() {
    delete view_;
    delete model_;
}

std::string StringGrid::cell(int column, int row) const {
    return std::string(cells_.cell(column, row));
}

void StringGrid::setCell(int column, int row, std::string_view text) {
    cells_.setCell(column, row, text);
    model_->cellChanged(column, row);
}

void StringGrid::setRowCells(int row, std::span<const std::string_view> texts) {
    cells_.setRow(row, texts);
    if (!model_->suspended())
        for (int column = 0; column < columnCount(); ++column)
            model_->cellChanged(column, row);
}

void StringGrid::clearColumns(int first, int last) {
    cells_.clearColumns(first, last);
    model_->columnsChanged(std::max(first, 0), std::min(last, columnCount() - 1));
}

void StringGrid::setRowCount(int rows) {
    rows = std::max(rows, 0);
    model_->beginRowCountChange(cells_.rowCount(), rows);
    cells_.setRowCount(rows);
    model_->endRowCountChange();
}

int StringGrid::fixedRows() const {
    return model_->fixedRows();
}

void StringGrid::setFixedRows(int rows) {
    model_->beginReshape();
    model_->endReshape(std::clamp(rows, 0, 1));
}

int StringGrid::row() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? model_->gridRow(current.row()) : fixedRows();
}

void StringGrid::setRow(int row) {
    const QModelIndex target = model_->index(model_->modelRow(row), 0);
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
    view_->selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
    view_->selectionModel()->select(QItemSelection(first, last),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
}

void StringGrid::beginUpdate() {
    if (updateDepth_++ == 0)
        model_->suspend();
}

// The rows may now stand in any order, so no column shows as sorted.
void StringGrid::endUpdate() {
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    model_->resume();
    const QSignalBlocker quiet(header_);
    header_->setSortIndicator(-1, Qt::AscendingOrder);
}

int StringGrid::colWidth(int column) const {
    return header_->sectionSize(column);
}

void StringGrid::setColWidth(int column, int width) {
    header_->resizeSection(column, width);
}

// Columns only ever grow: a text wider than its column widens it to the text plus a margin. The
// widening waits until painting is over, since a view must not be resized while it paints.
void StringGrid::growColumn(int column, int textWidth) {
    if (column < 0 || column >= columnCount() || textWidth <= colWidth(column))
        return;
    int& grown = grownWidths_[static_cast<std::size_t>(column)];
    grown = std::max(grown, textWidth + widthBeyondText);
    if (!widthsPending_) {
        widthsPending_ = true;
        QTimer::singleShot(0, this, &StringGrid::applyGrownWidths);
    }
}

void StringGrid::applyGrownWidths() {
    widthsPending_ = false;
    for (int column = 0; column < columnCount(); ++column) {
        int& grown = grownWidths_[static_cast<std::size_t>(column)];
        if (grown > colWidth(column))
            setColWidth(column, grown);
        grown = 0;
    }
}

void StringGrid::keepFixedColumnFirst() {
    const int fixedAt = header_->visualIndex(0);
    if (fixedAt != 0)
        header_->moveSection(fixedAt, 0);
}

void StringGrid::sortIndicatorClicked(int column, Qt::SortOrder order) {
    if (column < 0)
        return;
    if (rowCount() - fixedRows() < 2) {
        header_->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    sortByColumn(column, order);
}

std::vector<int> StringGrid::sortedOrder(int column, Qt::SortOrder order) const {
    const int first = fixedRows();
    std::vector<int> rows(static_cast<std::size_t>(rowCount() - first));
    std::iota(rows.begin(), rows.end(), first);
    const auto textAt = [&](int row) { return cells_.cell(column, row); };

    std::vector<double> numbers;
    numbers.reserve(rows.size());
    bool anyNumber = false;
    for (int row : rows) {
        const std::string_view text = textAt(row);
        const std::optional<double> number =
            text.empty() ? std::optional<double>(-HUGE_VAL) : numberIn(text);
        if (!number) {
            numbers.clear();
            break;
        }
        anyNumber = anyNumber || !text.empty();
        numbers.push_back(*number);
    }
    const bool numeric = anyNumber && numbers.size() == rows.size();

    // Text compares without regard to case, the same on every system whatever its locale.
    std::vector<QString> texts;
    if (!numeric) {
        texts.reserve(rows.size());
        for (int row : rows) {
            const std::string_view text = textAt(row);
            texts.push_back(
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded());
        }
    }
    const auto less = [&](int a, int b) {
        const auto i = static_cast<std::size_t>(a - first);
        const auto j = static_cast<std::size_t>(b - first);
        return numeric ? numbers[i] < numbers[j] : texts[i] < texts[j];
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
    const int current = row();
    const std::vector<int> sorted = sortedOrder(column, order);
    model_->beginReshape();
    cells_.reorderRows(fixedRows(), sorted);
    model_->endReshape(fixedRows());
    const auto moved = std::find(sorted.begin(), sorted.end(), current);
    if (moved != sorted.end())
        setRow(fixedRows() + static_cast<int>(moved - sorted.begin()));
    const QSignalBlocker quiet(header_);
    header_->setSortIndicator(column, order);
}

bool StringGrid::rowMatches(int row, const CellMatcher& matcher) const {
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
    const int start = std::clamp(row() - first, 0, rows - 1);
    for (int offset = 1; offset <= rows; ++offset) {
        const int candidate = first + (forward ? start + offset : start - offset + rows) % rows;
        if (rowMatches(candidate, matcher)) {
            setRow(candidate);
            return true;
        }
    }
    return false;
}

void StringGrid::searchRequested(bool forward) {
    searchBar_->showFound(findText(searchBar_->text(), forward, searchBar_->matchCase()));
}

void StringGrid::updateHighlight() {
    model_->setHighlight(searchBar_->highlight()
                             ? CellMatcher(searchBar_->text(), searchBar_->matchCase())
                             : CellMatcher());
}

void StringGrid::listMenuRequested(const QPoint& viewportPos) {
    const QModelIndex clicked = view_->indexAt(viewportPos);
    if (clicked.isValid()) {
        const int clickedRow = model_->gridRow(clicked.row());
        const GridRange selected = selection();
        if (clickedRow < selected.top || clickedRow > selected.bottom)
            setRow(clickedRow);
    }
    emit contextPopup(view_->viewport()->mapToGlobal(viewportPos));
}
