// "Open Assets-file" on bundles: labels, log and rows of the serialized files inside, extraction of
// their objects with streamed textures from the bundle's own .resS node, a cut bundle's damage,
// imports into its inner files and its save in its own kind.
#include "CommandTestSupport.h"
#include "WindowTestSupport.h"

#include "assets/CellParsers.h"
#include "assets/ContainerListing.h"
#include "fixtures/EditableBundle.h"

#include <QComboBox>

#include <QApplication>

namespace {

const QString spritesName = "unity2019.4_lz4hc_sprites.bundle";
const QString spritesCab = "CAB-0b7ed0cc59962b02206ff2aa1946878c";

std::vector<uint8_t> realBundle(const QString& name) {
    QFile file(QString(TARNWICK_REALFILES) + "/modern/bundles/" + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(name));
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

// The bytes a row's OFFSET and SIZE cells address in the opened image.
std::vector<uint8_t> rowBytes(const CommandWindow& window, int row) {
    const auto offset =
        static_cast<std::size_t>(tarnwick::parseCellInteger(window.form.SG->cell(2, row)));
    const auto size =
        static_cast<std::size_t>(tarnwick::parseCellInteger(window.form.SG->cell(3, row)));
    const std::vector<uint8_t>& image = window.form.assetsStream;
    return {image.begin() + static_cast<std::ptrdiff_t>(offset),
            image.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

} // namespace

class BundleWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    void opensListsAndExtractsARealBundle() {
        CommandWindow window;
        TForm1& form = window.form;
        const std::vector<uint8_t> bytes = realBundle(spritesName);
        window.open(window.write(spritesName, bytes));

        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(form.Label2->text(), QString("File Size: %1 (UnityFS, LZ4HC)").arg(bytes.size()));
        QCOMPARE(form.Label4->text(), QString("Version: 2019.4.22f1"));
        QCOMPARE(form.Label5->text(), QString("Files: 9 in 2 inner files"));
        QCOMPARE(window.log(),
                 (QStringList{spritesName + " -> FILES=9", spritesCab + " -> FILES=9"}));
        QCOMPARE(form.SG->rowCount(), 10);
        for (int row = 1; row <= 9; ++row) {
            QCOMPARE(window.cell(0, row), QString::number(row));
            QVERIFY(
                window.cell(1, row).startsWith("unity2019.4_lz4hc_sprites/" + spritesCab + "/"));
        }
        QCOMPARE(window.cell(1, 2), "unity2019.4_lz4hc_sprites/" + spritesCab + "/Kite.213");
        QCOMPARE(window.cell(2, 1), QString("resS: 0"));

        form.Button2->click();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages, QStringList{"DONE!"});
        QCOMPARE(window.extractLines().size(), 9);
        const std::string folder = "unity2019.4_lz4hc_sprites/" + spritesCab.toStdString() + "/";
        QCOMPARE(window.appFile(folder + "Kite.213"), rowBytes(window, 2));
        // ETC2 pixels streamed into the .resS node: 256 x 256 x 16 bytes per 4 x 4 block.
        const std::vector<uint8_t> pvr = window.appFile(folder + "Kite.tex.pvr");
        QVERIFY(pvr.size() > 1048576);
        QVERIFY(window.hasAppFile(folder + "Short Lazer Ship.tex.pvr"));
    }

    void opensTheLzmaBundle() {
        CommandWindow window;
        window.open(window.write("skin.unity3d", realBundle("unity2018.4_lzma_skin")));
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.form.Label5->text(), QString("Files: 45 in 2 inner files"));
        QCOMPARE(window.form.SG->rowCount(), 46);
        window.form.Button2->click();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.extractLines().size(), 45);
    }

    // Every open starts the compression box at the opened bundle's own block compression,
    // whatever was chosen for the file before; an unchanged choice saves the bundle in its kind.
    void compressionStartsAtTheOpenedBundlesOwn() {
        CommandWindow window;
        TForm1& form = window.form;
        const std::pair<const char*, QString> bundles[] = {{"lzma", "LZMA"},
                                                           {"none", "none"},
                                                           {"lz4hc", "LZ4HC"},
                                                           {"lz4", "LZ4"},
                                                           {"lzma", "LZMA"}};
        for (const auto& [blocks, caption] : bundles) {
            form.cbCompression->setCurrentIndex((form.cbCompression->currentIndex() + 1) %
                                                form.cbCompression->count());
            window.open(window.write(QString(blocks) + ".bundle",
                                     tarnwick::fixtures::editableBundle(blocks)));
            QCOMPARE(form.cbCompression->currentText(), caption);
        }
        form.SG->setRow(tarnwick::fixtures::editableModelTextRow);
        form.ExtractThisFile1->trigger();
        form.ImportThisFilefromLANG1->trigger();
        const QString saved = window.folder.filePath("saved.bundle");
        window.dialogs.saveAnswers.push_back(saved);
        form.Button3->click();
        QCOMPARE(window.dialogs.errors, QStringList());
        window.open(saved);
        QVERIFY(form.Label2->text().endsWith("(UnityFS, LZMA)"));
        QCOMPARE(form.cbCompression->currentText(), QString("LZMA"));
    }

    // WebGL data named as a web build names it is saved under its own extension, and the box of
    // the bundle's compression stays hidden.
    void webDataSaveOffersItsOwnExtension() {
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("game.unity3d", tarnwick::fixtures::editableWebData()));
        QCOMPARE(window.dialogs.errors, QStringList());
        QVERIFY(form.cbCompression->isHidden());
        form.SG->setRow(tarnwick::fixtures::editableModelTextRow);
        form.ExtractThisFile1->trigger();
        form.ImportThisFilefromLANG1->trigger();
        form.Button3->click();
        QCOMPARE(window.dialogs.saveQuestions.back().filters, QStringList{"*.unity3d"});
    }

    void cutBundleShowsItsDamageAndListsWhatIsWhole() {
        CommandWindow window;
        std::vector<uint8_t> bytes = realBundle(spritesName);
        bytes.resize(400000);
        window.open(window.write("cut.bundle", bytes));
        QCOMPARE(window.dialogs.errors.size(), qsizetype(1));
        QVERIFY(window.dialogs.errors[0].contains("the header declares 651172 bytes"));
        QVERIFY(
            window.dialogs.errors[0].contains(spritesCab + ".resS needs bytes of damaged block"));
        QVERIFY(window.log().contains("cut.bundle: the header declares 651172 bytes, the file has "
                                      "only 400000"));
        QCOMPARE(window.form.SG->rowCount(), 10);
        QCOMPARE(window.cell(1, 2), "cut/" + spritesCab + "/Kite.213");
    }

    // TARNWICK_UNPACK_LIMIT bounds what an open unpacks: a bundle needing more is refused with
    // the limit and how to raise it, and opens again once the limit allows it.
    void unpackLimitFromTheEnvironment() {
        CommandWindow window;
        const QString path = window.write("sprites.bundle", realBundle(spritesName));
        qputenv("TARNWICK_UNPACK_LIMIT", "64K");
        window.open(path);
        qunsetenv("TARNWICK_UNPACK_LIMIT");
        QCOMPARE(window.dialogs.errors.size(), qsizetype(1));
        QVERIFY2(window.dialogs.errors[0].contains("more than the limit of 65536 bytes (64K)"),
                 qPrintable(window.dialogs.errors[0]));
        QVERIFY(window.dialogs.errors[0].contains("TARNWICK_UNPACK_LIMIT"));
        QCOMPARE(window.form.SG->rowCount(), 2);
        window.open(path);
        QCOMPARE(window.dialogs.errors.size(), qsizetype(1));
        QCOMPARE(window.form.SG->rowCount(), 10);
    }

    // The edit cycle on the LZ4HC bundle: a texture's PVR file (its ETC2 pixels streamed in the
    // .resS node) and a sprite object are extracted, edited in their sizes and imported; the
    // bundle is saved as a bundle with LZMA blocks, and extracting the saved bundle gives the
    // edited files.
    void editsAndSavesTheRealBundleInItsOwnKind() {
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write(spritesName, realBundle(spritesName)));
        QVERIFY(!form.cbCompression->isHidden());
        QCOMPARE(form.cbCompression->currentText(), QString("LZ4HC"));
        form.Button2->click();
        const std::string kitePvr = form.SG->cell(1, 4) + ".pvr";
        std::vector<uint8_t> pixels = window.appFile(kitePvr);
        for (std::size_t i = pixels.size() - 4096; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7);
        window.putAppFile(kitePvr, pixels);
        form.SG->setRow(4);
        form.ImportThisFile1->trigger();

        const std::string spritePath = form.SG->cell(1, 2);
        std::vector<uint8_t> sprite = window.appFile(spritePath);
        sprite[sprite.size() / 2] ^= 0x5A;
        window.putAppFile(spritePath, sprite);
        form.SG->setRow(2);
        form.ImportThisFilefromLANG1->trigger();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!", "DONE!"}));
        QCOMPARE(rowBytes(window, 2), sprite);
        QVERIFY(form.Button3->isEnabled());

        form.cbCompression->setCurrentText("LZMA");
        const QString saved = window.folder.filePath("saved.bundle");
        window.dialogs.saveAnswers.push_back(saved);
        form.Button3->click();
        QCOMPARE(window.dialogs.saveQuestions.back().title,
                 QString("Select name for the saved bundle or data file"));
        QCOMPARE(window.dialogs.saveQuestions.back().filters, QStringList{"*.bundle"});
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));

        CommandWindow again;
        again.open(saved);
        QCOMPARE(again.dialogs.errors, QStringList());
        QVERIFY(again.form.Label2->text().endsWith("(UnityFS, LZMA)"));
        QCOMPARE(again.form.Label5->text(), QString("Files: 9 in 2 inner files"));
        again.form.Button2->click();
        const std::string folder = "saved/" + spritesCab.toStdString() + "/";
        QCOMPARE(again.appFile(folder + "Kite.tex.pvr"), pixels);
        QCOMPARE(again.appFile(folder + "Kite.213"), sprite);
    }

    // Imports into a container are all or nothing: a PVR file of another size for a texture of
    // the bundle is refused for its row, and nothing changes.
    void refusedImportIntoABundleChangesNothing() {
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write(spritesName, realBundle(spritesName)));
        form.Button2->click();
        const std::vector<uint8_t> before = form.assetsStream;
        const std::string kitePvr = form.SG->cell(1, 4) + ".pvr";
        std::vector<uint8_t> longer = window.appFile(kitePvr);
        longer.push_back(0);
        window.putAppFile(kitePvr, longer);
        form.SG->setRow(4);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "ERROR!", "DONE!"}));
        QVERIFY(window.log().last().contains("Kite.tex.pvr"));
        QVERIFY(form.assetsStream == before);
        QVERIFY(!form.Button3->isEnabled());
    }

    // A longer text in the first inner file moves the rows after it: the list shows their new
    // places under their own FILENAME, and the next import into a moved row reaches its object.
    // Saved over the opened file, the bundle reopens with the rows the list showed.
    void rowsMovedByAnImportShowTheirNewPlacesAndSurviveTheSave() {
        CommandWindow window;
        TForm1& form = window.form;
        const QString path = window.write("edit.bundle", tarnwick::fixtures::editableBundle());
        window.open(path);
        form.Button2->click();
        const std::vector<uint8_t> longer = textBytes("a translation much longer than the text");
        window.putAppFile(form.SG->cell(1, tarnwick::fixtures::editableOldTextRow), longer);
        const std::vector<uint8_t> same = textBytes("Jello THERE");
        window.putAppFile(form.SG->cell(1, tarnwick::fixtures::editableModelTextRow), same);
        const QString movedOffset = window.cell(2, tarnwick::fixtures::editableModelTextRow);

        form.SG->setRow(tarnwick::fixtures::editableOldTextRow);
        form.ImportThisFilefromLANG1->trigger();
        QVERIFY(window.cell(2, tarnwick::fixtures::editableModelTextRow) != movedOffset);
        form.SG->setRow(tarnwick::fixtures::editableModelTextRow);
        form.ImportThisFilefromLANG1->trigger();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages.mid(1), (QStringList{"DONE (5)!", "DONE!"}));
        QCOMPARE(rowBytes(window, tarnwick::fixtures::editableOldTextRow), longer);
        QCOMPARE(rowBytes(window, tarnwick::fixtures::editableModelTextRow), same);
        QStringList shown;
        for (int row = 1; row < form.SG->rowCount(); ++row)
            for (int column = 0; column < 7; ++column)
                shown << window.cell(column, row);

        window.dialogs.saveAnswers.push_back(path);
        window.dialogs.yesNoAnswers.push_back(true);
        form.Button3->click();
        QCOMPARE(window.dialogs.saveQuestions.back().filters, QStringList{"*.bundle"});
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));
        window.open(path);
        QCOMPARE(window.dialogs.errors, QStringList());
        QVERIFY(form.Label2->text().endsWith("(UnityFS, LZ4)"));
        QStringList reopened;
        for (int row = 1; row < form.SG->rowCount(); ++row)
            for (int column = 0; column < 7; ++column)
                reopened << window.cell(column, row);
        QCOMPARE(reopened, shown);
        QCOMPARE(rowBytes(window, tarnwick::fixtures::editableOldTextRow), longer);
        QCOMPARE(rowBytes(window, tarnwick::fixtures::editableModelTextRow), same);
    }

    // A bigger picture rebuilds a streamed texture of a bundle: its row shows the new size at
    // once, so the same row takes the next import, and the saved bundle lists what the list shows.
    void aBiggerTextureShowsItsNewRowAndSurvivesTheSave() {
        CommandWindow window;
        TForm1& form = window.form;
        const QString path = window.write("edit.bundle", tarnwick::fixtures::editableBundle());
        window.open(path);
        form.Button2->click();
        const int row = tarnwick::fixtures::editableTextureRow;
        const std::string dds = form.SG->cell(1, row) + ".dds";
        std::vector<uint8_t> pixels(16 * 16 * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 3);
        window.putAppFile(dds, tarnwick::convertTextureImage({16, 16, 4, 1, pixels}).bytes);
        form.SG->setRow(row);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.cell(3, row), QString::number(pixels.size()));
        for (uint8_t& value : pixels)
            value = static_cast<uint8_t>(value ^ 0xFF);
        const std::vector<uint8_t> second =
            tarnwick::convertTextureImage({16, 16, 4, 1, pixels}).bytes;
        window.putAppFile(dds, second);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!", "DONE!"}));
        QStringList shown;
        for (int each = 1; each < form.SG->rowCount(); ++each)
            for (int column = 2; column < 6; ++column)
                shown << window.cell(column, each);

        const QString saved = window.folder.filePath("saved/edit.bundle");
        QDir().mkpath(window.folder.filePath("saved"));
        window.dialogs.saveAnswers.push_back(saved);
        form.Button3->click();
        CommandWindow again;
        again.open(saved);
        QStringList reopened;
        for (int each = 1; each < again.form.SG->rowCount(); ++each)
            for (int column = 2; column < 6; ++column)
                reopened << again.cell(column, each);
        QCOMPARE(reopened, shown);
        again.form.Button2->click();
        QCOMPARE(again.appFile("edit/CAB-model/Sky.tex.dds"), second);
    }

    // An extensionless bundle opens by its signature. Its File Size caption, longer than the File
    // Info box is wide, wraps inside the box, which grows upwards: the other labels and the
    // controls below keep their places, and the next file gives the box back its size.
    void fileInfoBoxShowsABundleCaptionWhole() {
        CommandWindow window;
        TForm1& form = window.form;
        const QRect plainBox = form.PDJXPGroupBox1->geometry();
        const auto placesAround = [&] {
            QList<QPoint> places{form.chk1->pos(), form.rb1->pos(), form.SG->pos()};
            for (QLabel* label : {form.Label3, form.Label4, form.Label5})
                places << label->mapTo(&form, QPoint());
            return places;
        };
        const QList<QPoint> before = placesAround();
        window.open(window.write(spritesCab, realBundle(spritesName)));
        QCOMPARE(form.Label2->text(), QString("File Size: 651172 (UnityFS, LZ4HC)"));

        const QRect box = form.PDJXPGroupBox1->geometry();
        QVERIFY(QRect(QPoint(), box.size()).contains(form.Label2->geometry()));
        if (form.Label2->wordWrap())
            QVERIFY(form.Label2->heightForWidth(form.Label2->width()) <= form.Label2->height());
        else
            QVERIFY(form.Label2->sizeHint().width() <= form.Label2->width());
        QVERIFY(form.Label2->geometry().bottom() < form.Label3->geometry().top());
        QCOMPARE(box.bottom(), plainBox.bottom());
        QCOMPARE(placesAround(), before);

        window.open(window.write("junk.assets", std::vector<uint8_t>(64, 0x41)));
        QCOMPARE(form.PDJXPGroupBox1->geometry(), plainBox);
        QCOMPARE(placesAround(), before);
    }

    void plainFileAfterABundleIsOpenedAsBefore() {
        CommandWindow window;
        window.open(window.write(spritesName, realBundle(spritesName)));
        std::vector<uint8_t> junk(64, 0x41);
        window.open(window.write("junk.assets", junk));
        QVERIFY(window.form.cbCompression->isHidden());
        QCOMPARE(window.form.Label5->text(), QString("Files: "));
        QVERIFY(!window.form.listing.isContainer());
        QVERIFY(window.form.assetsStream.empty());
    }
};

QTEST_MAIN(BundleWindowTest)
#include "BundleWindowTest.moc"
