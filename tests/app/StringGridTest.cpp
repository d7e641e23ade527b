// The string grid: cells as the only store, row count, fixed row, selection, suspended repainting,
// columns that grow, start again and fit, the fixed column that stays in place, moved columns,
// sorting numbers as numbers, type cells by their number and text as text, Tab, search.
#include "StringGrid.h"
#include "GridSearchBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <stdexcept>

namespace {

// A shown grid of 3 columns with a header row and the given cells of column 1 and 2.
struct Grid {
    // The grid under test, with 3 columns. The constructor gives it one header row plus one row
    // per entry of `first`.
    StringGrid grid{3};

    // Rows below the header are numbered from 1, and column 0 holds each row's number as text, so
    // a sorting test can later tell where a row came from. `second` may be shorter than `first`,
    // leaving the rest of column 2 empty. Example: first {"x", "y"} gives a row count of 3, with
    // "1" and "2" in column 0.
    Grid(const QStringList& first, const QStringList& second = {}) {
        grid.resize(400, 300);
        // One extra row for the header, which setFixedRows(1) then marks as fixed.
        grid.setRowCount(static_cast<int>(first.size()) + 1);
        grid.setFixedRows(1);
        const std::string_view headers[] = {"№", "A", "MAGIC"};
        grid.setRowCells(0, headers);
        for (int row = 1; row <= first.size(); ++row) {
            grid.setCell(0, row, std::to_string(row));
            grid.setCell(1, row, first[row - 1].toStdString());
            if (row <= second.size())
                grid.setCell(2, row, second[row - 1].toStdString());
        }
        // The grid must be shown so that the width tests can see columns widen as their texts are
        // drawn.
        grid.show();
    }

    // Reads one column's texts from row 1 down, skipping the header row, in the order the rows
    // hold them now.
    QStringList column(int column) const {
        QStringList texts;
        for (int row = 1; row < grid.rowCount(); ++row)
            texts << QString::fromStdString(grid.cell(column, row));
        return texts;
    }
};

} // namespace

class StringGridTest : public QObject {
    Q_OBJECT

  private slots:
    // Works on the cell store alone, with no view. Cells are addressed as (column, row), and a
    // cell never set reads as an empty view. Reads outside the bounds give empty, while writes
    // outside throw std::out_of_range.
    void cellsAreTheStore() {
        GridCells cells(8);
        cells.setRowCount(3);
        QCOMPARE(cells.cell(7, 2), std::string_view());
        cells.setCell(7, 2, "last");
        cells.setCell(1, 2, "name");
        QCOMPARE(cells.cell(7, 2), std::string_view("last"));
        QCOMPARE(cells.cell(1, 2), std::string_view("name"));
        QCOMPARE(cells.cell(0, 2), std::string_view());
        // Setting an empty text reads back like a cell never set, and the other cells of the row
        // keep their texts.
        cells.setCell(7, 2, "");
        QCOMPARE(cells.cell(7, 2), std::string_view());
        QCOMPARE(cells.cell(1, 2), std::string_view("name"));
        // Column 8 of an 8-column store and row 3 of a 3-row store lie one past the end: reading
        // them gives empty, writing them throws.
        QCOMPARE(cells.cell(8, 2), std::string_view());
        QCOMPARE(cells.cell(1, 3), std::string_view());
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, cells.setCell(1, 3, "x"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, cells.setCell(8, 0, "x"));

        // setRow writes from column 0 on. The empty entry leaves column 2 empty, and "b" lands in
        // column 3.
        const std::string_view row[] = {"1", "a", "", "b"};
        cells.setRow(1, row);
        QCOMPARE(cells.cell(3, 1), std::string_view("b"));
        QCOMPARE(cells.cell(2, 1), std::string_view());
        // After clearColumns(1, 2), column 1 is empty while columns 0 and 3 keep their texts;
        // column 2 was already empty.
        cells.clearColumns(1, 2);
        QCOMPARE(cells.cell(0, 1), std::string_view("1"));
        QCOMPARE(cells.cell(1, 1), std::string_view());
        QCOMPARE(cells.cell(3, 1), std::string_view("b"));
        QCOMPARE(cells.cell(7, 2), std::string_view());

        // Shrinking to 1 row and growing back to 3 drops the texts of the removed rows, so the
        // regrown rows start empty.
        cells.setRowCount(1);
        cells.setRowCount(3);
        QCOMPARE(cells.cell(3, 1), std::string_view());
    }

    // The grid's row count includes the header row, but the view's model counts only the rows
    // below it, so the model shows one less: 3 gives 2, 5 gives 4, 2 gives 1. The model's header
    // text for column 1 comes from grid row 0.
    void rowCountAndView() {
        Grid grid({"x", "y"});
        QCOMPARE(grid.grid.rowCount(), 3);
        QCOMPARE(grid.grid.view()->model()->rowCount(), 2);
        QCOMPARE(grid.grid.view()->model()->headerData(1, Qt::Horizontal).toString(), QString("A"));
        grid.grid.setRowCount(5);
        QCOMPARE(grid.grid.view()->model()->rowCount(), 4);
        grid.grid.setCell(1, 4, "z");
        // Grid row 4 is model row 3, because the header row is not a model row.
        QCOMPARE(grid.grid.view()->model()->index(3, 1).data().toString(), QString("z"));
        grid.grid.setRowCount(2);
        QCOMPARE(grid.grid.view()->model()->rowCount(), 1);
        // Once the grid has shrunk to 2 rows, row 4 reads as empty.
        QCOMPARE(grid.grid.cell(1, 4), std::string());
    }

    // Between beginUpdate and endUpdate the view is told nothing; the outermost endUpdate shows
    // all.
    void suspendedRepainting() {
        // The two nested beginUpdate calls must be balanced by two endUpdate calls below.
        Grid grid({"x"});
        QAbstractItemModel* model = grid.grid.view()->model();
        grid.grid.beginUpdate();
        grid.grid.beginUpdate();
        // The spies start after suspending, so they count only what the 999 added rows would
        // signal.
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        for (int row = 2; row <= 1000; ++row) {
            grid.grid.setRowCount(row + 1);
            const std::string text = std::to_string(row);
            const std::string_view cells[] = {text, "name"};
            grid.grid.setRowCells(row, cells);
        }
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 0);
        // While suspended, the model reports no rows at all, not even the row the grid had before.
        QCOMPARE(model->rowCount(), 0);
        grid.grid.endUpdate();
        // The inner endUpdate still shows nothing. Only the outermost one, balancing the first
        // beginUpdate, makes all 1000 rows appear.
        QCOMPARE(model->rowCount(), 0);
        grid.grid.endUpdate();
        QCOMPARE(model->rowCount(), 1000);
        // Model row 999 is grid row 1000, whose column 0 the loop set to "1000".
        QCOMPARE(model->index(999, 0).data().toString(), QString("1000"));
    }

    void selection() {
        Grid grid({"a", "b", "c", "d", "e"});
        // A shown grid starts with row 1, the first row under the header, both current and
        // selected as a one-row range.
        QCOMPARE(grid.grid.row(), 1);
        QCOMPARE(grid.grid.selection().top, 1);
        QCOMPARE(grid.grid.selection().bottom, 1);
        // selectRows makes the last row of the range current: rows 2 to 4 give current row 4.
        grid.grid.selectRows(2, 4);
        QCOMPARE(grid.grid.row(), 4);
        QCOMPARE(grid.grid.selection().top, 2);
        QCOMPARE(grid.grid.selection().bottom, 4);
        // setRow narrows the selection to that one row.
        grid.grid.setRow(5);
        QCOMPARE(grid.grid.selection().top, 5);
        QCOMPARE(grid.grid.selection().bottom, 5);
        QCOMPARE(grid.grid.view()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid.grid.view()->selectionMode(), QAbstractItemView::ContiguousSelection);
    }

    // A drawn text wider than its column widens the column to the text width + 25; a narrower text
    // never narrows it.
    void columnsGrowToTheirTexts() {
        Grid grid({"a rather long file name.tex"});
        const QFontMetrics metrics(grid.grid.view()->font());
        const int wanted = metrics.horizontalAdvance("a rather long file name.tex") + 25;
        // Column 1 starts at 20 and widens only once the text has been painted, so QTRY_COMPARE
        // waits for the paint.
        QCOMPARE(grid.grid.colWidth(1), 20);
        QTRY_COMPARE(grid.grid.colWidth(1), wanted);
        // Header texts are measured in the header's font. Column 2 has no cell text, so only
        // "MAGIC" sets its width.
        const QFontMetrics bold(grid.grid.view()->horizontalHeader()->font());
        QTRY_COMPARE(grid.grid.colWidth(2), bold.horizontalAdvance("MAGIC") + 25);
        // Column 0 stays at its start width of 40 here.
        QCOMPARE(grid.grid.colWidth(0), 40);
        // Replacing the long text with "x" and forcing a repaint leaves the widened width as it
        // was.
        grid.grid.setCell(1, 1, "x");
        grid.grid.view()->viewport()->repaint();
        QApplication::processEvents();
        QCOMPARE(grid.grid.colWidth(1), wanted);
    }

    // A new start gives the first widths back and forgets widening still waiting; fitting sets the
    // width of the widest text of the column, header included, plus the margin, narrower or wider.
    void widthsStartAgainAndFit() {
        // Waiting for column 1 to widen first means resetColWidths has a real widening to undo.
        Grid grid({"a rather long file name.tex", "b"});
        const QFontMetrics metrics(grid.grid.view()->font());
        const int longest = metrics.horizontalAdvance("a rather long file name.tex") + 25;
        QTRY_COMPARE(grid.grid.colWidth(1), longest);
        grid.grid.resetColWidths();
        QCOMPARE(grid.grid.colWidth(0), 40);
        QCOMPARE(grid.grid.colWidth(1), 20);
        QCOMPARE(grid.grid.colWidth(2), 20);

        grid.grid.setCell(1, 1, "short");
        // fittingWidth only computes the width; it compares "short", "b" and the bold header "A",
        // and "short" is the widest.
        QCOMPARE(grid.grid.fittingWidth(1), metrics.horizontalAdvance("short") + 25);
        const QFontMetrics bold(grid.grid.view()->horizontalHeader()->font());
        QCOMPARE(grid.grid.fittingWidth(2), bold.horizontalAdvance("MAGIC") + 25);
        // Starting from 300 shows that fitColumn also narrows, which widening on draw never does.
        grid.grid.setColWidth(1, 300);
        grid.grid.fitColumn(1);
        QCOMPARE(grid.grid.colWidth(1), metrics.horizontalAdvance("short") + 25);
        // A short text of wide letters beats a longer one of narrow letters.
        grid.grid.setCell(1, 1, "iiiiiiii");
        grid.grid.setCell(1, 2, "WWWWWW");
        // Widths are measured in pixels, not characters: six 'W's outmeasure eight 'i's.
        QCOMPARE(grid.grid.fittingWidth(1), metrics.horizontalAdvance("WWWWWW") + 25);
    }

    // A double click on the divider after a column fits that column, in the header of the
    // scrolling columns and in that of the fixed one.
    void doubleClickOnADividerFits() {
        Grid grid({"a rather long file name.tex"});
        // A 12-digit number in column 0 gives the fixed column's fit a text of its own to measure.
        grid.grid.setCell(0, 1, "123456789012");
        QHeaderView* header = grid.grid.view()->horizontalHeader();
        // Waits until the long text has widened column 1, so the double click below has something
        // to narrow.
        QTRY_VERIFY(grid.grid.colWidth(1) > 100);
        grid.grid.setCell(1, 1, "tiny");
        // One pixel left of the right end of section 1, in the header viewport's coordinates: the
        // divider between columns 1 and 2.
        const QPoint divider(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, 5);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider);
        QCOMPARE(grid.grid.colWidth(1), grid.grid.fittingWidth(1));
        QVERIFY(grid.grid.colWidth(1) < 100);

        // The fixed column has its own view and header. setColWidth on column 0 also resizes that
        // header, as the next check shows.
        QHeaderView* fixedHeader = grid.grid.fixedColumnView()->horizontalHeader();
        grid.grid.setColWidth(0, 200);
        QCOMPARE(fixedHeader->sectionSize(0), 200);
        // x = 199 is the last pixel of the 200-wide section 0, its right divider.
        QTest::mouseDClick(fixedHeader->viewport(), Qt::LeftButton, {}, QPoint(199, 5));
        QCOMPARE(grid.grid.colWidth(0), grid.grid.fittingWidth(0));
        QCOMPARE(fixedHeader->sectionSize(0), grid.grid.colWidth(0));
    }

    // Column 0 is shown by a view of its own over the left edge: it stays while the others scroll
    // sideways, also when a long cell gets the focus, and no such cell is left under it. It shows
    // the same rows, selection and vertical scrolling, sorts on its header, and clicks and the
    // context menu on it act on its row.
    void fixedColumnStaysInPlace() {
        // 40 long names plus "MAGIC" in column 2 make the content wider and taller than the 400 x
        // 300 grid, so both scroll bars move.
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names << QString("folder/a very long file name number %1 that needs room.tex").arg(i);
        Grid grid(names, QStringList(40, "MAGIC"));
        QTableView* view = grid.grid.view();
        QTableView* fixed = grid.grid.fixedColumnView();
        // Waits for column 1 to pass 300 pixels; if it never does, the message gives the width
        // reached.
        QTRY_VERIFY2(grid.grid.colWidth(1) > 300,
                     qPrintable(QString::number(grid.grid.colWidth(1))));
        QVERIFY(fixed->isVisible());
        // Both views share one model and one selection model, so a selection made in either shows
        // in both.
        QCOMPARE(fixed->model(), view->model());
        QCOMPARE(fixed->selectionModel(), view->selectionModel());
        for (int column = 1; column < 3; ++column)
            QVERIFY(fixed->isColumnHidden(column));
        QVERIFY(!fixed->isColumnHidden(0));
        const QRect placed = fixed->geometry();
        // The fixed view sits at the main view's inner top-left corner, inside its frame, and is
        // exactly as wide as column 0.
        QCOMPARE(placed.topLeft(), QPoint(view->frameWidth(), view->frameWidth()));
        QCOMPARE(placed.width(), grid.grid.colWidth(0));

        // Making a far cell current scrolls the main view right and down. The fixed view must
        // neither move nor scroll sideways.
        view->setCurrentIndex(view->model()->index(30, 2));
        QVERIFY(view->horizontalScrollBar()->value() > 0);
        QCOMPARE(fixed->geometry(), placed);
        QCOMPARE(fixed->horizontalScrollBar()->value(), 0);
        // Its header lies above the header of the other columns, its cells above theirs.
        const int edge = view->frameWidth() + 5;
        // At 5 pixels inside the frame, the child found there belongs to the fixed view: first in
        // the header, then 60 pixels lower among the cells.
        QVERIFY(fixed->isAncestorOf(view->childAt(edge, edge)));
        QVERIFY(fixed->isAncestorOf(view->childAt(edge, edge + 60)));
        // Vertical scrolling is mirrored into the fixed view, so its rows stay level with those of
        // the main view.
        QCOMPARE(fixed->verticalScrollBar()->value(), view->verticalScrollBar()->value());
        QVERIFY(view->verticalScrollBar()->value() > 0);
        view->setCurrentIndex(view->model()->index(5, 1));
        // A current cell in column 1 is scrolled to start just right of column 0, never hidden
        // beneath the fixed view.
        QCOMPARE(view->visualRect(view->currentIndex()).left(), grid.grid.colWidth(0));
        const int sideways = view->horizontalScrollBar()->value();
        // Making a column-0 cell current must not scroll the main view sideways, since the fixed
        // view already shows that column.
        view->setCurrentIndex(view->model()->index(6, 0));
        QCOMPARE(view->horizontalScrollBar()->value(), sideways);

        // Suspending and resuming shows the model anew: still only column 0 in the fixed view.
        grid.grid.beginUpdate();
        grid.grid.endUpdate();
        QVERIFY(fixed->isColumnHidden(1));
        QVERIFY(!fixed->isColumnHidden(0));

        // The spies watch the grid's own signals, so clicks on the fixed view must be passed on
        // through the grid.
        QSignalSpy clicked(&grid.grid, &StringGrid::cellClicked);
        QSignalSpy menu(&grid.grid, &StringGrid::contextPopup);
        fixed->scrollToTop();
        // Model row 2 is grid row 3, which the click makes current.
        const QPoint third = fixed->visualRect(fixed->model()->index(2, 0)).center();
        QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(grid.grid.row(), 3);
        // The signal is emitted directly, with a point on model row 4 in the fixed view; grid row
        // 5 becomes current before the popup signal.
        emit fixed->customContextMenuRequested(
            fixed->visualRect(fixed->model()->index(4, 0)).center());
        QCOMPARE(menu.count(), 1);
        QCOMPARE(grid.grid.row(), 5);

        // Two clicks on the fixed header sort column 0 ascending, then descending. Its cells hold
        // row numbers 1 to 40, so "40" ends up in row 1.
        QHeaderView* fixedHeader = fixed->horizontalHeader();
        QTest::mouseClick(fixedHeader->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
        QTest::mouseClick(fixedHeader->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(grid.grid.cell(0, 1), std::string("40"));
        QCOMPARE(fixedHeader->sortIndicatorSection(), 0);
        // The sort mark is set on the main header as well, so both headers show the same sort.
        QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Tab and Ctrl+Tab go on to the next control instead of the next cell.
    void tabLeavesTheGrid() {
        // The window holds a button after the grid, so Tab has somewhere past the grid to go.
        QWidget window;
        auto* grid = new StringGrid(3, &window);
        grid->setRowCount(3);
        grid->setFixedRows(1);
        auto* after = new QPushButton("after", &window);
        after->move(0, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->view()->setFocus();
        // With tab key navigation off, Tab changes focus instead of moving to the next cell.
        QVERIFY(!grid->view()->tabKeyNavigation());
        QTest::keyClick(grid->view(), Qt::Key_Tab);
        // The next control after the cell view is the grid's own search field.
        QCOMPARE(QApplication::focusWidget(), grid->searchBar()->searchEdit);
        grid->view()->setFocus();
        QTest::keyClick(grid->view(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), grid->searchBar()->searchEdit);
        grid->view()->setFocus();
        // Ctrl+Shift+Tab moves focus backward out of the view; the test checks only that the view
        // loses focus.
        QTest::keyClick(grid->view(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!grid->view()->hasFocus());
    }

    // Moving columns on screen changes nothing about how cells are addressed; the fixed column
    // stays first.
    void movedColumnsKeepTheirNumbers() {
        Grid grid({"a"}, {"b"});
        QHeaderView* header = grid.grid.view()->horizontalHeader();
        QVERIFY(header->sectionsMovable());
        // Moves column 2 in front of column 1 on screen: visual place 1 now shows logical column
        // 2.
        header->moveSection(2, 1);
        QCOMPARE(header->logicalIndex(1), 2);
        // cell() still takes logical column numbers, so the move does not change what it returns.
        QCOMPARE(grid.grid.cell(1, 1), std::string("a"));
        QCOMPARE(grid.grid.cell(2, 1), std::string("b"));
        // Trying to move the fixed column 0 to place 2 leaves it at place 0.
        header->moveSection(0, 2);
        QCOMPARE(header->logicalIndex(0), 0);
    }

    void sorting_data() {
        // Each row gives column 1's texts, a Qt::SortOrder passed as an int, and the expected
        // texts from top to bottom after sorting.
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("sorted");
        // Both "9"s are kept. In numeric order "100" comes last, where text order would put it
        // first.
        QTest::newRow("numbers") << QStringList{"100", "9", "-3", "25", "9"}
                                 << int(Qt::AscendingOrder)
                                 << QStringList{"-3", "9", "9", "25", "100"};
        QTest::newRow("numbers descending")
            << QStringList{"100", "9", "-3", "25"} << int(Qt::DescendingOrder)
            << QStringList{"100", "25", "9", "-3"};
        // An empty cell sorts first without turning the column into text.
        QTest::newRow("empty cells first")
            << QStringList{"10", "", "2"} << int(Qt::AscendingOrder) << QStringList{"", "2", "10"};
        // Text compares without regard to case, character by character: "b10" comes before "B9"
        // because '1' < '9'.
        QTest::newRow("text") << QStringList{"b10", "B9", "a", "resS: 5"} << int(Qt::AscendingOrder)
                              << QStringList{"a", "b10", "B9", "resS: 5"};
        // One cell that is not a number makes the whole column sort as text, so "100" precedes
        // "25" and "9".
        QTest::newRow("numbers among text sort as text")
            << QStringList{"100", "9", "resS: 5", "25"} << int(Qt::AscendingOrder)
            << QStringList{"100", "25", "9", "resS: 5"};
        // Cells made of a leading number and a parenthesised text sort by the number. Cells with
        // the same number, such as the two 28s, sort by what follows.
        QTest::newRow("type cells by their number, then as text")
            << QStringList{"49 (TextAsset)",        "115 (MonoScript)",
                           "28 (Texture2D - DXT5)", "-1 ()",
                           "1 (GameObject)",        "12 ()",
                           "28 (Texture2D - DXT1)"}
            << int(Qt::AscendingOrder) << QStringList{"-1 ()",
                                                      "1 (GameObject)",
                                                      "12 ()",
                                                      "28 (Texture2D - DXT1)",
                                                      "28 (Texture2D - DXT5)",
                                                      "49 (TextAsset)",
                                                      "115 (MonoScript)"};
        // Descending reverses the numeric order and puts the empty cell last.
        QTest::newRow("type cells descending")
            << QStringList{"12 ()", "115 (MonoScript)", "", "1 (GameObject)"}
            << int(Qt::DescendingOrder)
            << QStringList{"115 (MonoScript)", "12 ()", "1 (GameObject)", ""};
        // Plain numbers and numbered texts mix, sorting by the number: 3, 5, 28.
        QTest::newRow("numbers with and without text after them")
            << QStringList{"28 (x)", "5", "3 (y)"} << int(Qt::AscendingOrder)
            << QStringList{"3 (y)", "5", "28 (x)"};
        // "abc" has no leading number, so the column sorts as text, and "28 (x)" precedes "3 (y)"
        // because '2' < '3'.
        QTest::newRow("a cell without a number sorts all as text")
            << QStringList{"3 (y)", "abc", "28 (x)"} << int(Qt::AscendingOrder)
            << QStringList{"28 (x)", "3 (y)", "abc"};
    }

    // Rows move whole: the other cells go with the sorted one.
    void sorting() {
        QFETCH(QStringList, cells);
        QFETCH(int, order);
        QFETCH(QStringList, sorted);
        Grid grid(cells);
        grid.grid.sortByColumn(1, static_cast<Qt::SortOrder>(order));
        QCOMPARE(grid.column(1), sorted);
        for (int row = 1; row < grid.grid.rowCount(); ++row) {
            // Column 0 holds each row's starting position from 1, which indexes back into `cells`
            // to check that the row moved whole. Example: after the ascending "numbers" sort, row
            // 1 holds "-3" with "3" in column 0, and cells[2] is "-3".
            const int original = std::stoi(grid.grid.cell(0, row));
            QCOMPARE(QString::fromStdString(grid.grid.cell(1, row)), cells[original - 1]);
        }
    }

    void headerClickSorts() {
        Grid grid({"3", "1", "2"});
        // Row 2 is made current so the test can check that the current row follows its texts
        // through the sort.
        grid.grid.setRow(2); // holds "1"
        QHeaderView* header = grid.grid.view()->horizontalHeader();
        // 5 pixels into column 1's section, away from the dividers, where a double click would fit
        // the column instead.
        const QPoint onA(header->sectionViewportPosition(1) + 5, 5);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onA);
        QCOMPARE(grid.column(1), (QStringList{"1", "2", "3"}));
        // The row holding "1" moves to the top and stays current.
        QCOMPARE(grid.grid.row(), 1);
        QCOMPARE(grid.grid.cell(1, grid.grid.row()), std::string("1"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onA);
        QCOMPARE(grid.column(1), (QStringList{"3", "2", "1"}));
        // After the descending sort, "1" lies at the bottom and is still current.
        QCOMPARE(grid.grid.cell(1, grid.grid.row()), std::string("1"));
    }

    // One entry row is not sorted: a header click leaves no sort mark.
    void oneEntryRowIsNotSorted() {
        Grid single({"x"});
        QHeaderView* header = single.grid.view()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, 5));
        // With one row below the header, the click does nothing and no section is marked (-1).
        QCOMPARE(header->sortIndicatorSection(), -1);
        Grid two({"y", "x"});
        header = two.grid.view()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, 5));
        // Two rows do sort, and the mark goes on column 1.
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(two.column(1), (QStringList{"x", "y"}));
    }

    void search() {
        // Column 2 holds text only in row 3 ("x"), so finding "X" there shows that search covers
        // more than column 1.
        Grid grid({"alpha", "Beta", "gamma", "beta two"}, {"", "", "x", ""});
        GridSearchBar* bar = grid.grid.searchBar();
        // The '&' marks make n and p the mnemonic keys of the two buttons.
        QCOMPARE(bar->findNext->text(), QString("Find &next"));
        QCOMPARE(bar->findPrevious->text(), QString("Find &previous"));
        QCOMPARE(bar->highlightBox->text(), QString("Highlight"));
        QCOMPARE(bar->matchCaseBox->text(), QString("Match case"));

        // Without match case, "beta" matches "Beta" in row 2 and "beta two" in row 4.
        bar->searchEdit->setText("beta");
        bar->findNext->click();
        QCOMPARE(grid.grid.row(), 2);
        bar->findNext->click();
        QCOMPARE(grid.grid.row(), 4);
        // Find next wraps from the last match, row 4, back to row 2. Find previous from row 2
        // wraps back to row 4.
        bar->findNext->click();
        QCOMPARE(grid.grid.row(), 2);
        bar->findPrevious->click();
        QCOMPARE(grid.grid.row(), 4);
        // With match case on, "Beta" in row 2 no longer matches. Row 4 is the only match, so find
        // next stays there.
        bar->matchCaseBox->setChecked(true);
        bar->findNext->click();
        QCOMPARE(grid.grid.row(), 4);
        // findText returns whether it found a match and makes the matching row current.
        QVERIFY(grid.grid.findText("Beta", true, true));
        QCOMPARE(grid.grid.row(), 2);
        // A failed search returns false and leaves the current row where it was.
        QVERIFY(!grid.grid.findText("delta", true, false));
        QCOMPARE(grid.grid.row(), 2);
        QVERIFY(grid.grid.findText("X", true, false));
        QCOMPARE(grid.grid.row(), 3);
        QVERIFY(grid.grid.findText("Ä", true, false) == false);
    }

    void highlight() {
        Grid grid({"alpha", "Beta"});
        GridSearchBar* bar = grid.grid.searchBar();
        QAbstractItemModel* model = grid.grid.view()->model();
        bar->searchEdit->setText("BETA");
        // A match shows as a background on the cell only while the highlight box is checked. Model
        // row 1 is grid row 2, holding "Beta".
        QVERIFY(!model->index(1, 1).data(Qt::BackgroundRole).isValid());
        bar->highlightBox->setChecked(true);
        QVERIFY(model->index(1, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(!model->index(0, 1).data(Qt::BackgroundRole).isValid());
        // Highlighting follows the case box and the search text at once, with no search run:
        // "BETA" stops matching "Beta" under match case, and "Beta" matches again.
        bar->matchCaseBox->setChecked(true);
        QVERIFY(!model->index(1, 1).data(Qt::BackgroundRole).isValid());
        bar->searchEdit->setText("Beta");
        QVERIFY(model->index(1, 1).data(Qt::BackgroundRole).isValid());
    }
};

QTEST_MAIN(StringGridTest)
#include "StringGridTest.moc"
