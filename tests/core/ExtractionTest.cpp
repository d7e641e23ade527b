/*
 * Tests the extraction commands extractAll, extractRows, extractFromResS and extractCompanionRow
 * against assets files that AssetsBuilder builds in memory. The Extraction fixture points every
 * context at a fresh temporary folder under "level0" and records each log line in said_, and each
 * message there too with a "MESSAGE " prefix. That lets tests compare exactly what a command said
 * and wrote. The tests cover file naming, converter output, duplicate numbering, refusal of unsafe
 * paths, and stopping at bad cells or data windows. The derived fixtures add .resS and .resource
 * companion files in a second temporary folder so that windows outside the image can be read.
 */
#include "ExportTestSupport.h"

#include "assets/AssetsErrors.h"
#include "assets/AssetsTable.h"
#include "assets/Companions.h"
#include "assets/ContainerListing.h"
#include "assets/textures/TextureConverter.h"
#include "export/Extraction.h"
#include "export/FontConverter.h"
#include "export/LegacyTextureConverter.h"
#include "export/ListedExtraction.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using tarnwick::testing::readAll;
using tarnwick::testing::readText;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

namespace {

// Builds the row texts of every readable entry, numbered 1 to readableCount, as the listing would,
// so tests extract exactly what a user would see.
std::vector<RowTexts> rowsOf(const std::vector<uint8_t>& image, std::string_view baseName) {
    const TableLocation table = locateTable(image);
    std::vector<RowTexts> rows;
    for (int32_t i = 1; i <= table.readableCount; ++i)
        rows.push_back(
            rowTextsOf(buildObjectRow(image, decodeEntry(image, table, i), baseName).cells));
    return rows;
}

// Relative, slash-separated and sorted, so the expected lists do not depend on the platform or on
// directory iteration order.
std::vector<std::string> filesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs extraction commands against a temporary application folder and records what they say.
class Extraction : public ::testing::Test {
  protected:
    // Each call makes a new context over the same application folder, so a second extractAll sees
    // the first one's files; the default caption carries a 4.6.1f1 version.
    ExtractionContext context(const std::vector<uint8_t>& image, ExtractionOptions options = {},
                              std::string_view caption = "Version: 4.6.1f1") {
        return ExtractionContext{
            image, caption, options,
            ExtractionTarget{OutputFolder{app_.path(), "level0"}, disk_, sink()}};
    }
    // The first callback gets log lines and the second gets messages; both land in said_ in the
    // order they arrive.
    ExtractionSink sink() {
        return {[this](const std::string& line) { said_.push_back(line); },
                [this](const std::string& text) { said_.push_back("MESSAGE " + text); }};
    }
    std::vector<uint8_t> file(const std::string& relative) { return readAll(app_ / relative); }

    TempFolder app_;
    RealFileSystem disk_;
    std::vector<std::string> said_;
};

// The offset is printed as 8 uppercase hex digits of its 32-bit value: 4096 gives 00001000, and −1
// gives FFFFFFFF.
TEST(ExtractLogLine, HasTheExactLayout) {
    EXPECT_EQ(extractLogLine("28", 4096, "43800", "level1/Logo.tex"),
              "Extract:   TYPE=28 OFFSET=00001000 SIZE=43800 ->level1/Logo.tex");
    EXPECT_EQ(extractLogLine("49", 0, "0", "a/b.txt"),
              "Extract:   TYPE=49 OFFSET=00000000 SIZE=0 ->a/b.txt");
    EXPECT_EQ(extractLogLine("83 (AudioClip - OGGVORBIS)", -1, "5000", "l/T.ogg"),
              "Extract:   TYPE=83 (AudioClip - OGGVORBIS) OFFSET=FFFFFFFF SIZE=5000 ->l/T.ogg");
    EXPECT_EQ(extractLogLine("1", 0x7ABCDEF0, "1", "x/y"),
              "Extract:   TYPE=1 OFFSET=7ABCDEF0 SIZE=1 ->x/y");
}

// One object of each kind: text 49, texture 28, font 128, and a type 1 object whose name comes
// from the base name, the 17 passed to add and the type, giving level0_17.1.
TEST_F(Extraction, ExtractAllWritesEachObjectItsConversionsAndItsLogLine) {
    FontSpec font;
    font.fontData = {0, 1, 0, 0, 9, 9, 9, 9};
    const TextureSpec logo{
        .width = 2, .height = 2, .format = 4, .pixels = std::vector<uint8_t>(16, 7)};
    const BuiltAssets built = AssetsBuilder(15, "4.6.1f1")
                                  .add(49, textAsset("Intro", "GAME text"))
                                  .add(28, texture("Logo", logo))
                                  .add(128, fontObject("Arial", font))
                                  .add(1, std::vector<uint8_t>(12, 3), 17)
                                  .build();
    const std::vector<RowTexts> rows = rowsOf(built.bytes, "level0");
    extractAll(context(built.bytes), rows);

    // The texture adds a .dds, and the font adds a .ttf and a .debug, beside the raw file each one
    // writes.
    EXPECT_EQ(
        filesBelow(app_.path()),
        (std::vector<std::string>{"level0/Arial.font_raw", "level0/Arial.font_raw.debug",
                                  "level0/Arial.font_raw.ttf", "level0/Intro.lang",
                                  "level0/Logo.tex", "level0/Logo.tex.dds", "level0/level0_17.1"}));
    EXPECT_EQ(readText(app_ / "level0/Intro.lang"), "GAME text");
    EXPECT_EQ(file("level0/Logo.tex"), textureData(logo));
    EXPECT_EQ(file("level0/Logo.tex.dds"), convertTexture(textureData(logo), {4, 6}).bytes);
    EXPECT_EQ(file("level0/Arial.font_raw"), fontData(font));
    EXPECT_EQ(file("level0/Arial.font_raw.ttf"), font.fontData);
    EXPECT_EQ(readText(app_ / "level0/Arial.font_raw.debug"),
              FONTS_convert(fontData(font), "level0/Arial.font_raw").debugText);
    EXPECT_EQ(file("level0/level0_17.1"), std::vector<uint8_t>(12, 3));

    const auto hex = [](int32_t value) {
        char text[9];
        std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(value));
        return std::string(text);
    };
    // Each logged offset is the object's offset plus 16, 8 or 12 for the text, texture and font,
    // and the plain offset for the unnamed object; each size is the raw file's length, e.g. 9 for
    // "GAME text".
    const std::vector<std::string> expected = {
        "Extract:   TYPE=49 OFFSET=" + hex(built.objectOffsets[0] + 16) +
            " SIZE=9 ->level0/Intro.lang",
        "Extract:   TYPE=28 OFFSET=" + hex(built.objectOffsets[1] + 8) +
            " SIZE=" + std::to_string(textureData(logo).size()) + " ->level0/Logo.tex",
        "Extract:   TYPE=128 OFFSET=" + hex(built.objectOffsets[2] + 12) +
            " SIZE=" + std::to_string(fontData(font).size()) + " ->level0/Arial.font_raw",
        "Запись таблицы шрифта level0/Arial.font_raw не найдена!",
        "Запись таблицы кернинга level0/Arial.font_raw не найдена!",
        "Extract:   TYPE=1 OFFSET=" + hex(built.objectOffsets[3]) +
            " SIZE=12 ->level0/level0_17.1"};
    EXPECT_EQ(said_, expected);
}

// With both converters off only raw files are written; on the second run the raw names take _2
// because the first files exist.
TEST_F(Extraction, TheOptionsChooseTheConverters) {
    const TextureSpec logo{.format = 5, .pixels = std::vector<uint8_t>(64, 1)};
    const BuiltAssets built = AssetsBuilder(9, "3.5.0f5")
                                  .add(28, texture("Logo", logo))
                                  .add(128, fontObject("Arial", {}))
                                  .build();
    const std::vector<RowTexts> rows = rowsOf(built.bytes, "level0");
    extractAll(context(built.bytes, {.convertTexToDds = false, .fontFix = false}), rows);
    EXPECT_EQ(filesBelow(app_.path()),
              (std::vector<std::string>{"level0/Arial.font_raw", "level0/Logo.tex"}));

    // texToDdsTestVersion false selects TEXtoDDS, and the converted files are named after the
    // numbered raw file, giving Logo.tex_2.dds and Arial.font_raw_2.ttf.
    extractAll(context(built.bytes, {.texToDdsTestVersion = false}), rows);
    EXPECT_EQ(file("level0/Logo.tex_2.dds"), TEXtoDDS(textureData(logo)))
        << "converters follow the suffixed name";
    EXPECT_TRUE(std::filesystem::exists(app_ / "level0/Arial.font_raw_2.ttf"));
}

// A format 11 texture still leaves its raw .tex; the error comes as a message between the two log
// lines, and the next object is extracted.
TEST_F(Extraction, AnUnsupportedTextureIsReportedAndExtractionGoesOn) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(28, texture("Dxt3", {.format = 11, .pixels = {1, 2, 3, 4}}))
                                  .add(49, textAsset("After", "x"))
                                  .build();
    extractAll(context(built.bytes), rowsOf(built.bytes, "level0"));
    EXPECT_EQ(filesBelow(app_.path()),
              (std::vector<std::string>{"level0/After.txt", "level0/Dxt3.tex"}));
    ASSERT_EQ(said_.size(), 3u);
    EXPECT_EQ(said_[1], "MESSAGE Error! Unsupport type!");
}

// Two runs of two same-named objects give Logo.txt and then _2 to _4 in order, so _4 holds the
// second object of the second run.
TEST_F(Extraction, TheDuplicateRuleNumbersCopiesAndNeverOverwrites) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(49, textAsset("Logo", "first"))
                                  .add(49, textAsset("Logo", "second"))
                                  .build();
    const std::vector<RowTexts> rows = rowsOf(built.bytes, "level0");
    extractAll(context(built.bytes), rows);
    extractAll(context(built.bytes), rows);
    EXPECT_EQ(filesBelow(app_.path()),
              (std::vector<std::string>{"level0/Logo.txt", "level0/Logo.txt_2", "level0/Logo.txt_3",
                                        "level0/Logo.txt_4"}));
    EXPECT_EQ(readText(app_ / "level0/Logo.txt_4"), "second");
    EXPECT_TRUE(said_.back().ends_with(" SIZE=6 ->level0/Logo.txt_4")) << said_.back();

    // With _5 to _100 taken as well, no numbered name is left; extraction must throw a FileIoError
    // naming the base path and leave the existing Logo.txt untouched.
    for (int suffix = 5; suffix <= 100; ++suffix)
        writeAll(app_ / ("level0/Logo.txt_" + std::to_string(suffix)), {'u'});
    writeAll(app_ / "level0/Logo.txt", {'e', 'd', 'i', 't'});
    try {
        extractRows(context(built.bytes), std::span(rows).first(1));
        FAIL() << "all numbered copies taken, but no error";
    } catch (const FileIoError& error) {
        EXPECT_NE(std::string(error.what()).find((app_ / "level0/Logo.txt").string()),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(readText(app_ / "level0/Logo.txt"), "edit") << "the user's edited file stays";
}

// Names stored in the file and hand-made rows alike must fail with "Unsafe object path '<name>':
// ": paths that are absolute, outside level0, the folder itself, with a drive letter, a backslash,
// "..", or empty.
TEST_F(Extraction, UnsafePathsAreRefusedBeforeAnythingIsWritten) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(49, textAsset("../../escape", "x"))
                                  .add(49, textAsset("a/../../escape", "x"))
                                  .add(49, textAsset("C:\\escape", "x"))
                                  .add(49, textAsset("sub\\escape", "x"))
                                  .build();
    const std::vector<RowTexts> fromFile = rowsOf(built.bytes, "level0");
    std::vector<RowTexts> rows = fromFile;
    for (const char* crafted : {"/tmp/escape.txt", "level0", "level0/", "other/escape.txt",
                                "level0/C:/escape.txt", "level0/..", "", "level0/sub/../../escape"})
        rows.push_back({crafted, fromFile[0].offset, fromFile[0].size, fromFile[0].type});
    for (const RowTexts& row : rows) {
        try {
            extractRows(context(built.bytes), std::span(&row, 1));
            ADD_FAILURE() << "not refused: " << row.filename;
        } catch (const CellTextError& error) {
            EXPECT_EQ(
                std::string(error.what()).rfind("Unsafe object path '" + row.filename + "': ", 0),
                0u)
                << error.what();
        }
    }
    // Refusal comes before any write or log line, so the folder stays empty and nothing is said.
    EXPECT_TRUE(std::filesystem::is_empty(app_.path()));
    EXPECT_TRUE(said_.empty());
}

// Each slash in an object name becomes a subfolder below level0, even in shader names.
TEST_F(Extraction, ASlashInANameMakesSubfoldersInsideTheOutputFolder) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(48, shaderObject("Hidden/Internal-Colored", "Shader {}"))
                                  .add(49, textAsset("a/b/c", "deep"))
                                  .build();
    extractAll(context(built.bytes), rowsOf(built.bytes, "level0"));
    EXPECT_EQ(
        filesBelow(app_.path()),
        (std::vector<std::string>{"level0/Hidden/Internal-Colored.shader", "level0/a/b/c.txt"}));
    EXPECT_EQ(readText(app_ / "level0/Hidden/Internal-Colored.shader"), "Shader {}");
}

// extractAll throws when it reaches the third row, whose offset cell "resS: 1234" is no integer,
// so the rows before it are written and logged and the fourth is never reached.
TEST_F(Extraction, BadCellsAndDataWindowsStopTheCommandAtThatRow) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(49, textAsset("One", "1"))
                                  .add(49, textAsset("Two", "2"))
                                  .add(83, audioInResS("Theme", 14, 5000, 1234))
                                  .add(49, textAsset("Four", "4"))
                                  .build();
    const std::vector<RowTexts> rows = rowsOf(built.bytes, "level0");
    try {
        extractAll(context(built.bytes), rows);
        FAIL();
    } catch (const CellTextError& error) {
        EXPECT_STREQ(error.what(), "'resS: 1234' is not a valid integer value");
    }
    EXPECT_EQ(filesBelow(app_.path()),
              (std::vector<std::string>{"level0/One.txt", "level0/Two.txt"}));
    EXPECT_EQ(said_.size(), 2u);

    // The image ends 2 bytes after imageEnd, so 3 bytes starting there reach one byte past it.
    const std::string imageEnd = std::to_string(built.bytes.size() - 2);
    struct Case {
        RowTexts row;
        std::string problem;
    };
    // 2147483000 + 2147483000 exceeds the 32-bit range, so the end of the window must be checked
    // without overflowing; the last two cases show the type cell must start with a number, and the
    // empty row fails on its first integer.
    const std::vector<Case> cases = {
        {{"level0/neg.txt", "16", "-5", "49 (TextAsset)"},
         "Cannot extract 'level0/neg.txt': its size -5 is negative"},
        {{"level0/past.txt", imageEnd, "3", "49 (TextAsset)"},
         "Cannot extract 'level0/past.txt': its data (offset " + imageEnd +
             ", 3 bytes) lies outside"},
        {{"level0/before.txt", "-4", "3", "49 (TextAsset)"},
         "Cannot extract 'level0/before.txt': its data (offset -4, 3 bytes) lies outside"},
        {{"level0/huge.txt", "2147483000", "2147483000", "49 (TextAsset)"},
         "Cannot extract 'level0/huge.txt': its data"},
        {{"level0/size.txt", "16", "x", "49 (TextAsset)"}, "'x' is not a valid integer value"},
        {{"level0/type.txt", "16", "3", "(TextAsset)"},
         "'(TextAsset)' is not a valid integer value"},
        {{"", "", "", ""}, "'' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        try {
            extractRows(context(built.bytes), std::span(&c.row, 1));
            ADD_FAILURE() << c.row.filename;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.problem, 0), 0u) << error.what();
        }
    }
    // None of the failing rows may write a file.
    EXPECT_EQ(filesBelow(app_.path()),
              (std::vector<std::string>{"level0/One.txt", "level0/Two.txt"}));
}

// extractAll passes over a row with an empty filename, so only one log line appears, but
// extractRows refuses the same row as a bad cell.
TEST_F(Extraction, ExtractAllSkipsRowsWithoutAFilenameButASelectionDoesNot) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1").add(49, textAsset("One", "1")).build();
    std::vector<RowTexts> rows = rowsOf(built.bytes, "level0");
    rows.push_back({"", rows[0].offset, rows[0].size, rows[0].type});
    extractAll(context(built.bytes), rows);
    EXPECT_EQ(said_.size(), 1u);
    EXPECT_THROW(extractRows(context(built.bytes), std::span(rows).last(1)), CellTextError);
}

// The raw .tex is written and logged before the DDS conversion fails; the error names the object's
// path and stops the command, so Text is never extracted.
TEST_F(Extraction, ConverterErrorsNameTheObjectAndKeepTheRawFile) {
    std::vector<uint8_t> broken = textureData({.format = 4, .pixels = std::vector<uint8_t>(16, 1)});
    putI32LE(broken, 8, 1000); // declares more pixels than it holds
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(28, namedObject("Broken", broken))
                                  .add(49, textAsset("Text", "t"))
                                  .build();
    const std::vector<RowTexts> rows = rowsOf(built.bytes, "level0");
    try {
        extractAll(context(built.bytes), rows);
        FAIL();
    } catch (const DamagedFileError& error) {
        EXPECT_NE(
            std::string(error.what()).find("level0/Broken.tex: texture data holds 16 pixel bytes"),
            std::string::npos)
            << error.what();
    }
    EXPECT_EQ(file("level0/Broken.tex"), broken);
    EXPECT_EQ(said_.size(), 1u) << "the raw file's log line";

    const BuiltAssets text = AssetsBuilder(15, "5.0.2f1").add(49, textAsset("Text", "t")).build();
    // The "Version: " caption carries no version; text extraction ignores it, but the texture's
    // conversion fails on it with DamagedFileError.
    EXPECT_NO_THROW(extractAll(context(text.bytes, {}, "Version: "), rowsOf(text.bytes, "level0")))
        << "the version caption matters only for textures";
    EXPECT_THROW(extractAll(context(built.bytes, {}, "Version: "), std::span(rows).first(1)),
                 DamagedFileError);
}

// Reads audio from a .resS file kept beside level0.assets in a folder separate from the output
// folder.
class ResSExtraction : public Extraction {
  protected:
    void SetUp() override {
        // Byte i holds i·31 truncated to a byte, so a window read from the wrong offset would not
        // match.
        resS_.resize(8000);
        for (std::size_t i = 0; i < resS_.size(); ++i)
            resS_[i] = static_cast<uint8_t>(i * 31);
        built_ = AssetsBuilder(15, "5.0.2f1").add(83, audioInResS("Theme", 14, 5000, 1234)).build();
        writeAll(assets_ / "level0.assets", built_.bytes);
        writeAll(assets_ / "level0.assets.resS", resS_);
        row_ = rowsOf(built_.bytes, "level0").front();
    }
    // Returns the relative path the window was written to.
    std::string extract(const RowTexts& row) {
        return extractFromResS(ExtractionTarget{OutputFolder{app_.path(), "level0"}, disk_, sink()},
                               row, assets_ / "level0.assets");
    }

    TempFolder assets_;
    std::vector<uint8_t> resS_;
    BuiltAssets built_;
    RowTexts row_;
};

// Offset 1234 is logged as 000004D2; the repeat gets _2 with the same bytes and its own log line.
TEST_F(ResSExtraction, CopiesTheWindowOfTheResSFileAndNumbersARepeat) {
    EXPECT_EQ(extract(row_), "level0/Theme.ogg");
    EXPECT_EQ(file("level0/Theme.ogg"),
              std::vector<uint8_t>(resS_.begin() + 1234, resS_.begin() + 1234 + 5000));
    EXPECT_EQ(extract(row_), "level0/Theme.ogg_2");
    EXPECT_EQ(file("level0/Theme.ogg_2"), file("level0/Theme.ogg"));
    EXPECT_EQ(said_, (std::vector<std::string>{
                         "Extract:   TYPE=83 (AudioClip - OGGVORBIS) OFFSET=000004D2 SIZE=5000 "
                         "->level0/Theme.ogg",
                         "Extract:   TYPE=83 (AudioClip - OGGVORBIS) OFFSET=000004D2 SIZE=5000 "
                         "->level0/Theme.ogg_2"}));
}

// A size of 0 still writes a file, and that file is empty.
TEST_F(ResSExtraction, AnEmptyWindowGivesAnEmptyFile) {
    RowTexts row = row_;
    row.size = "0";
    EXPECT_EQ(extract(row), "level0/Theme.ogg");
    EXPECT_TRUE(file("level0/Theme.ogg").empty());
}

// 1234 + 6767 = 8001 reaches one byte past the 8000-byte .resS; none of the four failures writes a
// file or a log line.
TEST_F(ResSExtraction, FailuresWriteNothing) {
    RowTexts past = row_;
    past.size = "6767";
    EXPECT_THROW(extract(past), DamagedFileError);
    RowTexts negative = row_;
    negative.size = "-1";
    EXPECT_THROW(extract(negative), DamagedFileError);
    RowTexts unsafe = row_;
    unsafe.filename = "level0/../../Theme.ogg";
    EXPECT_THROW(extract(unsafe), CellTextError);
    std::filesystem::remove(assets_ / "level0.assets.resS");
    EXPECT_THROW(extract(row_), FileIoError);
    EXPECT_TRUE(std::filesystem::is_empty(app_.path()));
    EXPECT_TRUE(said_.empty());
}

// A Unity 5.0 file read through its object table: its clip's sound bank lies in the .resource
// beside it, at the range the clip stores; a Unity 4 reference into the .resS stays what it was.
class Unity5ClipExtraction : public Extraction {
  protected:
    // Resource bytes are i·7 truncated to a byte and the .resS is all 0x5A, so each copied window
    // shows which file it came from.
    void SetUp() override {
        resource_.resize(4000);
        for (std::size_t i = 0; i < resource_.size(); ++i)
            resource_[i] = static_cast<uint8_t>(i * 7);
        resS_.assign(600, 0x5A);
        built_ = AssetsBuilder(15, "5.0.2f1")
                     .add(83, audioUnity5("Theme", "level0.resource", 100, 3000))
                     .add(83, audioInResS("Old", 14, 500, 50))
                     .add(49, textAsset("Lines", "text"))
                     .build();
        writeAll(assets_ / "level0.assets", built_.bytes);
        writeAll(assets_ / "level0.resource", resource_);
        writeAll(assets_ / "level0.assets.resS", resS_);
        rows_ = rowsOf(built_.bytes, "level0");
    }
    // The context holds a pointer to companions_, which lives as long as the fixture.
    ExtractionContext withCompanions() {
        ExtractionContext extraction = context(built_.bytes);
        extraction.companions = &companions_;
        return extraction;
    }
    std::vector<uint8_t> resourceWindow() const {
        return {resource_.begin() + 100, resource_.begin() + 3100};
    }

    TempFolder assets_;
    std::vector<uint8_t> resource_;
    std::vector<uint8_t> resS_;
    BuiltAssets built_;
    std::vector<RowTexts> rows_;
    // Declared after assets_, so that folder exists by the time this member is built from its
    // path.
    DiskCompanions companions_{disk_, assets_ / "level0.assets"};
};

// A Unity 5 clip's row names its range as "resource: 100" with a VORBIS type, while a Unity 4 resS
// reference keeps "resS: 50" and OGGVORBIS; 100 is logged as 00000064.
TEST_F(Unity5ClipExtraction, RowNamesTheResourceRangeAndExtractAllWritesTheSoundBank) {
    ASSERT_EQ(rows_.size(), 3u);
    EXPECT_EQ(rows_[0].filename, "level0/Theme.fsb");
    EXPECT_EQ(rows_[0].offset, "resource: 100");
    EXPECT_EQ(rows_[0].size, "3000");
    EXPECT_EQ(rows_[0].type, "83 (AudioClip - VORBIS)");
    EXPECT_EQ(rows_[1].offset, "resS: 50");
    EXPECT_EQ(rows_[1].type, "83 (AudioClip - OGGVORBIS)");

    extractAll(withCompanions(), std::span(rows_).first(1));
    EXPECT_EQ(file("level0/Theme.fsb"), resourceWindow());
    EXPECT_EQ(said_, std::vector<std::string>{"Extract:   TYPE=83 (AudioClip - VORBIS) "
                                              "OFFSET=00000064 SIZE=3000 ->level0/Theme.fsb"});
}

// extractCompanionRow takes the file from the row's offset prefix: Theme comes from the .resource,
// and Old from bytes 50 to 549 of the 600-byte .resS.
TEST_F(Unity5ClipExtraction, ExtractFromCompanionReadsTheFileEachRowNames) {
    std::vector<uint8_t> image = built_.bytes;
    const ListedImage listing = openListing(image);
    EXPECT_EQ(extractCompanionRow(withCompanions(), listing, rows_[0], companions_,
                                  assets_ / "level0.assets"),
              "level0/Theme.fsb");
    EXPECT_EQ(file("level0/Theme.fsb"), resourceWindow());
    EXPECT_EQ(extractCompanionRow(withCompanions(), listing, rows_[1], companions_,
                                  assets_ / "level0.assets"),
              "level0/Old.ogg");
    EXPECT_EQ(file("level0/Old.ogg"), std::vector<uint8_t>(500, 0x5A));
}

// The error must name the missing .resource, and nothing is written before the read fails.
TEST_F(Unity5ClipExtraction, AMissingResourceIsNamedAndWritesNothing) {
    std::filesystem::remove(assets_ / "level0.resource");
    try {
        extractAll(withCompanions(), std::span(rows_).first(1));
        FAIL();
    } catch (const FileIoError& error) {
        EXPECT_NE(std::string(error.what()).find("level0.resource"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(std::filesystem::is_empty(app_.path()));
}

// The clip's layout follows the engine version: the same bytes in a Unity 4 file are no reference
// into a companion; a Unity 5 clip cut short, or whose range the 32-bit cells cannot show, is
// reported as damage.
TEST(Unity5Clip, LayoutFollowsTheEngineVersionAndACutClipIsDamage) {
    // In a 4.7.2f1 file the same clip bytes are read with the older layout, so its row has no
    // "resource" offset.
    const std::vector<uint8_t> clip = audioUnity5("Theme", "level0.resource", 100, 3000);
    const BuiltAssets unity4 = AssetsBuilder(15, "4.7.2f1").add(83, clip).build();
    EXPECT_EQ(rowsOf(unity4.bytes, "level0").front().offset.find("resource"), std::string::npos);

    // Cutting the last 12 bytes leaves the Unity 5 layout unreadable; an offset or size of
    // 0x80000000 cannot be shown in a signed 32-bit cell.
    const std::vector<uint8_t> cut(clip.begin(), clip.end() - 12);
    const BuiltAssets damaged = AssetsBuilder(15, "5.0.2f1")
                                    .add(83, cut)
                                    .add(83, audioUnity5("Far", "level0.resource", 0x80000000u, 10))
                                    .add(83, audioUnity5("Huge", "level0.resource", 0, 0x80000000u))
                                    .build();
    const TableLocation table = locateTable(damaged.bytes);
    // Entries are numbered from 1 in the order they were added; a problem is reported in the row's
    // problem text, not thrown.
    const auto problemOf = [&](int32_t entry) {
        return buildObjectRow(damaged.bytes, decodeEntry(damaged.bytes, table, entry), "l").problem;
    };
    EXPECT_NE(problemOf(1).find("the AudioClip of Unity 5 cannot be read"), std::string::npos)
        << problemOf(1);
    EXPECT_NE(problemOf(2).find("beyond the 2 GB"), std::string::npos) << problemOf(2);
    EXPECT_NE(problemOf(3).find("beyond the 2 GB"), std::string::npos) << problemOf(3);
}

} // namespace
