// The edit cycle in the window on the real 2022.3 player file: extract a material and a texture,
// edit both (the material grows, the texture gets other pixels), import them, save the file into
// another folder and open the saved file: its rows show the edited objects and extraction gives
// the edited bytes. The opened file and its companions stay as they were.
#include "CommandTestSupport.h"

#include <QApplication>

namespace {

const QString player =
    QString(TARNWICK_REALFILES) + "/modern/unity2022.3_player/sharedassets0.assets";
constexpr int earthMaterial = 3; // sharedassets0/earthmap1k.mat
constexpr int venusTexture = 9;  // sharedassets0/venusmap.tex, DXT1 in the .resS

} // namespace

class ModernEditCycleTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    void editImportSaveAndOpenAgain() {
        CommandWindow window;
        TForm1& form = window.form;
        window.open(player);
        QCOMPARE(window.dialogs.errors, QStringList());

        form.SG->setRow(earthMaterial);
        form.ExtractThisFile1->trigger();
        std::vector<uint8_t> material = window.appFile("sharedassets0/earthmap1k.mat");
        material.insert(material.end(), {'m', 'o', 'r', 'e'});
        window.putAppFile("sharedassets0/earthmap1k.mat", material);
        form.ImportThisFilefromLANG1->trigger();
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));
        QCOMPARE(form.Label2->text(), QString("File Size: %1").arg(form.assetsStream.size()));
        QCOMPARE(window.cell(3, earthMaterial), QString::number(material.size()));
        QCOMPARE(window.cell(1, earthMaterial), QString("sharedassets0/earthmap1k.mat"));

        form.SG->setRow(venusTexture);
        form.ExtractThisFile1->trigger();
        std::vector<uint8_t> dds = window.appFile("sharedassets0/venusmap.tex.dds");
        for (std::size_t i = 1000; i < 3000; ++i)
            dds[i] = static_cast<uint8_t>(i * 13);
        window.putAppFile("sharedassets0/venusmap.tex.dds", dds);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));
        QVERIFY(form.Button3->isEnabled());
        // Before the save, extraction reads the companion as the import changed it.
        form.ExtractThisFile1->trigger();
        QCOMPARE(window.appFile("sharedassets0/venusmap.tex_2.dds"), dds);

        const QString saved = window.folder.filePath("mod/sharedassets0.assets");
        QVERIFY(QDir().mkpath(window.folder.filePath("mod")));
        window.dialogs.saveAnswers.push_back(saved);
        form.Button3->click();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));
        QCOMPARE(window.file(saved), form.assetsStream);
        QVERIFY(window.file(player) != form.assetsStream);

        window.open(saved);
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.cell(3, earthMaterial), QString::number(material.size()));
        form.SG->setRow(earthMaterial);
        form.ExtractThisFile1->trigger();
        QCOMPARE(window.appFile("sharedassets0/earthmap1k.mat_2"), material);
        form.SG->setRow(venusTexture);
        form.ExtractThisFile1->trigger();
        QCOMPARE(window.appFile("sharedassets0/venusmap.tex_3.dds"), dds);
    }
};

QTEST_MAIN(ModernEditCycleTest)
#include "ModernEditCycleTest.moc"
