// The whole edit cycle in the window: open, extract a text, edit it to a greater length, import it
// in its original format, save over the opened file, open that again. The reopened list shows the
// edited object and extracting it gives the edited bytes; the other objects are as they were.
// Pictures of the window after the import and after the reopening go to the temporary folder.
#include "CommandTestSupport.h"

#include "fixtures/AssetsBuilder.h"

#include <QApplication>

using namespace tarnwick::fixtures;

namespace {

const TextureSpec logo{.width = 2, .height = 2, .format = 4, .pixels = std::vector<uint8_t>(16, 7)};

// The grid widens its columns once it has been drawn.
void savePicture(TForm1& form, const QString& name) {
    form.grab();
    QTRY_VERIFY(form.SG->colWidth(1) > 100);
    QTest::qWait(50);
    const QString path = QDir::temp().filePath(name);
    QVERIFY(form.grab().toImage().save(path));
    qInfo("window drawn to %s", qPrintable(path));
}

} // namespace

class EditCycleTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    void editCycle_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("done");
        QTest::newRow("9") << 9 << "DONE!";
        QTest::newRow("14") << 14 << "DONE!";
        QTest::newRow("15") << 15 << "DONE (5)!";
    }

    void editCycle() {
        QFETCH(int, version);
        QFETCH(QString, done);
        const BuiltAssets built = AssetsBuilder(version, "4.6.1f1")
                                      .add(28, texture("Logo", logo))
                                      .add(49, textAsset("Intro", "GAME text"))
                                      .add(1, std::vector<uint8_t>(12, 3), 17)
                                      .build();
        CommandWindow window;
        TForm1& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString assets = window.write("level0.assets", built.bytes);
        window.open(assets);

        form.SG->setRow(2);
        form.ExtractThisFile1->trigger();
        QCOMPARE(window.appFile("level0/Intro.lang"), textBytes("GAME text"));
        const std::vector<uint8_t> edited =
            textBytes("GAME text, translated and made a good deal longer than it was");
        window.putAppFile("level0/Intro.lang", edited);

        form.ImportThisFilefromLANG1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", done}));
        QVERIFY(form.Button3->isEnabled());
        const QString fileSize = QString("File Size: %1").arg(form.assetsStream.size());
        QCOMPARE(form.Label2->text(), fileSize);
        QCOMPARE(window.cell(3, 2), QString::number(edited.size()));
        savePicture(form, QString("tarnwick-edit-cycle-v%1-imported.png").arg(version));

        window.dialogs.saveAnswers.push_back(assets);
        window.dialogs.yesNoAnswers.push_back(true);
        form.Button3->click();
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));
        QCOMPARE(window.file(assets), form.assetsStream);

        window.open(assets);
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(form.Label2->text(), fileSize);
        QCOMPARE(form.SG->rowCount(), 4);
        QCOMPARE(window.cell(1, 2), QString("level0/Intro.lang"));
        QCOMPARE(window.cell(3, 2), QString::number(edited.size()));
        QVERIFY(window.cell(2, 2).toUInt() > built.bytes.size());
        QCOMPARE(window.cell(1, 1), QString("level0/Logo.tex"));
        QCOMPARE(window.cell(1, 3), QString("level0/level0_17.1"));

        form.Button2->click();
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));
        QCOMPARE(window.appFile("level0/Intro.lang_2"), edited);
        QCOMPARE(window.appFile("level0/Intro.lang"), edited);
        QCOMPARE(window.appFile("level0/Logo.tex"), textureData(logo));
        QCOMPARE(window.appFile("level0/level0_17.1"), std::vector<uint8_t>(12, 3));
        QVERIFY(window.log().last().endsWith(" SIZE=12 ->level0/level0_17.1"));
        QVERIFY(window.extractLines().contains(
            "Extract:   TYPE=49 OFFSET=" + hex8(window.cell(2, 2).toUInt()) +
            QString(" SIZE=%1 ->level0/Intro.lang_2").arg(edited.size())));
        savePicture(form, QString("tarnwick-edit-cycle-v%1-reopened.png").arg(version));
    }
};

QTEST_MAIN(EditCycleTest)
#include "EditCycleTest.moc"
