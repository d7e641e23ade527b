// The extraction commands and the file list in the window: "Extract All" with each choice of the
// converter check boxes, errors that stop it, "Extract This File(s)", the .resS extraction with its
// FILENAME rewrite, "TEX to DDS", "Save FileList in *.filelist.txt", and the window held off (and
// closable) while Extract All runs.
#include "CommandTestSupport.h"

#include "assets/textures/TextureConverter.h"
#include "export/FontConverter.h"
#include "export/LegacyTextureConverter.h"
#include "fixtures/AssetsBuilder.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

using namespace tarnwick::fixtures;

namespace {

// A 2x2 texture whose sixteen pixel bytes are all 7; its textureData is compared byte for byte
// with the extracted .tex file.
const TextureSpec logo{.width = 2, .height = 2, .format = 4, .pixels = std::vector<uint8_t>(16, 7)};

FontSpec arial() {
    // Only fontData is set; with the font fix on, these bytes come back unchanged as the .ttf file
    // and the fix writes the log line checked in extractAll.
    FontSpec font;
    font.fontData = {0, 1, 0, 0, 9, 9, 9, 9};
    return font;
}

// Rows: 1 texture, 2 text, 3 font, 4 plain object.
BuiltAssets fourObjects() {
    // Version 9 with engine string 4.6.1f1, so the new converter is called with {4, 6}. The last
    // object's third argument, 17, appears in its generated name level0_17.1 after the file stem,
    // with class 1 as the extension.
    return AssetsBuilder(9, "4.6.1f1")
        .add(28, texture("Logo", logo))
        .add(49, textAsset("Intro", "GAME text"))
        .add(128, fontObject("Arial", arial()))
        .add(1, std::vector<uint8_t>(12, 3), 17)
        .build();
}

QStringList fourObjectLines(const BuiltAssets& built) {
    // The expected log lines in row order. OFFSET is eight uppercase hex digits of the object's
    // start shifted by 8 bytes for the texture, 16 for the text and 12 for the font, and not
    // shifted for the plain object; SIZE is the length of the file written.
    return {"Extract:   TYPE=28 OFFSET=" + hex8(built.objectOffsets[0] + 8) +
                QString(" SIZE=%1 ->level0/Logo.tex").arg(textureData(logo).size()),
            "Extract:   TYPE=49 OFFSET=" + hex8(built.objectOffsets[1] + 16) +
                " SIZE=9 ->level0/Intro.lang",
            "Extract:   TYPE=128 OFFSET=" + hex8(built.objectOffsets[2] + 12) +
                QString(" SIZE=%1 ->level0/Arial.font_raw").arg(fontData(arial()).size()),
            "Extract:   TYPE=1 OFFSET=" + hex8(built.objectOffsets[3]) +
                " SIZE=12 ->level0/level0_17.1"};
}

// Rows: 1 text, 2 texture, 3 a .resS audio clip, 4 plain object.
BuiltAssets withResSRow() {
    // The audio clip takes five bytes from offset 3 of the companion file, as extractFromResS
    // traces with the bytes 0 to 9.
    return AssetsBuilder(9, "4.6.1f1")
        .add(49, textAsset("Intro", "GAME text"))
        .add(28, texture("Logo", logo))
        .add(83, audioInResS("Theme", 14, 5, 3))
        .add(1, std::vector<uint8_t>(12, 3), 17)
        .build();
}

BuiltAssets manyObjects(int count) {
    // Plain class-1 objects of eight bytes each, numbered 1 to count by their third argument so
    // that each gets its own name and file.
    AssetsBuilder builder(9);
    for (int i = 0; i < count; ++i)
        builder.add(1, std::vector<uint8_t>(8, static_cast<uint8_t>(i)), i + 1);
    return builder.build();
}

} // namespace

class ExtractCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    // CheckBox1 decides whether a .dds is written beside the .tex and chk3 whether the font also
    // gives .debug and .ttf files; CheckBox2 only picks the converter that makes the .dds, so the
    // legacy row expects the same file names as the defaults.
    void extractAll_data() {
        QTest::addColumn<bool>("convert");     // CheckBox1
        QTest::addColumn<bool>("testVersion"); // CheckBox2
        QTest::addColumn<bool>("fontFix");     // chk3
        QTest::addColumn<QStringList>("files");
        const QStringList raw{"level0/Arial.font_raw", "level0/Intro.lang", "level0/Logo.tex",
                              "level0/level0_17.1"};
        const QStringList font{"level0/Arial.font_raw.debug", "level0/Arial.font_raw.ttf"};
        const QStringList dds{"level0/Logo.tex.dds"};
        QTest::newRow("defaults") << true << true << true << raw + font + dds;
        QTest::newRow("legacy converter") << true << false << true << raw + font + dds;
        QTest::newRow("no texture conversion") << false << true << true << raw + font;
        QTest::newRow("no font fix") << true << true << false << raw + dds;
    }

    void extractAll() {
        QFETCH(bool, convert);
        QFETCH(bool, testVersion);
        QFETCH(bool, fontFix);
        QFETCH(QStringList, files);
        files.sort();
        const BuiltAssets built = fourObjects();
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("level0.assets", built.bytes));
        form.CheckBox1->setChecked(convert);
        form.CheckBox2->setChecked(testVersion);
        form.chk3->setChecked(fontFix);
        // pdjxpchckbx1 is set here and must be found cleared once the command is over.
        form.pdjxpchckbx1->setChecked(true);
        form.Button2->click();

        QVERIFY(!form.pdjxpchckbx1->isChecked());
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.messages, QStringList{"DONE!"});
        QCOMPARE(window.appFiles(), files);
        QCOMPARE(window.extractLines(), fourObjectLines(built));
        QCOMPARE(window.appFile("level0/Logo.tex"), textureData(logo));
        QCOMPARE(window.appFile("level0/level0_17.1"), std::vector<uint8_t>(12, 3));
        // With CheckBox2 checked the DDS comes from convertTexture with the pair {4, 6} taken from
        // 4.6.1f1; unchecked, from the legacy TEXtoDDS.
        if (convert)
            QCOMPARE(window.appFile("level0/Logo.tex.dds"),
                     testVersion ? tarnwick::convertTexture(textureData(logo), {4, 6}).bytes
                                 : tarnwick::TEXtoDDS(textureData(logo)));
        // The .ttf holds fontData unchanged, and the fix writes this log line for the font.
        if (fontFix) {
            QCOMPARE(window.appFile("level0/Arial.font_raw.ttf"), arial().fontData);
            QVERIFY(
                window.log().contains("Запись таблицы шрифта level0/Arial.font_raw не найдена!"));
        }
        // The window is back to its idle state, and the save button stays disabled after
        // extraction alone.
        QVERIFY(!form.commandRunning());
        QVERIFY(form.Button1->isEnabled() && form.Button2->isEnabled() && form.SG->isEnabled());
        QVERIFY(!form.Button3->isEnabled());
    }

    // A second Extract All keeps the first files and numbers the new ones.
    void extractAllTwice() {
        CommandWindow window;
        window.open(window.write("level0.assets", fourObjects().bytes));
        // Two runs in a row into the same program folder; the second finds each path taken and
        // appends _2, and the .dds follows its .tex as Logo.tex_2.dds.
        window.form.Button2->click();
        window.form.Button2->click();
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!"}));
        QVERIFY(window.hasAppFile("level0/Logo.tex_2"));
        QVERIFY(window.hasAppFile("level0/Logo.tex_2.dds"));
        QCOMPARE(window.extractLines().last(),
                 "Extract:   TYPE=1 OFFSET=" + hex8(fourObjects().objectOffsets[3]) +
                     " SIZE=12 ->level0/level0_17.1_2");
    }

    // The first error ends the command in the error box, without "DONE!": rows before it are
    // written, the row itself and those after it are not.
    void extractAllStopsAtTheFirstError_data() {
        // The third row is the one that fails: either a .resS audio row, whose offset cell "resS:
        // 3" Extract All tries to read as an integer, or a class-21 object whose name would lead
        // out of the program folder and is reported by its path.
        QTest::addColumn<int>("thirdClass");
        QTest::addColumn<QByteArray>("thirdData");
        QTest::addColumn<QString>("error");
        const std::vector<uint8_t> resS = audioInResS("Theme", 14, 5, 3);
        const std::vector<uint8_t> escape = namedObject("../../evil", std::vector<uint8_t>(4, 1));
        QTest::newRow(".resS row") << 83
                                   << QByteArray(reinterpret_cast<const char*>(resS.data()),
                                                 static_cast<qsizetype>(resS.size()))
                                   << "'resS: 3' is not a valid integer value";
        QTest::newRow("name leaving the folder")
            << 21
            << QByteArray(reinterpret_cast<const char*>(escape.data()),
                          static_cast<qsizetype>(escape.size()))
            << "level0/../../evil.mat";
    }

    void extractAllStopsAtTheFirstError() {
        QFETCH(int, thirdClass);
        QFETCH(QByteArray, thirdData);
        QFETCH(QString, error);
        const BuiltAssets built =
            AssetsBuilder(9, "4.6.1f1")
                .add(49, textAsset("Intro", "GAME text"))
                .add(28, texture("Logo", logo))
                .add(thirdClass, std::vector<uint8_t>(thirdData.begin(), thirdData.end()))
                .add(1, std::vector<uint8_t>(12, 3), 17)
                .build();
        CommandWindow window;
        window.open(window.write("level0.assets", built.bytes));
        window.form.Button2->click();
        // No message at all and a single error box; only the files of rows 1 and 2 exist, the
        // texture's .dds among them since CheckBox1 is on by default, while neither the failing
        // row nor the plain row after it left a file.
        QCOMPARE(window.dialogs.messages, QStringList());
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY2(window.dialogs.errors[0].contains(error), qPrintable(window.dialogs.errors[0]));
        QCOMPARE(window.appFiles(),
                 (QStringList{"level0/Intro.lang", "level0/Logo.tex", "level0/Logo.tex.dds"}));
        QCOMPARE(window.extractLines().size(), 2);
        // Even after an error the command is over and Extract All can be clicked again.
        QVERIFY(!window.form.commandRunning());
        QVERIFY(window.form.Button2->isEnabled());
    }

    // Several selected rows: those rows in list order; one selected row: the current row.
    void extractThisFiles() {
        const BuiltAssets built = fourObjects();
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("level0.assets", built.bytes));
        // Rows 2 and 3 give the text and the font; the font also yields its .debug and .ttf since
        // the font fix is on by default.
        form.SG->selectRows(2, 3);
        form.ExtractThisFile1->trigger();
        QCOMPARE(window.appFiles(),
                 (QStringList{"level0/Arial.font_raw", "level0/Arial.font_raw.debug",
                              "level0/Arial.font_raw.ttf", "level0/Intro.lang"}));
        QCOMPARE(window.extractLines(), fourObjectLines(built).mid(1, 2));

        // With a single row selected the current row decides, here the plain object in row 4,
        // adding exactly one log line.
        form.SG->setRow(4);
        form.ExtractThisFile1->trigger();
        QCOMPARE(window.extractLines().size(), 3);
        QCOMPARE(window.extractLines().last(), fourObjectLines(built).last());
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!"}));
        QCOMPARE(window.dialogs.errors, QStringList());
    }

    // The .resS row's data comes from the companion file; a path taken already is numbered, and
    // the row then names the file written.
    void extractFromResS() {
        CommandWindow window;
        TForm1& form = window.form;
        const QString assets = window.write("level0.assets", withResSRow().bytes);
        const std::vector<uint8_t> resS = textBytes("0123456789");
        window.write("level0.assets.resS", resS);
        window.open(assets);
        form.SG->setRow(3);
        // Column 1 of row 3 shows the path the clip will be written to.
        QCOMPARE(window.cell(1, 3), QString("level0/Theme.ogg"));

        form.ExtractThisFileResS1->trigger();
        // SIZE=5 at OFFSET=3 in the companion "0123456789" picks "34567"; the log line of a .resS
        // row carries the class description in parentheses.
        QCOMPARE(window.appFile("level0/Theme.ogg"), textBytes("34567"));
        QCOMPARE(window.extractLines(),
                 QStringList{"Extract:   TYPE=83 (AudioClip - OGGVORBIS) OFFSET=00000003 SIZE=5 "
                             "->level0/Theme.ogg"});
        QCOMPARE(window.cell(1, 3), QString("level0/Theme.ogg"));

        // The second extraction finds level0/Theme.ogg taken, writes Theme.ogg_2 and puts that
        // path into the row's cell.
        form.ExtractThisFileResS1->trigger();
        QCOMPARE(window.appFile("level0/Theme.ogg_2"), textBytes("34567"));
        QCOMPARE(window.cell(1, 3), QString("level0/Theme.ogg_2"));
        QVERIFY(window.extractLines().last().endsWith(" ->level0/Theme.ogg_2"));
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!"}));
        QCOMPARE(window.appFiles(), (QStringList{"level0/Theme.ogg", "level0/Theme.ogg_2"}));

        // Without the companion file the command fails with an error naming it, adds no message
        // and writes nothing.
        QFile::remove(window.folder.filePath("level0.assets.resS"));
        form.ExtractThisFileResS1->trigger();
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY2(window.dialogs.errors[0].contains("level0.assets.resS"),
                 qPrintable(window.dialogs.errors[0]));
        QCOMPARE(window.dialogs.messages.size(), 2);
        QCOMPARE(window.appFiles().size(), 2);
    }

    void texToDds() {
        CommandWindow window;
        TForm1& form = window.form;
        const std::vector<uint8_t> tex = textureData(logo);
        const QString texFile = window.write("logo.tex", tex);

        // No open answer is queued, so the dialog is cancelled: one question for *.tex files was
        // asked and nothing was converted.
        form.PDJXPButton1->click(); // cancelled
        QCOMPARE(window.dialogs.openQuestions.size(), std::size_t(1));
        QCOMPARE(window.dialogs.openQuestions[0].filters, QStringList{"*.tex"});
        QCOMPARE(window.dialogs.messages, QStringList());

        // With CheckBox2 off the legacy TEXtoDDS runs and Label4 shows no version; with it on,
        // convertTexture runs with {4, 1} and Label4 shows 4.1.0f4.
        form.CheckBox2->setChecked(false);
        window.dialogs.openAnswers.push_back(texFile);
        form.PDJXPButton1->click();
        QCOMPARE(window.file(texFile + ".dds"), tarnwick::TEXtoDDS(tex));
        QCOMPARE(form.Label4->text(), QString("Version: "));

        form.CheckBox2->setChecked(true);
        window.dialogs.openAnswers.push_back(texFile);
        form.PDJXPButton1->click();
        QCOMPARE(window.file(texFile + ".dds"), tarnwick::convertTexture(tex, {4, 1}).bytes);
        QCOMPARE(form.Label4->text(), QString("Version: 4.1.0f4"));
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!"}));

        // An unknown texture format is reported in a message box, followed by "DONE!" as well, and
        // no .dds is written.
        TextureSpec unknown = logo;
        unknown.format = 99;
        window.dialogs.openAnswers.push_back(window.write("odd.tex", textureData(unknown)));
        form.PDJXPButton1->click();
        QCOMPARE(window.dialogs.messages.mid(2), (QStringList{"Error! Unsupport type!", "DONE!"}));
        QVERIFY(!QFile::exists(window.folder.filePath("odd.tex.dds")));

        // A path that does not exist gives an error box naming the file and no message.
        window.dialogs.openAnswers.push_back(window.folder.filePath("gone.tex"));
        form.PDJXPButton1->click();
        QCOMPARE(window.dialogs.messages.size(), 4);
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY(window.dialogs.errors[0].contains("gone.tex"));
    }

    // The stand-alone button shows the version it converts in, but the opened 3.4 file keeps its
    // own 52-byte layout: extraction, preview and DDS import of its texture still work after it.
    void texToDdsKeepsTheOpenedFilesVersion() {
        std::vector<uint8_t> pixels;
        // Sixteen pixels of four bytes each, 0x10, 0x20, 0x30 + i, 0xFF, so the first and last
        // pixels differ in the third byte only; the spec's last field, 52, sets the layout of the
        // 3.4 file.
        for (int i = 0; i < 16; ++i)
            pixels.insert(pixels.end(), {0x10, 0x20, uint8_t(0x30 + i), 0xFF});
        const TextureSpec old{4, 4, 4, 0, pixels, 52};
        const BuiltAssets built = AssetsBuilder(9, "3.4.0f5").add(28, texture("Logo", old)).build();
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("level0.assets", built.bytes));
        QCOMPARE(form.Label4->text(), QString("Version: 3.4.0f5"));

        window.dialogs.openAnswers.push_back(window.write("loose.tex", textureData(logo)));
        // The stand-alone conversion shows 4.1.0f4 in Label4 and converts with {4, 1}, yet the
        // extraction below still converts with {3, 4} from the opened 3.4.0f5 file.
        form.PDJXPButton1->click();
        QCOMPARE(form.Label4->text(), QString("Version: 4.1.0f4"));
        QCOMPARE(window.file(window.folder.filePath("loose.tex.dds")),
                 tarnwick::convertTexture(textureData(logo), {4, 1}).bytes);

        form.SG->setRow(1);
        form.ExtractThisFile1->trigger();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.appFile("level0/Logo.tex.dds"),
                 tarnwick::convertTexture(textureData(old), {3, 4}).bytes);

        form.pdjxpchckbx1->setChecked(true);
        form.SGClick();
        // The preview may finish later, so the test waits up to 30 seconds for it to stop pending
        // and then processes events before checking the window.
        QVERIFY(QTest::qWaitFor([&form] { return !form.previewPending(); }, 30000));
        QCoreApplication::processEvents();
        QVERIFY(!form.lblUns->isVisible());
        QCOMPARE(form.previewImage.width, 4);
        // Pixel i = 0 packs to 0xFF102030 and i = 15 to 0xFF10203F: the first three source bytes
        // become red, green and blue, and each of these values occurs once among the sixteen
        // pixels.
        QVERIFY(std::ranges::count(form.previewImage.pixels, 0xFF102030u) == 1);
        QVERIFY(std::ranges::count(form.previewImage.pixels, 0xFF10203Fu) == 1);

        std::vector<uint8_t> edited = window.appFile("level0/Logo.tex.dds");
        // Byte 128 is the first pixel byte after the DDS magic and its 124-byte header.
        edited[128] = 0x77; // blue of the first pixel, B, G, R, A in the DDS file
        window.putAppFile("level0/Logo.tex.dds", edited);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!", "DONE!"}));
        // The pixels start 8 bytes into the object plus the 52-byte layout; the import puts 0x77
        // into the third byte of the first pixel, where 0x30 was, and leaves the byte before the
        // pixels alone.
        const std::size_t pixelStart = static_cast<std::size_t>(built.objectOffsets[0]) + 8 + 52;
        QCOMPARE(form.assetsStream[pixelStart + 2], uint8_t(0x77));
        QCOMPARE(form.assetsStream[pixelStart - 1], built.bytes[pixelStart - 1]);
    }

    // The list follows the list's current order and goes beside the opened file; the log says
    // where. No message box.
    void fileList() {
        CommandWindow window;
        TForm1& form = window.form;
        form.SaveFileListinfilelisttxt1->trigger();
        // Without an opened file the command gives one error box.
        QCOMPARE(window.dialogs.errors.size(), 1);

        const QString assets = window.write("level0.assets", fourObjects().bytes);
        window.open(assets);
        // Sorting column 1 ascending puts level0_17.1 before Logo.tex, so the order ignores case;
        // each path ends in CRLF and the file is named after the opened file's stem.
        form.SG->sortByColumn(1, Qt::AscendingOrder);
        form.SaveFileListinfilelisttxt1->trigger();
        const QString listFile = window.folder.filePath("level0.FileList.txt");
        QCOMPARE(window.file(listFile), textBytes("level0/Arial.font_raw\r\nlevel0/Intro.lang\r\n"
                                                  "level0/level0_17.1\r\nlevel0/Logo.tex\r\n"));
        QCOMPARE(window.log().last(), "File list saved to " + listFile);
        QCOMPARE(window.dialogs.messages, QStringList());
        // The error count is still the one from the first call.
        QCOMPARE(window.dialogs.errors.size(), 1);
    }

    // While Extract All runs, the window handles events between objects with the commands held
    // off; when it is done, everything is back and "DONE!" is shown.
    void commandsHeldOffDuringExtractAll() {
        CommandWindow window;
        TForm1& form = window.form;
        form.show();
        window.open(window.write("many.assets", manyObjects(40).bytes));
        int eventTurns = 0;
        // A zero-interval timer fires on each turn of the event loop that Extract All gives
        // between objects. Each time it checks that the buttons and the grid are disabled and
        // calls the Extract All and import handlers directly; one "DONE!" and exactly 40 log lines
        // and files show those calls did nothing.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, &form, [&] {
            ++eventTurns;
            QVERIFY(form.commandRunning());
            QVERIFY(!form.Button1->isEnabled());
            QVERIFY(!form.Button2->isEnabled());
            QVERIFY(!form.PDJXPButton1->isEnabled());
            QVERIFY(!form.SG->isEnabled());
            form.Button2Click();
            form.ImportThisFilefromLANG1Click();
        });
        ticker.start(0);
        form.Button2->click();
        ticker.stop();
        QVERIFY(eventTurns >= 1);
        QCOMPARE(window.dialogs.messages, QStringList{"DONE!"});
        QCOMPARE(window.extractLines().size(), 40);
        QCOMPARE(window.appFiles().size(), 40);
        // No log line contains the word checked here after those handler calls.
        QVERIFY(!window.log().join('\n').contains("поднята"));
        QVERIFY(!form.commandRunning());
        QVERIFY(form.Button1->isEnabled() && form.Button2->isEnabled() && form.SG->isEnabled());
        QVERIFY(!form.Button3->isEnabled());
    }

    // A close during Extract All stops it between two objects, without "DONE!", then closes.
    void closeDuringExtractAll() {
        CommandWindow window;
        TForm1& form = window.form;
        form.show();
        window.open(window.write("many.assets", manyObjects(40).bytes));
        // The single-shot fires at the first event turn inside Extract All; close is refused while
        // the command runs, and the window stays visible.
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(!form.close());
            QVERIFY(form.isVisible());
        });
        form.Button2->click();
        const int written = static_cast<int>(window.appFiles().size());
        // The run stopped between objects: at least one and fewer than 40 files, one log line per
        // file, and neither a message nor an error box.
        QVERIFY2(written >= 1 && written < 40, qPrintable(QString::number(written)));
        QCOMPARE(window.extractLines().size(), written);
        QCOMPARE(window.dialogs.messages, QStringList());
        QCOMPARE(window.dialogs.errors, QStringList());
        // The window closes afterwards without another call from the test, and the opened data are
        // emptied.
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(form.assetsStream.empty());
    }
};

QTEST_MAIN(ExtractCommandsTest)
#include "ExtractCommandsTest.moc"
