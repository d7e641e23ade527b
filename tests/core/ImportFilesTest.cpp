// Rows that share a FILENAME: extraction records the numbered file it wrote for each row, and both
// imports read that file; a shared FILENAME whose row was not extracted is refused.
#include "import/ImportFiles.h"
#include "assets/ExtractedFiles.h"
#include "export/Extraction.h"
#include "fixtures/AssetsBuilder.h"
#include "import/DdsRows.h"
#include "import/RawImport.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// ExtractedFiles keys a path on the pair of entry number and FILENAME; find gives nullopt for a
// pair never remembered, as entry 2 shows while entries 1 and 7 are known.
TEST(ExtractedFiles, KeepsTheLastPathWrittenForEachEntry) {
    ExtractedFiles extracted;
    EXPECT_EQ(extracted.find("1", "level0/a.tex"), std::nullopt);
    extracted.remember("1", "level0/a.tex", "level0/a.tex");
    extracted.remember("7", "level0/a.tex", "level0/a.tex_2");
    EXPECT_EQ(extracted.find("1", "level0/a.tex"), "level0/a.tex");
    EXPECT_EQ(extracted.find("7", "level0/a.tex"), "level0/a.tex_2");
    EXPECT_EQ(extracted.find("2", "level0/a.tex"), std::nullopt);

    // Remembering the same pair again replaces its path, so find returns the newest one, even when
    // that is the plain name again, as for entry 7.
    extracted.remember("1", "level0/a.tex", "level0/a.tex_3");
    extracted.remember("7", "level0/a.tex", "level0/a.tex");
    EXPECT_EQ(extracted.find("1", "level0/a.tex"), "level0/a.tex_3");
    EXPECT_EQ(extracted.find("7", "level0/a.tex"), "level0/a.tex");

    // A name given with nameFile is what find returns for entry 2, even though find is asked with
    // the FILENAME "level0/a.tex".
    extracted.nameFile("2", "level0/mine.tex");
    EXPECT_EQ(extracted.find("2", "level0/a.tex"), "level0/mine.tex");
    // After paths are remembered under the numbers "" and "x", a lookup with the empty number
    // still yields nullopt.
    extracted.remember("", "level0/a.tex", "level0/a.tex_9");
    extracted.remember("x", "level0/a.tex", "level0/a.tex_9");
    EXPECT_EQ(extracted.find("", "level0/a.tex"), std::nullopt);

    // clear drops every record, including the one set through nameFile, which the loop over 1, 2
    // and 7 checks.
    extracted.clear();
    for (const char* number : {"1", "2", "7"})
        EXPECT_EQ(extracted.find(number, "level0/a.tex"), std::nullopt) << number;
}

// A 4x4 texture whose 16 pixel bytes all equal fill, so pixelsOf can tell which file a row was
// imported from by that one byte.
TextureSpec dxt5(uint8_t fill) {
    return {.width = 4, .height = 4, .format = 12, .pixels = std::vector<uint8_t>(16, fill)};
}

// Disk paths are "/app/" plus a FILENAME, and FILENAMEs start with "level0/".
const OutputFolder folder{"/app", "level0"};
constexpr std::string_view caption = "Version: 4.6.1f1";

// Entries 1 and 2 are textures named "logs", 3 and 4 texts named "notes", 5 a text of its own.
class SharedFilenames : public ::testing::Test {
  protected:
    // Five entries, numbered 1 to 5, are held in rows_[0] to rows_[4]; the asserts pin the shared
    // FILENAMEs of entries 2 and 4 that every test relies on.
    void SetUp() override {
        image_ = AssetsBuilder(9, "4.6.1f1")
                     .add(28, texture("logs", dxt5(0x11)))
                     .add(28, texture("logs", dxt5(0x22)))
                     .add(49, textAsset("notes", "first text"))
                     .add(49, textAsset("notes", "other text"))
                     .add(49, textAsset("Intro", "GAME text"))
                     .build()
                     .bytes;
        rows_ = listRows(image_);
        // Built after listRows so that ImportFiles sees the rows of this image.
        list_ = RowCellsList(rows_);
        ASSERT_EQ(rows_[1].cell(colFilename), "level0/logs.tex");
        ASSERT_EQ(rows_[3].cell(colFilename), "level0/notes.txt");
    }

    // Every row passed is extracted to disk_, and its written path is recorded in extracted_; both
    // log callbacks drop their messages.
    void extract(std::span<const RowCells> rows) {
        std::vector<RowTexts> texts;
        for (const RowCells& row : rows)
            texts.push_back(rowTextsOf(row));
        const ExtractionContext context{
            image_,
            caption,
            {},
            {folder, disk_, {[](const std::string&) {}, [](const std::string&) {}}, &extracted_}};
        extractRows(context, texts);
    }
    // The last argument is the phrase a refusal ends with, which the refusal test expects as "To
    // import it, extract it first.".
    ImportFiles files() const { return {extracted_, list_, "extract it first"}; }
    // Imports only the given row, passed as a one-element span, so the report holds exactly one
    // row.
    DdsRowReport importDds(std::size_t row) {
        const DdsCommandReport report = importFromDdsRows(image_, {&rows_[row], 1}, folder, caption,
                                                          {}, disk_, Argb4444Order::Argb, files());
        EXPECT_EQ(report.rows.size(), 1u);
        return report.rows.at(0);
    }
    RawImportOutcome importRaw(std::size_t row) {
        return importFromOriginalFormat(image_, rows_[row], folder, {}, disk_, files());
    }
    // These fixtures keep a texture's 16 pixel bytes 56 bytes after the row's OFFSET.
    std::vector<uint8_t> pixelsOf(std::size_t row) const {
        const auto offset = std::stoul(std::string(rows_[row].cell(colOffset))) + 56;
        return {image_.begin() + static_cast<std::ptrdiff_t>(offset),
                image_.begin() + static_cast<std::ptrdiff_t>(offset + 16)};
    }
    // SIZE bytes starting at OFFSET are the text data of a text row.
    std::string textOf(std::size_t row) const {
        const auto offset = std::stoul(std::string(rows_[row].cell(colOffset)));
        const auto size = std::stoul(std::string(rows_[row].cell(colSize)));
        return {image_.begin() + static_cast<std::ptrdiff_t>(offset),
                image_.begin() + static_cast<std::ptrdiff_t>(offset + size)};
    }
    // Keeps the 128-byte DDS header of the extracted file and sets every pixel byte after it to
    // fill.
    void putDds(const std::string& texPath, uint8_t fill) {
        std::vector<uint8_t> dds = disk_.readFile("/app/" + texPath + ".dds");
        std::fill(dds.begin() + 128, dds.end(), fill);
        disk_.put("/app/" + texPath + ".dds", dds);
    }

    std::vector<uint8_t> image_;
    std::vector<RowCells> rows_;
    MemoryFileSystem disk_;
    ExtractedFiles extracted_;
    // Empty until SetUp replaces it.
    RowCellsList list_{{}};
};

// The first run writes logs.tex for entry 1 and logs.tex_2 for entry 2; the second run finds those
// names taken and writes _3 and _4, and the record follows each row to its newest file, even entry
// 5's unshared Intro.lang becoming Intro.lang_2.
TEST_F(SharedFilenames, ExtractionRecordsTheNumberedFileOfEachRow) {
    extract(rows_);
    EXPECT_EQ(extracted_.find("1", "level0/logs.tex"), "level0/logs.tex");
    EXPECT_EQ(extracted_.find("2", "level0/logs.tex"), "level0/logs.tex_2");
    EXPECT_EQ(extracted_.find("4", "level0/notes.txt"), "level0/notes.txt_2");
    extract(rows_);
    EXPECT_EQ(extracted_.find("1", "level0/logs.tex"), "level0/logs.tex_3");
    EXPECT_EQ(extracted_.find("2", "level0/logs.tex"), "level0/logs.tex_4");
    EXPECT_EQ(extracted_.find("5", "level0/Intro.lang"), "level0/Intro.lang_2");
}

// Only logs.tex_2.dds is changed, so entry 2 gets 0x33 while entry 1 keeps 0x11; then entry 1
// reads logs.tex.dds and entry 2 stays at 0x33.
TEST_F(SharedFilenames, TheDdsImportReadsTheFileWrittenForItsRow) {
    extract(rows_);
    putDds("level0/logs.tex_2", 0x33);
    const DdsRowReport second = importDds(1);
    EXPECT_FALSE(second.failed) << second.detail;
    EXPECT_EQ(second.message, "");
    EXPECT_EQ(pixelsOf(1), std::vector<uint8_t>(16, 0x33));
    EXPECT_EQ(pixelsOf(0), std::vector<uint8_t>(16, 0x11));

    putDds("level0/logs.tex", 0x44);
    EXPECT_FALSE(importDds(0).failed);
    EXPECT_EQ(pixelsOf(0), std::vector<uint8_t>(16, 0x44));
    EXPECT_EQ(pixelsOf(1), std::vector<uint8_t>(16, 0x33));
}

// Entry 4 reads notes.txt_2, and entry 3's text, which shares the FILENAME, is left as "first
// text".
TEST_F(SharedFilenames, TheOriginalFormatImportReadsTheFileWrittenForItsRow) {
    extract(rows_);
    disk_.put("/app/level0/notes.txt_2", bytesOf("OTHER TEXT"));
    const RawImportOutcome outcome = importRaw(3);
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    EXPECT_EQ(textOf(3), "OTHER TEXT");
    EXPECT_EQ(textOf(2), "first text");
}

// Only the rows extracted are known: entry 2 reads its numbered file, entry 1 (never extracted,
// its FILENAME shared) is refused although a file of that name exists.
TEST_F(SharedFilenames, ARowWhoseFileIsNotKnownIsRefusedNamingTheRowsThatShareIt) {
    // Files with the shared names exist before anything is extracted, so the refusal cannot come
    // from a missing file.
    disk_.put("/app/level0/logs.tex", textureData(dxt5(0x55)));
    disk_.put("/app/level0/logs.tex.dds", std::vector<uint8_t>(128 + 16, 0x55));
    disk_.put("/app/level0/notes.txt", bytesOf("NOTES TEXT"));
    extract({&rows_[1], 1});
    const std::vector<uint8_t> before = image_;

    // The refusal names both entries of the FILENAME and that entry 1's file is unknown, and it
    // ends with the phrase given to ImportFiles.
    const DdsRowReport dds = importDds(0);
    EXPECT_TRUE(dds.failed);
    EXPECT_EQ(dds.message, "ERROR!");
    EXPECT_TRUE(dds.detail.starts_with(
        "level0/logs.tex: The entries 1 and 2 share the FILENAME \"level0/logs.tex\""))
        << dds.detail;
    EXPECT_NE(dds.detail.find("which of them is the file of entry 1 is not known"),
              std::string::npos)
        << dds.detail;
    EXPECT_TRUE(dds.detail.ends_with("To import it, extract it first.")) << dds.detail;

    // Neither entry 3 nor entry 4 was extracted, so the raw import of entry 3 is refused too, and
    // the image must match the copy taken before both refusals.
    const RawImportOutcome raw = importRaw(2);
    EXPECT_FALSE(raw.succeeded);
    EXPECT_TRUE(raw.logLine.starts_with("CellTextError поднята ошибка, с сообщением : The "
                                        "entries 3 and 4 share the FILENAME \"level0/notes.txt\""))
        << raw.logLine;
    EXPECT_EQ(image_, before);

    EXPECT_FALSE(importDds(1).failed) << "entry 2 was extracted: its own file is known";
}

// Entry 5 alone has this FILENAME, so import reads level0/Intro.lang straight away, with no
// extraction record.
TEST_F(SharedFilenames, ARowWithAFilenameOfItsOwnReadsItWithoutExtraction) {
    disk_.put("/app/level0/Intro.lang", bytesOf("GAME TEXT"));
    const RawImportOutcome outcome = importRaw(4);
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    EXPECT_EQ(textOf(4), "GAME TEXT");
}

} // namespace
