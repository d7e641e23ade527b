// The string grid: cells as the only store, row count, fixed row, selection, suspended repainting,
// columns that only grow, moved columns, sorting numbers as numbers and text as text, search.
#include "StringGrid.h"
#include "GridSearchBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <stdexcept>

namespace {

// A shown grid of 3 columns with a header row and the given cells of column 1 and 2.
struct Grid {
    StringGrid grid{3};

    Grid(const QStringList& first, const QStringList& second = {}) {
        grid.resize(400, 300);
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
        grid.show();
    }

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
    void cellsAreTheStore() {
        GridCells cells(8);
        cells.setRowCount(3);
        QCOMPARE(cells.cell(7, 2), std::string_view());
        cells.setCell(7, 2, "last");
        cells.setCell(1, 2, "name");
        QCOMPARE(cells.cell(7, 2), std::string_view("last"));
        QCOMPARE(cells.cell(1, 2), std::string_view("name"));
        QCOMPARE(cells.cell(0, 2), std::string_view());
        cells.setCell(7, 2, "");
        QCOMPARE(cells.cell(7, 2), std::string_view());
        QCOMPARE(cells.cell(1, 2), std::string_view("name"));
        QCOMPARE(cells.cell(8, 2), std::string_view());
        QCOMPARE(cells.cell(1, 3), std::string_view());
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, cells.setCell(1, 3, "x"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, cells.setCell(8, 0, "x"));

        const std::string_view row[] = {"1", "a", "", "b"};
        cells.setRow(1, row);
        QCOMPARE(cells.cell(3, 1), std::string_view("b"));
        QCOMPARE(cells.cell(2, 1), std::string_view());
        cells.clearColumns(1, 2);
        QCOMPARE(cells.cell(0, 1), std::string_view("1"));
        QCOMPARE(cells.cell(1, 1), std::string_view());
        QCOMPARE(cells.cell(3, 1), std::string_view("b"));
        QCOMPARE(cells.cell(7, 2), std::string_view());

        cells.setRowCount(1);
        cells.setRowCount(3);
        QCOMPARE(cells.cell(3, 1), std::string_view());
    }

    void rowCountAndView() {
        Grid grid({"x", "y"});
        QCOMPARE(grid.grid.rowCount(), 3);
        QCOMPARE(grid.grid.view()->model()->rowCount(), 2);
        QCOMPARE(grid.grid.view()->model()->headerData(1, Qt::Horizontal).toString(), QString("A"));
        grid.grid.setRowCount(5);
        QCOMPARE(grid.grid.view()->model()->rowCount(), 4);
        grid.grid.setCell(1, 4, "z");
        QCOMPARE(grid.grid.view()->model()->index(3, 1).data().toString(), QString("z"));
        grid.grid.setRowCount(2);
        QCOMPARE(grid.grid.view()->model()->rowCount(), 1);
        QCOMPARE(grid.grid.cell(1, 4), std::string());
    }

    // Between beginUpdate and endUpdate the view is told nothing; the outermost endUpdate shows
    // all.
    void suspendedRepainting() {
        Grid grid({"x"});
        QAbstractItemModel* model = grid.grid.view()->model();
        grid.grid.beginUpdate();
        grid.grid.beginUpdate();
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
        QCOMPARE(model->rowCount(), 0);
        grid.grid.endUpdate();
        QCOMPARE(model->rowCount(), 0);
        grid.grid.endUpdate();
        QCOMPARE(model->rowCount(), 1000);
        QCOMPARE(model->index(999, 0).data().toString(), QString("1000"));
    }

    void selection() {
        Grid grid({"a", "b", "c", "d", "e"});
        QCOMPARE(grid.grid.row(), 1);
        QCOMPARE(grid.grid.selection().top, 1);
        QCOMPARE(grid.grid.selection().bottom, 1);
        grid.grid.selectRows(2, 4);
        QCOMPARE(grid.grid.row(), 4);
        QCOMPARE(grid.grid.selection().top, 2);
        QCOMPARE(grid.grid.selection().bottom, 4);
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
        QCOMPARE(grid.grid.colWidth(1), 20);
        QTRY_COMPARE(grid.grid.colWidth(1), wanted);
        const QFontMetrics bold(grid.grid.view()->horizontalHeader()->font());
        QTRY_COMPARE(grid.grid.colWidth(2), bold.horizontalAdvance("MAGIC") + 25);
        QCOMPARE(grid.grid.colWidth(0), 40);
        grid.grid.setCell(1, 1, "x");
        grid.grid.view()->viewport()->repaint();
        QApplication::processEvents();
        QCOMPARE(grid.grid.colWidth(1), wanted);
    }

    // Moving columns on screen changes nothing about how cells are addressed; the fixed column
    // stays first.
    void movedColumnsKeepTheirNumbers() {
        Grid grid({"a"}, {"b"});
        QHeaderView* header = grid.grid.view()->horizontalHeader();
        QVERIFY(header->sectionsMovable());
        header->moveSection(2, 1);
        QCOMPARE(header->logicalIndex(1), 2);
        QCOMPARE(grid.grid.cell(1, 1), std::string("a"));
        QCOMPARE(grid.grid.cell(2, 1), std::string("b"));
        header->moveSection(0, 2);
        QCOMPARE(header->logicalIndex(0), 0);
    }

    void sorting_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("numbers") << QStringList{"100", "9", "-3", "25", "9"}
                                 << int(Qt::AscendingOrder)
                                 << QStringList{"-3", "9", "9", "25", "100"};
        QTest::newRow("numbers descending")
            << QStringList{"100", "9", "-3", "25"} << int(Qt::DescendingOrder)
            << QStringList{"100", "25", "9", "-3"};
        QTest::newRow("empty cells first")
            << QStringList{"10", "", "2"} << int(Qt::AscendingOrder) << QStringList{"", "2", "10"};
        QTest::newRow("text") << QStringList{"b10", "B9", "a", "resS: 5"} << int(Qt::AscendingOrder)
                              << QStringList{"a", "b10", "B9", "resS: 5"};
        QTest::newRow("numbers among text sort as text")
            << QStringList{"100", "9", "resS: 5", "25"} << int(Qt::AscendingOrder)
            << QStringList{"100", "25", "9", "resS: 5"};
        QTest::newRow("type cells")
            << QStringList{"49 (TextAsset)", "114 (MonoBehaviour)", "28 (Texture2D - DXT5)"}
            << int(Qt::AscendingOrder)
            << QStringList{"114 (MonoBehaviour)", "28 (Texture2D - DXT5)", "49 (TextAsset)"};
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
            const int original = std::stoi(grid.grid.cell(0, row));
            QCOMPARE(QString::fromStdString(grid.grid.cell(1, row)), cells[original - 1]);
        }
    }

    void headerClickSorts() {
        Grid grid({"3", "1", "2"});
        grid.grid.setRow(2); // holds "1"
        QHeaderView* header = grid.grid.view()->horizontalHeader();
        const QPoint onA(header->sectionViewportPosition(1) + 5, 5);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onA);
        QCOMPARE(grid.column(1), (QStringList{"1", "2", "3"}));
        QCOMPARE(grid.grid.row(), 1);
        QCOMPARE(grid.grid.cell(1, grid.grid.row()), std::string("1"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onA);
        QCOMPARE(grid.column(1), (QStringList{"3", "2", "1"}));
        QCOMPARE(grid.grid.cell(1, grid.grid.row()), std::string("1"));
    }

    // One entry row is not sorted: a header click leaves no sort mark.
    void oneEntryRowIsNotSorted() {
        Grid single({"x"});
        QHeaderView* header = single.grid.view()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(header->sortIndicatorSection(), -1);
        Grid two({"y", "x"});
        header = two.grid.view()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(two.column(1), (QStringList{"x", "y"}));
    }

    void search() {
        Grid grid({"alpha", "Beta", "gamma", "beta two"}, {"", "", "x", ""});
        GridSearchBar* bar = grid.grid.searchBar();
        QCOMPARE(bar->findNext->text(), QString("Find &next"));
        QCOMPARE(bar->findPrevious->text(), QString("Find &previous"));
        QCOMPARE(bar->highlightBox->text(), QString("Highlight"));
        QCOMPARE(bar->matchCaseBox->text(), QString("Match case"));

        bar->searchEdit->setText("beta");
        bar->findNext->click();
        QCOMPARE(grid.grid.row(), 2);
        bar->findNext->click();
        QCOMPARE(grid.grid.row(), 4);
        bar->findNext->click();
        QCOMPARE(grid.grid.row(), 2);
        bar->findPrevious->click();
        QCOMPARE(grid.grid.row(), 4);
        bar->matchCaseBox->setChecked(true);
        bar->findNext->click();
        QCOMPARE(grid.grid.row(), 4);
        QVERIFY(grid.grid.findText("Beta", true, true));
        QCOMPARE(grid.grid.row(), 2);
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
        QVERIFY(!model->index(1, 1).data(Qt::BackgroundRole).isValid());
        bar->highlightBox->setChecked(true);
        QVERIFY(model->index(1, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(!model->index(0, 1).data(Qt::BackgroundRole).isValid());
        bar->matchCaseBox->setChecked(true);
        QVERIFY(!model->index(1, 1).data(Qt::BackgroundRole).isValid());
        bar->searchEdit->setText("Beta");
        QVERIFY(model->index(1, 1).data(Qt::BackgroundRole).isValid());
    }
};

QTEST_MAIN(StringGridTest)
#include "StringGridTest.moc"
