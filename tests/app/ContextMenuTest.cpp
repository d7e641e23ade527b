// The context menu of the object list: captions by the selection, items by the current row.
#include "CommandTestSupport.h"

#include "fixtures/AssetsBuilder.h"

#include <QApplication>

using namespace tarnwick::fixtures;

namespace {

// Rows 1-2 game objects, 3-7 textures, 8 a text asset, 9 an audio clip in the .resS file.
std::vector<uint8_t> menuFixture() {
    // Nine rows fill the grid; the two class-1 objects carry eight zero bytes each and the five
    // textures use default specs, so rows differ only by class and by whether their data lie in
    // the .resS.
    AssetsBuilder builder(9);
    builder.add(1, std::vector<uint8_t>(8, 0)).add(1, std::vector<uint8_t>(8, 0));
    for (int i = 0; i < 5; ++i)
        builder.add(28, texture("Tex" + std::to_string(i), TextureSpec{}));
    builder.add(49, textAsset("Story", "text")).add(83, audioInResS("Theme", 14, 5000, 1234));
    return builder.build().bytes;
}

// Visibility of the four items that change with the row; the separators and the file-list item are
// checked apart from these.
struct Shown {
    bool extract;
    bool extractResS;
    bool importDds;
    bool importOriginal;
};

// A right click on the row, as the user makes it on the list.
void rightClickRow(TForm1& form, int row) {
    QTableView* view = form.SG->view();
    // Grid rows count from 1 and model rows from 0, so grid row 9 is model row 8; column 1 is the
    // column that shows the object's path.
    const QModelIndex index = view->model()->index(row - 1, 1);
    // The row is scrolled into view first so that its visual rectangle lies inside the viewport
    // and the emitted point falls on it.
    view->scrollTo(index);
    // Emitting the view's own context-menu signal goes through the window's handling of a click on
    // the list, which acts on the row under the point as rightClickOnTheList shows.
    view->customContextMenuRequested(view->visualRect(index).center());
}

// A click on the item of the context menu shown.
void pick(TForm1& form, QAction* item) {
    // The menu must already be open and the item shown, since a hidden item has no rectangle to
    // click.
    QVERIFY(form.PopupMenu1->isVisible());
    QVERIFY(item->isVisible());
    // The click lands at the centre of the item's rectangle inside the menu, so the action fires
    // through the menu the way a user's click does.
    QTest::mouseClick(form.PopupMenu1, Qt::LeftButton, {},
                      form.PopupMenu1->actionGeometry(item).center());
}

Shown shownItems(const TForm1& form) {
    return {form.ExtractThisFile1->isVisible(), form.ExtractThisFileResS1->isVisible(),
            form.ImportThisFile1->isVisible(), form.ImportThisFilefromLANG1->isVisible()};
}

} // namespace

class ContextMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    // Without an opened file the menu holds seven actions in this order, two of them separators,
    // and by default it shows the plain extraction and the original-format import only.
    void itemsInMenuOrder() {
        WindowUnderTest window;
        TForm1& form = window.form;
        const QList<QAction*> items = form.PopupMenu1->actions();
        QStringList names;
        for (const QAction* item : items)
            names << item->objectName();
        QCOMPARE(names,
                 (QStringList{"ExtractThisFile1", "ExtractThisFileResS1", "N1", "ImportThisFile1",
                              "ImportThisFilefromLANG1", "N2", "SaveFileListinfilelisttxt1"}));
        QCOMPARE(form.ExtractThisFile1->text(), QString("Extract This File"));
        QCOMPARE(form.ExtractThisFileResS1->text(), QString("Extract This File from resS-file"));
        QCOMPARE(form.ImportThisFile1->text(), QString("Import This File from DDS"));
        QCOMPARE(form.ImportThisFilefromLANG1->text(),
                 QString("Import This File from original-format"));
        QCOMPARE(form.SaveFileListinfilelisttxt1->text(),
                 QString("Save FileList in *.filelist.txt"));
        QVERIFY(form.N1->isSeparator() && form.N2->isSeparator());
        QVERIFY(form.ExtractThisFile1->isVisible());
        QVERIFY(!form.ExtractThisFileResS1->isVisible());
        QVERIFY(!form.ImportThisFile1->isVisible());
        QVERIFY(form.ImportThisFilefromLANG1->isVisible());
    }

    // Each row pairs a selection from top to bottom with the expected captions and items. Captions
    // turn plural whenever more than one row is selected, while the items follow only the current
    // row, the bottom one: rows 2-3 start on a game object yet show the DDS import because row 3
    // is a texture, and rows 7-9 keep the plural caption though the plain extraction is hidden for
    // the .resS row.
    void captionsAndItems_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom"); // the current row
        QTest::addColumn<QString>("extractCaption");
        QTest::addColumn<QString>("importCaption");
        QTest::addColumn<bool>("extract");
        QTest::addColumn<bool>("extractResS");
        QTest::addColumn<bool>("importDds");
        QTest::addColumn<bool>("importOriginal");
        QTest::newRow("rows 3-7, texture current")
            << 3 << 7 << "Extract This Files"
            << "Import This Files from DDS" << true << false << true << true;
        QTest::newRow("one texture")
            << 5 << 5 << "Extract This File"
            << "Import This File from DDS" << true << false << true << true;
        QTest::newRow("text asset")
            << 8 << 8 << "Extract This File"
            << "Import This File from DDS" << true << false << false << true;
        QTest::newRow("game object")
            << 1 << 1 << "Extract This File"
            << "Import This File from DDS" << true << false << false << true;
        // The .resS audio row offers only the .resS extraction, with both imports hidden.
        QTest::newRow("resS audio")
            << 9 << 9 << "Extract This File"
            << "Import This File from DDS" << false << true << false << false;
        QTest::newRow("rows 7-9, resS current")
            << 7 << 9 << "Extract This Files"
            << "Import This Files from DDS" << false << true << false << false;
        QTest::newRow("rows 2-3, texture current")
            << 2 << 3 << "Extract This Files"
            << "Import This Files from DDS" << true << false << true << true;
    }

    void captionsAndItems() {
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(QString, extractCaption);
        QFETCH(QString, importCaption);
        QFETCH(bool, extract);
        QFETCH(bool, extractResS);
        QFETCH(bool, importDds);
        QFETCH(bool, importOriginal);
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        window.open(window.write("level0.assets", menuFixture()));
        // selectRows leaves the bottom row current, which the next check requires.
        form.SG->selectRows(top, bottom);
        QCOMPARE(form.SG->row(), bottom);
        // The popup handler is called directly at a fixed window point instead of through the
        // view, so no row under the cursor can change the selection made above.
        form.SG1ContextPopup(form.mapToGlobal(QPoint(100, 100)));
        QVERIFY(form.PopupMenu1->isVisible());
        QCOMPARE(form.ExtractThisFile1->text(), extractCaption);
        QCOMPARE(form.ImportThisFile1->text(), importCaption);
        const Shown shown = shownItems(form);
        QCOMPARE(shown.extract, extract);
        QCOMPARE(shown.extractResS, extractResS);
        QCOMPARE(shown.importDds, importDds);
        QCOMPARE(shown.importOriginal, importOriginal);
        // The separators and the file-list item are shown in each case of this table.
        QVERIFY(form.N1->isVisible() && form.N2->isVisible() &&
                form.SaveFileListinfilelisttxt1->isVisible());
        form.PopupMenu1->hide();
    }

    // A list without entries: its one row is empty, which counts as an ordinary row of a class
    // other than 28.
    void emptyList() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        window.open(window.write("empty.assets", AssetsBuilder(9).build().bytes));
        form.SG1ContextPopup(form.mapToGlobal(QPoint(100, 100)));
        const Shown shown = shownItems(form);
        QVERIFY(shown.extract);
        QVERIFY(!shown.extractResS);
        QVERIFY(!shown.importDds);
        QVERIFY(shown.importOriginal);
        QCOMPARE(form.ExtractThisFile1->text(), QString("Extract This File"));
        form.PopupMenu1->hide();
    }

    // A right click on a row outside the selection makes it the current row before the menu opens;
    // inside the selection it keeps the selection.
    void rightClickOnTheList() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        window.open(window.write("level0.assets", menuFixture()));
        QTableView* view = form.SG->view();
        form.SG->selectRows(3, 5);
        // A point inside the selection 3-5 leaves both ends of it unchanged and keeps the plural
        // caption.
        const QPoint inside = view->visualRect(view->model()->index(3, 1)).center(); // grid row 4
        view->customContextMenuRequested(inside);
        QVERIFY(form.PopupMenu1->isVisible());
        QCOMPARE(form.SG->selection().top, 3);
        QCOMPARE(form.SG->selection().bottom, 5);
        QCOMPARE(form.ExtractThisFile1->text(), QString("Extract This Files"));
        form.PopupMenu1->hide();

        // Grid row 9 lies outside the selection, so the click narrows the selection to that row,
        // makes it current, and the items switch to the .resS set.
        const QPoint resSRow = view->visualRect(view->model()->index(8, 1)).center(); // grid row 9
        view->customContextMenuRequested(resSRow);
        QCOMPARE(form.SG->row(), 9);
        QCOMPARE(form.SG->selection().top, 9);
        QCOMPARE(form.SG->selection().bottom, 9);
        QVERIFY(form.ExtractThisFileResS1->isVisible());
        QVERIFY(!form.ExtractThisFile1->isVisible());
        form.PopupMenu1->hide();
    }

    // A texture of a 2022.3 player file whose pixels lie in its .resS: extracted, edited and
    // imported back through the items of the menu, then saved into another folder; the saved
    // file's texture is the edited one, the opened file's companion stays as it was.
    void importsAStreamedTextureThroughTheMenu() {
        // A real player file from the test data folder; the test needs it and its .resS companion
        // to be present.
        const QString player =
            QString(TARNWICK_REALFILES) + "/modern/unity2022.3_player/sharedassets0.assets";
        constexpr int venusTexture = 9; // sharedassets0/venusmap.tex, DXT1 in the .resS
        CommandWindow window;
        TForm1& form = window.form;
        form.show();
        window.open(player);
        // Column 2 of the texture's row starts with "resS: " for pixels kept in the companion
        // file; unlike the .resS audio row, this texture still offers the plain extraction and
        // both imports.
        QVERIFY(window.cell(2, venusTexture).startsWith("resS: "));

        rightClickRow(form, venusTexture);
        QVERIFY(form.ImportThisFile1->isVisible());
        QVERIFY(form.ImportThisFilefromLANG1->isVisible());
        pick(form, form.ExtractThisFile1);
        std::vector<uint8_t> dds = window.appFile("sharedassets0/venusmap.tex.dds");
        // Bytes 1000 to 2999 of the extracted DDS get the pattern i * 13 cut to a byte, so the
        // imported pixels differ from the original ones; the DDS has to be at least 3000 bytes
        // long.
        for (std::size_t i = 1000; i < 3000; ++i)
            dds[i] = static_cast<uint8_t>(i * 13);
        window.putAppFile("sharedassets0/venusmap.tex.dds", dds);

        rightClickRow(form, venusTexture);
        pick(form, form.ImportThisFile1);
        // The import reports no error, ends on "DONE!" and enables the save button.
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));
        QVERIFY(form.Button3->isEnabled());

        const QString saved = window.folder.filePath("mod/sharedassets0.assets");
        QVERIFY(QDir().mkpath(window.folder.filePath("mod")));
        // The answer to the save dialog is queued before the click, and the mod folder is created
        // beforehand with mkpath.
        window.dialogs.saveAnswers.push_back(saved);
        form.Button3->click();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));
        // The saved companion differs from the player's, so the edited pixels went into the new
        // .resS.
        QVERIFY(window.file(saved + ".resS") != window.file(player + ".resS"));

        // A fresh window reopens the saved file; extracting the texture again must give exactly
        // the edited DDS, which closes the round trip through the .resS.
        CommandWindow again;
        again.form.show();
        again.open(saved);
        rightClickRow(again.form, venusTexture);
        pick(again.form, again.form.ExtractThisFile1);
        QCOMPARE(again.appFile("sharedassets0/venusmap.tex.dds"), dds);
    }
};

QTEST_MAIN(ContextMenuTest)
#include "ContextMenuTest.moc"
