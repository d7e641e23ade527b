// The import and save commands in the window: "Import This File(s) from DDS" with the reverse
// options, its messages and the enabling of "Save as Assets-file"; "Import This File from
// original-format" in place and rebuilt, and its failure line; saving with the overwrite question
// answered both ways, over the opened file, and a save that fails.
#include "CommandTestSupport.h"

#include "assets/AssetsErrors.h"
#include "assets/textures/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"

#include <QApplication>

using namespace tarnwick::fixtures;

namespace {

const std::vector<uint8_t> logoPixels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TextureSpec argb32(std::vector<uint8_t> pixels) {
    return {.width = 2, .height = 2, .format = 5, .pixels = std::move(pixels)};
}

std::vector<uint8_t> reversedGroups(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> out(bytes.begin(), bytes.end());
    for (std::size_t i = 0; i + 4 <= out.size(); i += 4)
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(i),
                     out.begin() + static_cast<std::ptrdiff_t>(i + 4));
    return out;
}

std::vector<uint8_t> slice(std::span<const uint8_t> bytes, std::size_t from, std::size_t count) {
    const auto span = bytes.subspan(from, count);
    return {span.begin(), span.end()};
}

// Rows: 1 texture, 2 text, 3 texture.
BuiltAssets texturesAndText(int version = 9) {
    return AssetsBuilder(version, "4.6.1f1")
        .add(28, texture("Logo", argb32(logoPixels)))
        .add(49, textAsset("Intro", "GAME text"))
        .add(28, texture("Back", argb32(std::vector<uint8_t>(16, 0x55))))
        .build();
}

constexpr std::size_t logoPixelStart = 8 + 56; // the name "Logo", then the 56-byte layout

// Writes every byte it is given only while `fail` is false; otherwise half of them, then it
// fails the way a full disk does.
class FailingDisk : public tarnwick::RealFileSystem {
  public:
    bool fail = false;
    void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override {
        if (!fail)
            return RealFileSystem::writeFile(path, bytes);
        RealFileSystem::writeFile(path, bytes.first(bytes.size() / 2));
        throw full(path);
    }
    void createNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override {
        if (!fail)
            return RealFileSystem::createNewFile(path, bytes);
        RealFileSystem::createNewFile(path, bytes.first(bytes.size() / 2));
        throw full(path);
    }

  private:
    static tarnwick::FileIoError full(const std::filesystem::path& path) {
        return tarnwick::FileIoError("Cannot write " + path.string() + ": No space left on device");
    }
};

// Also records which button the question makes the default.
class DefaultRecordingDialogs : public ScriptedDialogs {
  public:
    std::vector<bool> defaultNo;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text,
                  bool noIsDefault) override {
        defaultNo.push_back(noIsDefault);
        return ScriptedDialogs::askYesNo(parent, caption, text, noIsDefault);
    }
};

const QString saveQuestion = "Tarnwick|The file already exists! Replace the file?\r\n"
                             "Файл уже существует! Заменить файл?";

} // namespace

class ImportCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    // An edited DDS file written by the converter comes back as the edited texture; with
    // "Manual DDS reverse" the radio buttons decide how its pixel bytes are copied.
    void ddsImport_data() {
        QTest::addColumn<bool>("manual"); // chk1
        QTest::addColumn<bool>("on");     // rb1, else rb2
        QTest::newRow("automatic") << false << false;
        QTest::newRow("manual Off") << true << false;
        QTest::newRow("manual On") << true << true;
    }

    void ddsImport() {
        QFETCH(bool, manual);
        QFETCH(bool, on);
        const BuiltAssets built = texturesAndText();
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("level0.assets", built.bytes));
        form.SG->setRow(1);
        form.ExtractThisFile1->trigger();
        const std::vector<uint8_t> edited{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
        const std::vector<uint8_t> dds =
            tarnwick::convertTexture(textureData(argb32(edited)), {4, 6}).bytes;
        window.putAppFile("level0/Logo.tex.dds", dds);
        form.chk1->setChecked(manual);
        (on ? form.rb1 : form.rb2)->setChecked(true);
        QVERIFY(!form.Button3->isEnabled());

        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!"}));
        QCOMPARE(window.dialogs.errors, QStringList());
        QVERIFY(form.Button3->isEnabled());
        const std::size_t pixels = built.objectOffsets[0] + logoPixelStart;
        const std::vector<uint8_t> ddsPixels = slice(dds, 128, 16);
        QCOMPARE(slice(form.assetsStream, pixels, 16), !manual ? edited
                                                       : on    ? reversedGroups(ddsPixels)
                                                               : ddsPixels);
        QCOMPARE(form.assetsStream.size(), built.bytes.size());
        QCOMPARE(slice(form.assetsStream, 0, pixels), slice(built.bytes, 0, pixels));
    }

    // "ERROR! Wrong size dds!" copies nothing and still enables saving; a row whose files are
    // missing is "ERROR!" with the reason in the log; "DONE!" comes once at the end.
    void ddsImportRowMessages() {
        const BuiltAssets built = texturesAndText();
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("level0.assets", built.bytes));

        form.SG->setRow(1);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"ERROR!", "DONE!"}));
        QVERIFY(!form.Button3->isEnabled());
        QVERIFY2(window.log().last().startsWith("level0/Logo.tex: "),
                 qPrintable(window.log().last()));

        form.Button2->click();
        std::vector<uint8_t> shortDds = window.appFile("level0/Logo.tex.dds");
        shortDds.pop_back();
        window.putAppFile("level0/Logo.tex.dds", shortDds);
        window.dialogs.messages.clear();
        form.SG->setRow(1);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"ERROR! Wrong size dds!", "DONE!"}));
        QVERIFY(form.Button3->isEnabled());
        QCOMPARE(form.assetsStream, built.bytes);

        window.dialogs.messages.clear();
        const int logLines = static_cast<int>(window.log().size());
        form.SG->selectRows(1, 3);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.messages,
                 (QStringList{"ERROR! Wrong size dds!", "ERROR!", "DONE!"}));
        QCOMPARE(window.log().size(), logLines + 1);
        QVERIFY2(window.log().last().startsWith("level0/Intro.lang: "),
                 qPrintable(window.log().last()));
        QCOMPARE(form.assetsStream, built.bytes);
        QCOMPARE(window.dialogs.errors, QStringList());
    }

    // An OFFSET cell that is not a number stops the command before any row: the error box, no
    // "DONE!", saving not enabled.
    void ddsImportOfAResSRow() {
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("level0.assets", AssetsBuilder(9, "4.6.1f1")
                                                      .add(28, texture("Logo", argb32(logoPixels)))
                                                      .add(83, audioInResS("Theme", 14, 5, 3))
                                                      .build()
                                                      .bytes));
        form.Button2->click(); // the texture's files, then the .resS row stops it
        window.dialogs.errors.clear();
        form.SG->selectRows(1, 2);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.errors, QStringList{"'resS: 3' is not a valid integer value"});
        QCOMPARE(window.dialogs.messages, QStringList());
        QVERIFY(!form.Button3->isEnabled());
    }

    // A file of the listed size is written in place: nothing else changes. The row keeps the
    // path of the user's file, also when the new text would give the object another extension,
    // so the file can be imported again.
    void originalFormatInPlace() {
        const BuiltAssets built = texturesAndText();
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("level0.assets", built.bytes));
        form.SG->setRow(2);
        form.ExtractThisFile1->trigger();
        window.putAppFile("level0/Intro.lang", textBytes("MINE text"));
        const QString label2 = form.Label2->text();
        const QStringList row = {window.cell(1, 2), window.cell(2, 2), window.cell(3, 2)};

        form.ImportThisFilefromLANG1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!"}));
        QVERIFY(form.Button3->isEnabled());
        QCOMPARE(form.Label2->text(), label2);
        QCOMPARE(form.assetsStream.size(), built.bytes.size());
        QCOMPARE(slice(form.assetsStream, window.cell(2, 2).toUInt(), 9), textBytes("MINE text"));
        QCOMPARE((QStringList{window.cell(1, 2), window.cell(2, 2), window.cell(3, 2)}), row);
        QCOMPARE(window.cell(6, 2), QString("454E494D"));

        window.putAppFile("level0/Intro.lang", textBytes("OURS text"));
        form.ImportThisFilefromLANG1->trigger();
        QCOMPARE(window.dialogs.messages.last(), QString("DONE!"));
        QCOMPARE(slice(form.assetsStream, window.cell(2, 2).toUInt(), 9), textBytes("OURS text"));
    }

    // A bigger file is appended as a rebuilt object; the row and the File Info box show it.
    void originalFormatRebuilt_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("done");
        QTest::newRow("layout B, version 9") << 9 << "DONE!";
        QTest::newRow("layout A, version 15") << 15 << "DONE (5)!";
    }

    void originalFormatRebuilt() {
        QFETCH(int, version);
        QFETCH(QString, done);
        const BuiltAssets built = texturesAndText(version);
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("level0.assets", built.bytes));
        form.SG->setRow(2);
        form.ExtractThisFile1->trigger();
        const std::vector<uint8_t> longer = textBytes("GAME text, and a good deal more of it");
        window.putAppFile("level0/Intro.lang", longer);

        form.ImportThisFilefromLANG1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", done}));
        QVERIFY(form.Button3->isEnabled());
        QVERIFY(form.assetsStream.size() > built.bytes.size() + longer.size());
        QCOMPARE(form.Label2->text(), QString("File Size: %1").arg(form.assetsStream.size()));
        QCOMPARE(window.cell(0, 2), QString("2"));
        QCOMPARE(window.cell(1, 2), QString("level0/Intro.lang"));
        QCOMPARE(window.cell(3, 2), QString::number(longer.size()));
        const std::size_t offset = window.cell(2, 2).toUInt();
        QVERIFY(offset > built.bytes.size());
        QCOMPARE(slice(form.assetsStream, offset, longer.size()), longer);
        QCOMPARE(window.cell(4, 2), QString("49 (TextAsset)"));
    }

    // A failure is one log line: no message box, nothing changed, saving not enabled.
    void originalFormatFailure() {
        const BuiltAssets built = texturesAndText();
        CommandWindow window;
        TForm1& form = window.form;
        window.open(window.write("level0.assets", built.bytes));
        form.SG->setRow(2);
        form.ImportThisFilefromLANG1->trigger();
        QCOMPARE(window.dialogs.messages, QStringList());
        QCOMPARE(window.dialogs.errors, QStringList());
        QVERIFY2(window.log().last().startsWith("FileIoError поднята ошибка, с сообщением : "),
                 qPrintable(window.log().last()));
        QVERIFY(window.log().last().contains("Intro.lang"));
        QVERIFY(!form.Button3->isEnabled());
        QCOMPARE(form.assetsStream, built.bytes);
    }

    // Two textures and two texts share their FILENAMEs, so extraction numbers the second of each.
    // Each import reads the file written for its own row; once the file is opened again, which
    // file is whose is not known and the rows are refused, their FILENAME files notwithstanding.
    void rowsSharingAFilename() {
        const BuiltAssets built = AssetsBuilder(9, "4.6.1f1")
                                      .add(28, texture("logs", argb32(logoPixels)))
                                      .add(28, texture("logs", argb32(std::vector<uint8_t>(16, 7))))
                                      .add(49, textAsset("notes", "first text"))
                                      .add(49, textAsset("notes", "other text"))
                                      .build();
        CommandWindow window;
        TForm1& form = window.form;
        const QString opened = window.write("level0.assets", built.bytes);
        window.open(opened);
        form.Button2->click();
        QVERIFY(window.hasAppFile("level0/logs.tex_2.dds"));
        QVERIFY(window.hasAppFile("level0/notes.txt_2"));
        const std::vector<uint8_t> edited{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
        window.putAppFile("level0/logs.tex_2.dds",
                          tarnwick::convertTexture(textureData(argb32(edited)), {4, 6}).bytes);
        window.putAppFile("level0/notes.txt_2", textBytes("OTHER TEXT"));
        window.dialogs.messages.clear();

        form.SG->setRow(2);
        form.ImportThisFile1->trigger();
        form.SG->setRow(4);
        form.ImportThisFilefromLANG1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!"}));
        const auto offsetOf = [&](int row) { return window.cell(2, row).toULongLong(); };
        QCOMPARE(slice(form.assetsStream, offsetOf(2) + 56, 16), edited);
        QCOMPARE(slice(form.assetsStream, offsetOf(1) + 56, 16), logoPixels);
        QCOMPARE(slice(form.assetsStream, offsetOf(4), 10), textBytes("OTHER TEXT"));
        QCOMPARE(slice(form.assetsStream, offsetOf(3), 10), textBytes("first text"));

        window.open(opened);
        window.dialogs.messages.clear();
        form.SG->setRow(2);
        form.ImportThisFile1->trigger();
        QCOMPARE(window.dialogs.messages, (QStringList{"ERROR!", "DONE!"}));
        QVERIFY2(window.log().last().startsWith("level0/logs.tex: The entries 1 and 2 share the "
                                                "FILENAME \"level0/logs.tex\""),
                 qPrintable(window.log().last()));
        form.SG->setRow(4);
        form.ImportThisFilefromLANG1->trigger();
        QVERIFY2(window.log().last().contains("The entries 3 and 4 share the FILENAME "
                                              "\"level0/notes.txt\"") &&
                     window.log().last().contains("To import it, extract the entry"),
                 qPrintable(window.log().last()));
        QCOMPARE(form.assetsStream, built.bytes);
        QVERIFY(!form.Button3->isEnabled());
    }

    // Cancel writes nothing; a new name is written without a question; an existing file is
    // replaced only on Yes; saving leaves the button enabled; the opened file itself can be the
    // target.
    void save() {
        const BuiltAssets built = texturesAndText();
        CommandWindow window;
        TForm1& form = window.form;
        const QString opened = window.write("level0.assets", built.bytes);
        window.open(opened);
        form.SG->setRow(2);
        form.ExtractThisFile1->trigger();
        window.putAppFile("level0/Intro.lang", textBytes("MINE text"));
        form.ImportThisFilefromLANG1->trigger();
        window.dialogs.messages.clear();

        form.Button3->click();
        QCOMPARE(window.dialogs.saveQuestions.size(), std::size_t(1));
        QCOMPARE(window.dialogs.saveQuestions[0].title, QString("Select name for new assets-file"));
        QCOMPARE(window.dialogs.saveQuestions[0].filters, QStringList{"*.assets"});
        QCOMPARE(window.dialogs.messages, QStringList());

        const QString target = window.folder.filePath("edited");
        window.dialogs.saveAnswers.push_back(target);
        form.Button3->click();
        QCOMPARE(window.file(target), form.assetsStream);
        QCOMPARE(window.dialogs.questions, QStringList());
        QCOMPARE(window.dialogs.messages, QStringList{"DONE!"});

        const std::vector<uint8_t> old = textBytes("an older file");
        window.write("edited", old);
        window.dialogs.saveAnswers.push_back(target);
        window.dialogs.yesNoAnswers.push_back(false);
        form.Button3->click();
        QCOMPARE(window.dialogs.questions, QStringList{saveQuestion});
        QCOMPARE(window.file(target), old);
        QCOMPARE(window.dialogs.messages, QStringList{"DONE!"});

        window.dialogs.saveAnswers.push_back(target);
        window.dialogs.yesNoAnswers.push_back(true);
        form.Button3->click();
        QCOMPARE(window.dialogs.questions.size(), 2);
        QCOMPARE(window.file(target), form.assetsStream);
        QCOMPARE(window.dialogs.messages, (QStringList{"DONE!", "DONE!"}));
        QVERIFY(form.Button3->isEnabled());

        window.dialogs.saveAnswers.push_back(opened);
        window.dialogs.yesNoAnswers.push_back(true);
        form.Button3->click();
        QCOMPARE(window.file(opened), form.assetsStream);
        QVERIFY(window.file(opened) != built.bytes);
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(QDir(window.folder.path()).entryList(QDir::Files),
                 (QStringList{"edited", "level0.assets"}));
    }

    // The Save dialog starts in the opened file's folder; each Open dialog (also that of "TEX to
    // DDS") in the folder of the file last chosen in a dialog.
    void dialogsStartInTheFolderLastUsed() {
        CommandWindow window;
        TForm1& form = window.form;
        QVERIFY(QDir().mkpath(window.folder.filePath("game")));
        QVERIFY(QDir().mkpath(window.folder.filePath("mod")));
        window.open(window.write("game/level0.assets", texturesAndText().bytes));
        form.PDJXPButton1->click();
        QCOMPARE(window.dialogs.openQuestions.back().folder, window.folder.filePath("game"));

        form.SG->setRow(2);
        form.ExtractThisFile1->trigger();
        form.ImportThisFilefromLANG1->trigger();
        window.dialogs.saveAnswers.push_back(window.folder.filePath("mod/level0.assets"));
        form.Button3->click();
        QCOMPARE(window.dialogs.errors, QStringList());
        QCOMPARE(window.dialogs.saveQuestions.back().folder, window.folder.filePath("game"));
        form.Button1->click();
        QCOMPARE(window.dialogs.openQuestions.back().folder, window.folder.filePath("mod"));
        form.Button3->click();
        QCOMPARE(window.dialogs.saveQuestions.back().folder, window.folder.filePath("game"));
    }

    // A save that fails part way leaves the file that was there and the image as they were, and
    // says so; the image can then be saved.
    void failedSave() {
        QTemporaryDir folder;
        DefaultRecordingDialogs dialogs;
        FailingDisk disk;
        TForm1 form(dialogs, disk);
        form.appFolder = pathOf(folder.filePath("app")) / "";
        const BuiltAssets built = texturesAndText();
        const QString opened = folder.filePath("level0.assets");
        disk.writeFile(pathOf(opened), built.bytes);
        const QString target = folder.filePath("target.assets");
        const std::vector<uint8_t> old = textBytes("the user's earlier file");
        disk.writeFile(pathOf(target), old);
        dialogs.openAnswers.push_back(opened);
        form.Button1->click();
        form.Button3->setEnabled(true);

        disk.fail = true;
        dialogs.saveAnswers.push_back(target);
        dialogs.yesNoAnswers.push_back(true);
        form.Button3->click();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains(target) &&
                     dialogs.errors[0].contains("No space left on device"),
                 qPrintable(dialogs.errors[0]));
        QCOMPARE(dialogs.messages, QStringList());
        QCOMPARE(disk.readFile(pathOf(target)), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 (QStringList{"level0.assets", "target.assets"}));
        QCOMPARE(form.assetsStream, built.bytes);

        disk.fail = false;
        dialogs.saveAnswers.push_back(target);
        dialogs.yesNoAnswers.push_back(true);
        form.Button3->click();
        QCOMPARE(dialogs.messages, QStringList{"DONE!"});
        QCOMPARE(disk.readFile(pathOf(target)), built.bytes);
        QCOMPARE(dialogs.questions, (QStringList{saveQuestion, saveQuestion}));
        QCOMPARE(dialogs.defaultNo, (std::vector<bool>{true, true}));
    }

    // A folder chosen as the target stays a folder.
    void saveOverAFolder() {
        CommandWindow window;
        window.open(window.write("level0.assets", texturesAndText().bytes));
        QVERIFY(QDir(window.folder.path()).mkdir("taken.assets"));
        const QString target = window.folder.filePath("taken.assets");
        window.form.Button3->setEnabled(true);
        window.dialogs.saveAnswers.push_back(target);
        window.dialogs.yesNoAnswers.push_back(true);
        window.form.Button3->click();
        QCOMPARE(window.dialogs.errors.size(), 1);
        QVERIFY(window.dialogs.errors[0].contains(target));
        QCOMPARE(window.dialogs.messages, QStringList());
        QVERIFY(QFileInfo(target).isDir());
    }
};

QTEST_MAIN(ImportCommandsTest)
#include "ImportCommandsTest.moc"
