// Rows of a Unity 2022.3 player file in the window: the preview of a texture streamed from its
// .resS, "Extract This File" and "Extract All" writing textures as DDS and clips as FSB5 banks,
// "Extract This File from resS-file" on a clip, the context menu of a streamed row, and a file
// opened without its companions.
#include "CommandTestSupport.h"

#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString realFile =
    QString(TARNWICK_REALFILES) + "/modern/unity2022.3_player/sharedassets0.assets";

// Rows of the file, in list order.
enum Row : int { earthTexture = 14, droneClip = 18 };

bool settle(TForm1& form) {
    const bool settled = QTest::qWaitFor([&form] { return !form.previewPending(); }, 30000);
    QCoreApplication::processEvents();
    return settled;
}

QByteArray firstBytes(const std::vector<uint8_t>& bytes, int count) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      std::min<qsizetype>(count, qsizetype(bytes.size())));
}

} // namespace

class ModernRowsTest : public QObject {
    Q_OBJECT

  private slots:
    void previewOfAStreamedTexture() {
        CommandWindow window;
        TForm1& form = window.form;
        window.open(realFile);
        QCOMPARE(window.cell(1, earthTexture), QString("sharedassets0/earthmap1k.tex"));
        form.pdjxpchckbx1->setChecked(true);
        form.SG->setRow(earthTexture);
        QVERIFY(settle(form));
        QCOMPARE(form.previewImage.width, 1024);
        QCOMPARE(form.previewImage.height, 512);
        QVERIFY(form.lblUns->isHidden());
        // The poles are white, the middle of the Pacific is blue.
        const uint32_t pole = form.previewImage.at(512, 2);
        QVERIFY2((pole >> 16 & 0xFF) > 200 && (pole & 0xFF) > 200,
                 qPrintable(QString::number(pole, 16)));
        const uint32_t ocean = form.previewImage.at(40, 256);
        QVERIFY2((ocean & 0xFF) > (ocean >> 16 & 0xFF), qPrintable(QString::number(ocean, 16)));
        QCOMPARE(window.dialogs.errors, QStringList());
    }

    void extractionOfModernRows() {
        CommandWindow window;
        TForm1& form = window.form;
        window.open(realFile);
        form.SG->setRow(earthTexture);
        form.ExtractThisFile1->trigger();
        QCOMPARE(window.appFiles(),
                 (QStringList{"sharedassets0/earthmap1k.tex", "sharedassets0/earthmap1k.tex.dds"}));
        const std::vector<uint8_t> dds = window.appFile("sharedassets0/earthmap1k.tex.dds");
        QCOMPARE(firstBytes(dds, 4), QByteArray("DDS "));
        QCOMPARE(dds.size(), std::size_t(128 + 349544));

        form.SG->setRow(droneClip);
        form.ExtractThisFileResS1->trigger();
        QCOMPARE(firstBytes(window.appFile("sharedassets0/dronehum.fsb"), 4), QByteArray("FSB5"));

        form.Button2->click();
        const QStringList files = window.appFiles();
        QCOMPARE(files.filter(".tex.dds").size(), 7);
        QCOMPARE(files.filter(QRegularExpression("\\.fsb(_2)?$")).size(), 4);
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!", "DONE!"}));
        QCOMPARE(window.dialogs.errors, QStringList());
    }

    // A streamed row of a file read through its model offers both extractions and both imports.
    void menuOfAStreamedRow() {
        CommandWindow window;
        TForm1& form = window.form;
        form.show();
        window.open(realFile);
        form.SG->setRow(earthTexture);
        form.SG1ContextPopup(form.mapToGlobal(QPoint(100, 100)));
        QVERIFY(form.ExtractThisFile1->isVisible());
        QVERIFY(form.ExtractThisFileResS1->isVisible());
        QVERIFY(form.ImportThisFile1->isVisible());
        QVERIFY(form.ImportThisFilefromLANG1->isVisible());
        form.PopupMenu1->hide();
    }

    // Without its .resS and .resource the file still lists and extracts. The open says once which
    // companions are missing and how many entries need each; moving through the rows with the
    // keyboard previews each texture without a box, its failure in the log; Extract All ends with
    // the count of what it could not do.
    void missingCompanions() {
        CommandWindow window;
        TForm1& form = window.form;
        form.show();
        const QString copy = window.write("sharedassets0.assets", window.file(realFile));
        window.open(copy);
        QCOMPARE(window.log().filter("is missing").size(), 2);
        QCOMPARE(window.log()
                     .filter(copy + ": the companion file sharedassets0.assets.resS is "
                                    "missing; 7 entries keep their data in it, which "
                                    "cannot be read until the file is put beside it")
                     .size(),
                 1);
        QCOMPARE(window.log()
                     .filter(copy + ": the companion file sharedassets0.resource is "
                                    "missing; 3 entries keep their data in it")
                     .size(),
                 1);

        form.pdjxpchckbx1->setChecked(true);
        form.SG->setRow(1);
        for (int row = 1; row < form.SG->rowCount() - 1; ++row) {
            QTest::keyClick(form.SG->view(), Qt::Key_Down);
            QVERIFY(settle(form));
        }
        QCOMPARE(form.SG->row(), form.SG->rowCount() - 1);
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages, QStringList());
        const QStringList previewLines =
            window.log().filter("Cannot preview 'sharedassets0/earthmap1k.tex'");
        QCOMPARE(previewLines.size(), 1);
        QVERIFY2(previewLines[0].contains("sharedassets0.assets.resS"),
                 qPrintable(previewLines[0]));

        form.Button2->click();
        QCOMPARE(window.dialogs.messages,
                 QStringList{"DONE, but not everything:\n"
                             "- 3 objects not extracted: their data could not be read\n"
                             "- 7 objects written without their converted files\n"
                             "The log names the objects."});
        QVERIFY(window.hasAppFile("sharedassets0/earthmap1k.tex"));
        QVERIFY(!window.hasAppFile("sharedassets0/earthmap1k.tex.dds"));
        QVERIFY(!window.hasAppFile("sharedassets0/dronehum.fsb"));
        QVERIFY(window.hasAppFile("sharedassets0/sharedassets0_16.shader"));
        QVERIFY(window.log().filter("Cannot extract 'sharedassets0/dronehum.fsb'").size() == 1);
        QCOMPARE(window.log().filter("Cannot convert").size(), 7);
    }
};

QTEST_MAIN(ModernRowsTest)
#include "ModernRowsTest.moc"
