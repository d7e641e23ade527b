// "Open Assets-file": the dialog, labels, log, progress and every cell of the list for each table
// layout, column widths from one open to the next, real files, unreadable, damaged and foreign
// files, and commands held off while the list fills.
#include "WindowTestSupport.h"

#include "fixtures/AssetsBuilder.h"
#include "import/SaveTogether.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick::fixtures;

namespace {

int32_t headerValue(const std::vector<uint8_t>& bytes, std::size_t position) {
    return static_cast<int32_t>(uint32_t(bytes[position]) << 24 |
                                uint32_t(bytes[position + 1]) << 16 |
                                uint32_t(bytes[position + 2]) << 8 | uint32_t(bytes[position + 3]));
}

std::vector<uint8_t> logoTexture() {
    TextureSpec dxt5;
    dxt5.format = 12;
    dxt5.pixels.assign(16, 0xAB);
    return texture("Logo", dxt5);
}

// One object of each kind the list describes differently.
BuiltAssets mixedFile(AssetsBuilder builder) {
    return builder.add(1, std::vector<uint8_t>(12, 0), 17)
        .add(28, logoTexture(), 18)
        .add(49, textAsset("Intro", "<con x"), 19)
        .add(83, audioInResS("Theme", 14, 5000, 1234), 20)
        .add(21, namedObject("a:b", std::vector<uint8_t>(4, 0)), 21)
        .add(49, textAsset("Short", "ab"), 22)
        .add(999, std::vector<uint8_t>(4, 0), 0xFFFFFFFFLL)
        .build();
}

BuiltAssets manyObjects(int count) {
    AssetsBuilder builder(9);
    for (int i = 0; i < count; ++i)
        builder.add(1, std::vector<uint8_t>(8, 0));
    return builder.build();
}

// `count` entries whose data lies past the end of the file, the header's file size kept right.
BuiltAssets junkEntries(int count) {
    BuiltAssets built = manyObjects(count);
    for (int i = 0; i < count; ++i)
        putI32LE(built.bytes, built.tablePosition(static_cast<std::size_t>(i)) + 4, 0x100000 + i);
    return built;
}

std::vector<uint8_t> realFile(const QString& name) {
    QFile file(QString(TARNWICK_REALFILES) + "/" + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(name));
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

// The real disk, stopping a save at its n-th rename as a crash would.
class CrashingDisk : public tarnwick::RealFileSystem {
  public:
    explicit CrashingDisk(int crashAt) : renamesLeft_(crashAt) {}
    void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (renamesLeft_-- == 0)
            throw SimulatedCrash{};
        RealFileSystem::replaceFile(from, to);
    }

  private:
    int renamesLeft_;
};

} // namespace

class OpenCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    void dialogAndCancel() {
        WindowUnderTest window;
        window.form.Button1->click();
        QCOMPARE(window.dialogs.openQuestions.size(), std::size_t(1));
        QCOMPARE(window.dialogs.openQuestions[0].title, QString("Select assets-file"));
        const QStringList filters = window.dialogs.openQuestions[0].filters;
        QVERIFY(filters[0].startsWith("Unity files (*.assets "));
        for (const QString pattern : {"level*", "globalgamemanagers", "*.bundle", "*.unity3d",
                                      "*.data", "*.unityweb", "*.sharedAssets"})
            QVERIFY2(filters[0].contains(" " + pattern), qPrintable(pattern));
        QCOMPARE(filters.mid(1),
                 (QStringList{"*.assets", "*.bundle", "*.unity3d", "*.data", "*.unityweb", "*.*"}));
        QCOMPARE(window.dialogs.openQuestions[0].folder, QString());
        QVERIFY(!window.form.SG->isEnabled());
        QVERIFY(!window.form.Button2->isEnabled());
        QCOMPARE(window.form.Label1->text(), QString("Opened File: <none>"));
        QVERIFY(window.log().isEmpty());
    }

    void everyLayout_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("trailing");
        QTest::newRow("fixed 9") << 9 << false;
        QTest::newRow("trailing 8") << 8 << true;
        QTest::newRow("type list 14") << 14 << false;
        QTest::newRow("type list 15") << 15 << false;
    }

    void everyLayout() {
        QFETCH(int, version);
        QFETCH(bool, trailing);
        AssetsBuilder builder(version, "4.6.1f1");
        if (trailing)
            builder.trailing();
        const BuiltAssets built = mixedFile(builder);
        WindowUnderTest window;
        TForm1& form = window.form;
        form.Button3->setEnabled(true);
        const QString path = window.write("level0.assets", built.bytes);
        window.open(path);

        QCOMPARE(form.Label1->text(), "Opened File: " + QDir::toNativeSeparators(path));
        QCOMPARE(form.Label2->text(), QString("File Size: %1").arg(built.bytes.size()));
        QCOMPARE(form.Label3->text(), QString("BIAS: %1").arg(headerValue(built.bytes, 12)));
        QCOMPARE(form.Label4->text(), QString("Version: 4.6.1f1"));
        QCOMPARE(form.Label5->text(), QString("Files: 7"));
        QCOMPARE(window.log(), QStringList{"level0.assets -> FILES=7"});
        QVERIFY(window.dialogs.errors.isEmpty());
        QVERIFY(form.SG->isEnabled());
        QVERIFY(form.Button2->isEnabled());
        QVERIFY(!form.Button3->isEnabled());
        QCOMPARE(form.formatVersion, version);
        QCOMPARE(form.dataOffset, headerValue(built.bytes, 12));
        QCOMPARE(form.assetsBaseName, std::string("level0"));
        QCOMPARE(form.assetsStream, built.bytes);

        QCOMPARE(form.SG->rowCount(), 8);
        const QStringList headers{"№", "FILENAME", "OFFSET", "SIZE", "TYPE", "INFO", "MAGIC", ""};
        for (int column = 0; column < 8; ++column)
            QCOMPARE(window.cell(column, 0), headers[column]);
        const auto offset = [&](int object, int skip) {
            return QString::number(built.objectOffsets[object] + skip);
        };
        const QStringList expected[] = {
            {"1", "level0/level0_17.1", offset(0, 0), "12", "1 (GameObject)", ""},
            {"2", "level0/Logo.tex", offset(1, 8), QString::number(logoTexture().size() - 8),
             "28 (Texture2D - DXT5)", ""},
            {"3", "level0/Intro.conversation", offset(2, 16), "6", "49 (TextAsset)", "6E6F633C"},
            {"4", "level0/Theme.ogg", "resS: 1234", "5000", "83 (AudioClip - OGGVORBIS)", ""},
            {"5", "level0/a_b.mat", offset(4, 8), "4", "21 (Material)", ""},
            {"6", "level0/Short.txt", offset(5, 16), "2", "49 (TextAsset)", "006261"},
            {"7", "level0/level0_-1.999", offset(6, 0), "4", "999 ()", ""},
        };
        for (int row = 1; row <= 7; ++row) {
            const QStringList& cells = expected[row - 1];
            QCOMPARE(window.cell(0, row), cells[0]);
            QCOMPARE(window.cell(1, row), cells[1]);
            QCOMPARE(window.cell(2, row), cells[2]);
            QCOMPARE(window.cell(3, row), cells[3]);
            QCOMPARE(window.cell(4, row), cells[4]);
            QCOMPARE(window.cell(5, row),
                     QString::number(built.tablePosition(static_cast<std::size_t>(row - 1))));
            QCOMPARE(window.cell(6, row), cells[5]);
            QCOMPARE(window.cell(7, row), QString());
        }
    }

    // N entries give N + 1 rows; none gives 2 rows with an empty second row, even after a file
    // whose first row was filled.
    void rowCounts() {
        WindowUnderTest window;
        TForm1& form = window.form;
        window.open(window.write("three.assets", manyObjects(3).bytes));
        QCOMPARE(form.SG->rowCount(), 4);
        window.open(window.write("one.assets", manyObjects(1).bytes));
        QCOMPARE(form.SG->rowCount(), 2);
        QCOMPARE(window.cell(0, 1), QString("1"));
        window.open(window.write("none.assets", manyObjects(0).bytes));
        QCOMPARE(form.SG->rowCount(), 2);
        for (int column = 0; column < 8; ++column)
            QCOMPARE(window.cell(column, 1), QString());
        QCOMPARE(window.cell(1, 0), QString("FILENAME"));
        QCOMPARE(form.Label5->text(), QString("Files: 0"));
        QCOMPARE(window.log().last(), QString("none.assets -> FILES=0"));
        QCOMPARE(window.log().size(), 3);
        QVERIFY(window.dialogs.errors.isEmpty());
    }

    // A later open writes every cell anew: MAGIC of a non-text object is empty.
    void reopenLeavesNoStaleCells() {
        WindowUnderTest window;
        window.open(window.write(
            "a.assets",
            AssetsBuilder(9).add(49, textAsset("T", "<con")).add(1, {0, 0, 0, 0}).build().bytes));
        QCOMPARE(window.cell(6, 1), QString("6E6F633C"));
        window.open(window.write("b.assets", AssetsBuilder(9).add(1, {0, 0, 0, 0}).build().bytes));
        QCOMPARE(window.form.SG->rowCount(), 2);
        QCOMPARE(window.cell(6, 1), QString());
        QCOMPARE(window.cell(1, 1), QString("b/b_1.1"));
    }

    // The bar reads full when the open is done, however many entries there were.
    void progress_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("maximum");
        QTest::newRow("25") << 25 << 24;
        QTest::newRow("30") << 30 << 29;
        QTest::newRow("36") << 36 << 35;
        QTest::newRow("4") << 4 << 3;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("none") << 0 << 1;
    }

    void progress() {
        QFETCH(int, entries);
        QFETCH(int, maximum);
        WindowUnderTest window;
        window.open(window.write("p.assets", manyObjects(entries).bytes));
        QCOMPARE(window.form.PB->minimum(), 0);
        QCOMPARE(window.form.PB->maximum(), maximum);
        QCOMPARE(window.form.PB->value(), maximum);
    }

    // Columns grow to fit within one file; the next open starts from the first widths and grows
    // only to its own texts.
    void columnWidthsFromOneOpenToTheNext() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const std::string longName(80, 'n');
        window.open(window.write("long.assets",
                                 AssetsBuilder(9)
                                     .add(21, namedObject(longName, std::vector<uint8_t>(4, 0)))
                                     .build()
                                     .bytes));
        const QFontMetrics metrics(form.SG->view()->font());
        const int longWidth =
            metrics.horizontalAdvance(QString::fromStdString("long/" + longName + ".mat")) + 25;
        QTRY_COMPARE(form.SG->colWidth(1), longWidth);

        window.open(window.write("b.assets", manyObjects(3).bytes));
        QCOMPARE(form.SG->colWidth(0), 40);
        QTRY_COMPARE(form.SG->colWidth(1), form.SG->fittingWidth(1));
        QVERIFY(form.SG->colWidth(1) < longWidth / 3);
        QTRY_COMPARE(form.SG->colWidth(4), form.SG->fittingWidth(4));
        QCOMPARE(form.SG->colWidth(0), 40);
    }

    // Texts that no paint has measured yet are not cut off: the open fits every column to its
    // texts, and so does a sort by a click on a header after the user narrowed a column.
    void columnsFitAfterTheFillAndTheSort() {
        WindowUnderTest window;
        TForm1& form = window.form;
        window.open(QString(TARNWICK_REALFILES) +
                    "/modern/unity2022.3_player/sharedassets0.assets");
        for (int column = 0; column < 7; ++column)
            QVERIFY2(form.SG->colWidth(column) >= form.SG->fittingWidth(column),
                     qPrintable(QString::number(column)));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SG->setColWidth(2, 30);
        QHeaderView* header = form.SG->view()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(form.SG->colWidth(2), form.SG->fittingWidth(2));
    }

    // The log follows new lines while it is scrolled to the bottom, also after the window was
    // resized, and stays where the user scrolled it otherwise.
    void logFollowsWhileAtTheBottom() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Its lines, which start with the file's path, wrap in the log.
        const QString file = window.write(QString(180, 'w') + ".assets", junkEntries(8).bytes);
        QScrollBar* bar = form.Memo1->verticalScrollBar();
        window.open(file);
        window.open(file);
        QCoreApplication::processEvents();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // Wider, the log wraps its long lines into fewer lines; narrower again, into more.
        for (const int width : {form.width() + 300, form.minimumWidth()}) {
            const int lines = bar->maximum();
            form.resize(width, form.height());
            QCoreApplication::processEvents();
            QVERIFY(bar->maximum() != lines);
            QCOMPARE(bar->value(), bar->maximum());
        }
        window.open(file);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(bar->maximum() / 2);
        const int kept = bar->value();
        window.open(file);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), kept);
        QVERIFY(bar->maximum() > kept);
    }

    // A name that is not valid UTF-8 keeps its valid part and shows each bad byte in hex.
    void nameThatIsNotUtf8() {
        WindowUnderTest window;
        const std::string name = "Bad\xFFName";
        window.open(window.write(
            "n.assets",
            AssetsBuilder(9).add(21, namedObject(name, std::vector<uint8_t>(4, 0))).build().bytes));
        QCOMPARE(window.cell(1, 1), QString("n/Bad%FFName.mat"));
    }

    // Control characters in an object's name and in the file's name: the list marks them, the log
    // writes them out, so neither splits a line nor reaches a terminal raw.
    void controlCharactersInNames() {
        WindowUnderTest window;
        const std::string name = "ctl\n\x1B[31mred\t\x7F";
        window.open(window.write(
            "odd\x1B[2J.assets",
            AssetsBuilder(9).add(21, namedObject(name, std::vector<uint8_t>(4, 0))).build().bytes));
        QVERIFY2(window.cell(1, 1).endsWith("/ctl%0A%1B[31mred%09%7F.mat"),
                 qPrintable(window.cell(1, 1)));
        QCOMPARE(window.log()[0], QString("odd\\x1B[2J.assets -> FILES=1"));
    }

    // A save of the file and its companion stopped after the old file was set aside: the open
    // completes it, lists the new file and leaves none of the save's files behind.
    void interruptedSave() {
        WindowUnderTest window;
        const std::vector<uint8_t> oldFile =
            AssetsBuilder(9).add(49, textAsset("Old", "o")).build().bytes;
        const std::vector<uint8_t> newFile =
            AssetsBuilder(9).add(49, textAsset("New", "n")).build().bytes;
        const QString path = window.write("level0.assets", oldFile);
        window.write("level0.assets.resS", std::vector<uint8_t>(4, 1));
        const std::vector<uint8_t> newCompanion(8, 2);
        const tarnwick::SavedFile files[] = {{path.toStdString(), newFile},
                                             {(path + ".resS").toStdString(), newCompanion}};
        CrashingDisk crashing(2); // the journal's rename, the old file set aside, then the crash
        QVERIFY_THROWS_EXCEPTION(SimulatedCrash, tarnwick::saveFilesTogether(crashing, files));
        QVERIFY(!QFile::exists(path));

        window.open(path);
        QCOMPARE(window.dialogs.errors, QStringList());
        QVERIFY2(window.cell(1, 1).startsWith("level0/New."), qPrintable(window.cell(1, 1)));
        QCOMPARE(window.form.assetsStream, newFile);
        QCOMPARE(QDir(window.folder.path()).entryList(QDir::Files),
                 (QStringList{"level0.assets", "level0.assets.resS"}));
        QFile companion(path + ".resS");
        QVERIFY(companion.open(QIODevice::ReadOnly));
        QCOMPARE(companion.readAll(), QByteArray(8, 2));
    }

    void unreadableFile() {
        WindowUnderTest window;
        TForm1& form = window.form;
        window.open(window.write("good.assets", manyObjects(3).bytes));
        const QString missing = window.folder.filePath("missing.assets");
        window.open(missing);
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY2(window.dialogs.errors[0].contains("missing.assets"),
                 qPrintable(window.dialogs.errors[0]));
        QCOMPARE(form.SG->rowCount(), 2);
        QCOMPARE(window.cell(1, 0), QString("FILENAME"));
        QCOMPARE(window.cell(0, 1), QString());
        QCOMPARE(window.cell(1, 1), QString());
        QVERIFY(form.Button2->isEnabled());
        QVERIFY(!form.Button3->isEnabled());
        QVERIFY(form.Button1->isEnabled());
        QCOMPARE(form.Label1->text(), "Opened File: " + QDir::toNativeSeparators(missing));
        QCOMPARE(form.Label2->text(), QString("File Size:"));
        QCOMPARE(form.Label5->text(), QString("Files: "));
        QVERIFY(form.assetsStream.empty());
    }

    // A named pipe is refused before it is opened. The test holds the pipe's writing end open,
    // so that an open that did wait on it fails instead of hanging.
    void namedPipeIsRefused() {
        WindowUnderTest window;
        const QString pipe = window.folder.filePath("pipe.assets");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(writer >= 0);
        window.open(pipe);
        ::close(writer);
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY2(window.dialogs.errors[0].contains("it is a named pipe (FIFO), not a regular file"),
                 qPrintable(window.dialogs.errors[0]));
        QVERIFY(window.form.assetsStream.empty());
    }

    // A table that claims more entries than the file holds: the readable ones are listed, the
    // damage is logged and reported once, naming the file.
    void damagedTable() {
        BuiltAssets built = manyObjects(3);
        putI32LE(built.bytes, 40, 1000);
        WindowUnderTest window;
        window.open(window.write("broken.assets", built.bytes));
        const int listed = window.form.SG->rowCount() - 1;
        QVERIFY(listed >= 3);
        QCOMPARE(window.cell(1, 1), QString("broken/broken_1.1"));
        QCOMPARE(window.log()[0], QString("broken.assets -> FILES=1000"));
        QVERIFY2(window.log()[1].startsWith("broken.assets: the object count 1000"),
                 qPrintable(window.log()[1]));
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY(window.dialogs.errors[0].contains(
            QDir::toNativeSeparators(window.folder.filePath("broken.assets"))));
        QVERIFY(window.dialogs.errors[0].contains("the object count 1000"));
    }

    // A copy cut short with its table whole: its objects past the cut are logged, and the damage
    // is reported in the box as for any other damaged file.
    void cutShortCopy() {
        std::vector<uint8_t> bytes = realFile("v9_mainData");
        bytes.resize(5000);
        WindowUnderTest window;
        window.open(window.write("mainData", bytes));
        QCOMPARE(window.form.SG->rowCount(), 36);
        QCOMPARE(window.form.Label4->text(), QString("Version: 3.5.0f5"));
        QCOMPARE(window.dialogs.errors.size(), 1);
        const QString& box = window.dialogs.errors[0];
        QVERIFY2(box.startsWith("Problems in the file "), qPrintable(box));
        QVERIFY2(box.contains("the header gives a file size of 11360 bytes, but the file has "
                              "5000: it was cut short"),
                 qPrintable(box));
        QVERIFY2(box.contains(QRegularExpression("the data of \\d+ of its objects lies outside")),
                 qPrintable(box));
        QVERIFY(window.log().contains("mainData: the header gives a file size of 11360 bytes, but "
                                      "the file has 5000: it was cut short"));
    }

    // Thousands of junk entries: the log shows the first ten with their reasons and counts the
    // rest; the box says so and its details list every one.
    void junkEntriesAreCountedInTheLog() {
        WindowUnderTest window;
        window.open(window.write("junk.assets", junkEntries(3000).bytes));
        QCOMPARE(window.form.SG->rowCount(), 3001);
        const QStringList log = window.log();
        QCOMPARE(log.size(), 1 + 2 * 10 + 1);
        QCOMPARE(log[0], QString("junk.assets -> FILES=3000"));
        QCOMPARE(log[1], QString("1->ERROR"));
        QVERIFY2(log[2].startsWith("junk.assets: entry 1: object data at offset"),
                 qPrintable(log[2]));
        QCOMPARE(log[19], QString("10->ERROR"));
        QCOMPARE(log[21], QString("junk.assets: 2990 more entries could not be read; the problems "
                                  "box lists them all"));
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY(window.dialogs.errors[0].contains("the data of 3000 of its objects lies outside"));
        QVERIFY(window.dialogs.errors[0].contains("the details list them all"));
        const QStringList details = window.dialogs.problemDetails[0].split('\n');
        QCOMPARE(details.size(), 6000);
        QCOMPARE(details[5998], QString("3000->ERROR"));
        QVERIFY(details[5999].startsWith("junk.assets: entry 3000: object data at offset"));
    }

    // Files that are no serialized files, and a bundle too short for its header: the box and the
    // log say so with the reason, the labels are left without values and the list empty, also
    // after a file that was listed.
    void notASerializedFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString notSerialized = "not a Unity serialized file: ";
        const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0",
                             29);
        QTest::newRow("png") << png
                             << notSerialized +
                                    "its header gives a negative metadata size (-1991225785)";
        QTest::newRow(".resS of zeros")
            << QByteArray(4096, '\0')
            << notSerialized + "its format version 0 is not one that Unity writes (1 to 99)";
        QTest::newRow("bundle")
            << QByteArray("UnityFS\0\0\0\0\x06"
                          "5.x.x\0"
                          "2018.4.16f1\0",
                          30)
            << "read of 4 bytes at position 30 passes the end of the data (30 bytes)";
    }

    void notASerializedFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        WindowUnderTest window;
        TForm1& form = window.form;
        window.open(window.write("good.assets", manyObjects(3).bytes));
        const QString path =
            window.write("other.bin", std::vector<uint8_t>(bytes.begin(), bytes.end()));
        window.open(path);
        QCOMPARE(window.dialogs.errors,
                 QStringList{QDir::toNativeSeparators(path) + ": " + message});
        QCOMPARE(window.log().last(), "other.bin: " + message);
        QVERIFY(!window.log().contains("other.bin -> FILES=0"));
        QCOMPARE(form.Label2->text(), QString("File Size:"));
        QCOMPARE(form.Label3->text(), QString("BIAS:"));
        QCOMPARE(form.Label4->text(), QString("Version: "));
        QCOMPARE(form.Label5->text(), QString("Files: "));
        QCOMPARE(form.PB->value(), 0);
        QCOMPARE(form.SG->rowCount(), 2);
        QCOMPARE(window.cell(1, 1), QString());
        QVERIFY(form.assetsStream.empty());
    }

    // An object whose data the classifier cannot read: "N->ERROR" and the reason in the log, no
    // message box; the entry is still listed with its default name.
    void entryThatCannotBeClassified() {
        const std::vector<uint8_t> badName = Bytes().i32(1000).raw("abc").take();
        WindowUnderTest window;
        window.open(window.write("c.assets", AssetsBuilder(9)
                                                 .add(1, {0, 0, 0, 0})
                                                 .add(28, badName, 5)
                                                 .add(1, {0, 0, 0, 0})
                                                 .build()
                                                 .bytes));
        QCOMPARE(window.form.SG->rowCount(), 4);
        QCOMPARE(window.log()[1], QString("2->ERROR"));
        QVERIFY2(window.log()[2].startsWith("c.assets: entry 2"), qPrintable(window.log()[2]));
        QCOMPARE(window.cell(1, 2), QString("c/c_5.28"));
        QCOMPARE(window.cell(0, 3), QString("3"));
        QCOMPARE(window.dialogs.errors, QStringList());
    }

    void realFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("entryErrors"); // log lines after the open line
        QTest::newRow("v8") << "v8_sharedassets0.assets" << 36 << 6
                            << "v8_sharedassets0/MoonShine_down.tex"
                            << "28 (Texture2D - DXT5)" << QStringList();
        QTest::newRow("v9") << "v9_mainData" << 35 << 1 << "v9_mainData/v9_mainData_1.129"
                            << "129 (PlayerSettings)" << QStringList();
        // Its Unity 5 audio clip streams its sound bank from the .resource beside it.
        QTest::newRow("v15") << "v15_sharedassets4.assets" << 4 << 3
                             << "v15_sharedassets4/alexander-outro.fsb"
                             << "83 (AudioClip - VORBIS)" << QStringList();
    }

    void realFiles() {
        QFETCH(QString, file);
        QFETCH(int, objects);
        QFETCH(int, row);
        QFETCH(QString, filename);
        QFETCH(QString, type);
        QFETCH(QStringList, entryErrors);
        WindowUnderTest window;
        window.open(QString(TARNWICK_REALFILES) + "/" + file);
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.log(),
                 QStringList{QString("%1 -> FILES=%2").arg(file).arg(objects)} + entryErrors);
        QCOMPARE(window.form.SG->rowCount(), objects + 1);
        QCOMPARE(window.cell(1, row), filename);
        QCOMPARE(window.cell(4, row), type);
        for (int r = 1; r <= objects; ++r)
            QCOMPARE(window.cell(0, r), QString::number(r));
    }

    // A Unity 2022.3 player file lists through the serialized-file model: streamed textures and
    // audio show their companion in OFFSET.
    void modernPlayerFile() {
        WindowUnderTest window;
        window.open(QString(TARNWICK_REALFILES) +
                    "/modern/unity2022.3_player/sharedassets0.assets");
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.log(), QStringList{"sharedassets0.assets -> FILES=20"});
        QCOMPARE(window.form.SG->rowCount(), 21);
        QCOMPARE(window.form.Label4->text(), QString("Version: 2022.3.20f1"));
        QCOMPARE(window.cell(1, 14), QString("sharedassets0/earthmap1k.tex"));
        QCOMPARE(window.cell(2, 14), QString("resS: 2097280"));
        QCOMPARE(window.cell(4, 14), QString("28 (Texture2D - DXT1)"));
        QCOMPARE(window.cell(2, 19), QString("resource: 33056"));
        QCOMPARE(window.cell(4, 19), QString("83 (AudioClip - VORBIS)"));
    }

    // While the list fills, the window handles events: the commands are disabled meanwhile, a
    // second open does not start, and a close waits for the fill to stop, then happens.
    void commandsHeldOffDuringTheFill() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        const QString first = window.write("first.assets", manyObjects(40).bytes);
        const QString second = window.write("second.assets", manyObjects(5).bytes);
        bool checked = false;
        QTimer::singleShot(0, &form, [&] {
            checked = true;
            QVERIFY(form.commandRunning());
            QVERIFY(!form.Button1->isEnabled());
            QVERIFY(!form.Button2->isEnabled());
            QVERIFY(!form.PDJXPButton1->isEnabled());
            QVERIFY(!form.SG->isEnabled());
            QVERIFY(!form.historyItem->isEnabled());
            window.dialogs.openAnswers.push_back(second);
            form.Button1->click();
            form.Button1Click();
            QCOMPARE(window.dialogs.openQuestions.size(), std::size_t(1));
        });
        window.open(first);
        QVERIFY(checked);
        QCOMPARE(form.SG->rowCount(), 41);
        QCOMPARE(window.log(), QStringList{"first.assets -> FILES=40"});
        QVERIFY(!form.commandRunning());
        QVERIFY(form.Button1->isEnabled());
        QVERIFY(form.Button2->isEnabled());
        QVERIFY(!form.Button3->isEnabled());
        QVERIFY(form.PDJXPButton1->isEnabled());
        QVERIFY(form.SG->isEnabled());
        QVERIFY(form.historyItem->isEnabled());
    }

    // A close during the fill closes the window when the fill has stopped, without a box even
    // for a damaged file.
    void closeDuringTheFill_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound file") << false;
        QTest::newRow("damaged file") << true;
    }

    void closeDuringTheFill() {
        QFETCH(bool, damaged);
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(!form.close());
            QVERIFY(form.isVisible());
        });
        BuiltAssets built = damaged ? junkEntries(100) : manyObjects(100);
        if (damaged)
            putI32LE(built.bytes, 40, 1000);
        window.open(window.write("big.assets", built.bytes));
        QVERIFY2(form.SG->rowCount() < 101, "the fill stops at the close");
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(form.assetsStream.empty());
        QCOMPARE(window.dialogs.errors, QStringList());
    }
};

QTEST_MAIN(OpenCommandTest)
#include "OpenCommandTest.moc"
