// "Open Assets-file" on bundles: labels, log and rows of the serialized files inside, extraction of
// their objects with streamed textures from the bundle's own .resS node, a cut bundle's damage, and
// imports refused.
#include "CommandTestSupport.h"
#include "WindowTestSupport.h"

#include "assets/CellParsers.h"
#include "assets/ContainerListing.h"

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

    void importsIntoABundleAreRefused() {
        CommandWindow window;
        window.open(window.write(spritesName, realBundle(spritesName)));
        window.form.SG->setRow(2);
        window.form.ImportThisFilefromLANG1->trigger();
        window.form.ImportThisFile1->trigger();
        const QString refused = QString::fromUtf8(tarnwick::containerImportMessage.data(),
                                                  tarnwick::containerImportMessage.size());
        QCOMPARE(window.dialogs.errors, (QStringList{refused, refused}));
        QVERIFY(!window.form.Button3->isEnabled());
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
        QCOMPARE(window.form.Label5->text(), QString("Files: "));
        QVERIFY(!window.form.listing.isContainer());
        QVERIFY(window.form.assetsStream.empty());
    }
};

QTEST_MAIN(BundleWindowTest)
#include "BundleWindowTest.moc"
