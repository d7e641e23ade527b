/*
 * Tests that importing a file in its original format over one listed row of an assets image edits
 * the image vector in place. Each test builds an image with AssetsBuilder, lists its rows, puts
 * the replacement file on a MemoryFileSystem at "/app/" plus the row's FILENAME, and calls
 * importFromOriginalFormat. A file of the listed size is written over the old data. Any other size
 * appends a rebuilt object and rewrites the entry's offset and size fields and the header's file
 * size. Failures must leave the image byte-identical and produce one log line, and the returned
 * refreshed row must replace the old one before a second import.
 */
#include "assets/ByteReader.h"
#include "assets/ObjectRow.h"
#include "fixtures/AssetsBuilder.h"
#include "import/RawImport.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Copies the first 7 cells of a row, putting text in place of the one at column.
RowCells withCell(const RowCells& row, int column, std::string_view text) {
    RowCells changed;
    for (int c = 0; c < 7; ++c)
        changed.append(c == column ? text : row.cell(c));
    return changed;
}

// Positions where the old bytes changed.
std::vector<std::size_t> changedBytes(std::span<const uint8_t> before,
                                      std::span<const uint8_t> after) {
    std::vector<std::size_t> changed;
    // Only positions both spans have are compared, so bytes appended after the old end never
    // count; tests use this to check the old bytes alone.
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
            changed.push_back(i);
    return changed;
}

// Header fields such as the file size at 4 and the data offset at 12 are read as big-endian u32.
uint32_t bigEndianAt(std::span<const uint8_t> image, std::size_t position) {
    return ByteReader(image, position).readU32BE();
}

const OutputFolder folder{"/app", "level0"};

// An assets file of the given version with a text asset, a texture and a class without a name.
class RawImport : public ::testing::Test {
  protected:
    // The text asset gets path id 0x123456789A, whose two halves the entry tests check; trailing
    // switches the builder to the layout the table_at_the_end case refuses.
    void open(int32_t version, bool trailing = false) {
        AssetsBuilder builder(version, "5.0.2f1");
        if (trailing)
            builder.trailing();
        builder.add(49, textAsset("Intro", "GAME start"), int64_t{0x123456789A})
            .add(28, texture("Logo", TextureSpec{}))
            .add(114, Bytes().i32(1).i32(2).take());
        built_ = builder.build();
        image_ = built_.bytes;
        rows_ = listRows(image_);
    }
    // Writes the file at the row's FILENAME and imports with no ImportFiles, so the file is found
    // by FILENAME alone.
    RawImportOutcome import(int row, std::string_view file, RawImportOptions options = {}) {
        disk_.put("/app/" + std::string(rows_[row].cell(colFilename)), bytesOf(file));
        return importFromOriginalFormat(image_, rows_[row], folder, options, disk_);
    }

    BuiltAssets built_;
    std::vector<uint8_t> image_;
    std::vector<RowCells> rows_;
    MemoryFileSystem disk_;
};

// "GAME ended" is 10 bytes, as "GAME start" was, so the import overwrites at OFFSET: the image
// keeps its size, only bytes in [offset, offset + 10) may differ, fileSizeText stays empty and the
// refreshed row keeps its OFFSET.
TEST_F(RawImport, FileOfTheListedSizeOverwritesTheDataInPlace) {
    open(9);
    const std::vector<uint8_t> before = image_;
    const RawImportOutcome outcome = import(0, "GAME ended");
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    EXPECT_EQ(outcome.message, "DONE!");
    EXPECT_EQ(outcome.fileSizeText, "");
    ASSERT_EQ(image_.size(), before.size());
    const auto offset = static_cast<std::size_t>(std::stoi(std::string(rows_[0].cell(colOffset))));
    for (std::size_t i : changedBytes(before, image_))
        EXPECT_TRUE(i >= offset && i < offset + 10) << i;
    EXPECT_EQ(std::string(image_.begin() + offset, image_.begin() + offset + 10), "GAME ended");
    ASSERT_TRUE(outcome.refreshedRow);
    EXPECT_EQ(outcome.refreshedRow->cell(colOffset), rows_[0].cell(colOffset));
}

// The version-9 example: a name of 5 bytes, "Fix Import" checked, an image whose length is
// a multiple of 16, a file one byte longer than listed.
TEST_F(RawImport, LayoutBAppendsNameAlignmentLengthDataAndTrailingZeros) {
    open(9);
    // Padding the image to a multiple of 16 makes the rebuilt object start exactly at the old end,
    // so start equals the size before import.
    image_.resize((image_.size() + 15) / 16 * 16, 0); // the object starts on a multiple of 16
    const std::size_t start = image_.size();
    const RawImportOutcome outcome = import(0, "GAME start!");
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    EXPECT_EQ(outcome.message, "DONE!");
    const std::vector<uint8_t> object(image_.begin() + static_cast<std::ptrdiff_t>(start),
                                      image_.end());
    // Traced: 4 for the name length, 5 for "Intro", 3 zeros to reach 12, 4 for the length 11, 11
    // data bytes, then 5 zeros, 32 bytes in all.
    EXPECT_EQ(object,
              Bytes().i32(5).raw("Intro").zeros(3).i32(11).raw("GAME start!").zeros(5).take());
    EXPECT_EQ(image_.size() % 16, 0u);
    // The header's big-endian field at 4 holds the whole new image size.
    EXPECT_EQ(bigEndianAt(image_, 4), image_.size());
    EXPECT_EQ(outcome.fileSizeText, "File Size: " + std::to_string(image_.size()));
    const std::size_t entry = built_.tablePosition(0);
    const int32_t dataOffset = static_cast<int32_t>(bigEndianAt(image_, 12));
    // The entry's offset field at +4 is relative to the header's data offset, and its size field
    // at +8 counts all 32 bytes of the object.
    EXPECT_EQ(getI32LE(image_, entry + 4), static_cast<int32_t>(start) - dataOffset);
    EXPECT_EQ(getI32LE(image_, entry + 8), static_cast<int32_t>(object.size()));
}

TEST_F(RawImport, LayoutAIsUsedForVersionFifteen) {
    open(15);
    const std::size_t before = image_.size();
    const RawImportOutcome outcome = import(0, "GAME started");
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    EXPECT_EQ(outcome.message, "DONE (5)!");
    // The appended object starts at the old size rounded up to 16.
    const std::size_t start = (before + 15) / 16 * 16;
    const std::vector<uint8_t> object(image_.begin() + static_cast<std::ptrdiff_t>(start),
                                      image_.end());
    EXPECT_EQ(object,
              Bytes().i32(5).raw("Intro").zeros(3).i32(12).raw("GAME started").zeros(4).take());
    // For version 15 the size field sits at +12 and counts 28 bytes, name length, name with
    // padding, data length and data, leaving out the 4 trailing zeros that the version-9 size
    // field counted.
    EXPECT_EQ(getI32LE(image_, built_.tablePosition(0) + 12), 4 + 8 + 4 + 12);
}

// Only the entry's offset and size fields and the header's file size change in the old bytes.
struct EntryFieldCase {
    int32_t version;
    std::size_t offsetField; // after the entry's start
};

// Runs the RawImport fixture once per version listed below.
class EntryRewrite : public RawImport, public ::testing::WithParamInterface<EntryFieldCase> {};

TEST_P(EntryRewrite, RewritesOffsetAndSizeAtTheVersionsPositions) {
    const EntryFieldCase& c = GetParam();
    open(c.version);
    const std::vector<uint8_t> before = image_;
    // A longer text forces a rebuild, so only the header size (bytes 4 to 7) and the 8 bytes of
    // offset and size from the offset field may change.
    const RawImportOutcome outcome = import(0, "a longer text than before");
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    const std::size_t field = built_.tablePosition(0) + c.offsetField;
    for (std::size_t i : changedBytes(before, image_))
        EXPECT_TRUE((i >= 4 && i < 8) || (i >= field && i < field + 8)) << i;
    EXPECT_NE(getI32LE(image_, field), getI32LE(before, field));
    // 0x123456789A splits into a low half 0x3456789A at the entry start and, from version 14 on, a
    // high half 0x12 in the next 4 bytes.
    EXPECT_EQ(getI32LE(image_, built_.tablePosition(0)), 0x3456789A); // path id kept
    if (c.version >= 14) {
        EXPECT_EQ(getI32LE(image_, built_.tablePosition(0) + 4), 0x12);
    }
}

// Versions 9 and 13 keep the offset 4 bytes after the entry's start, 14 and 15 keep it 8 bytes
// after, past the 8-byte path id.
INSTANTIATE_TEST_SUITE_P(Versions, EntryRewrite,
                         ::testing::Values(EntryFieldCase{9, 4}, EntryFieldCase{13, 4},
                                           EntryFieldCase{14, 8}, EntryFieldCase{15, 8}));

TEST_F(RawImport, ObjectNamedLikeTheBaseNameKeepsItsName) {
    open(15);
    // Replaces the image that open just built with one holding a single text whose name starts
    // with the folder's name "level0".
    AssetsBuilder builder(15, "5.0.2f1");
    built_ = builder.add(49, textAsset("level0_text", "abc")).build();
    image_ = built_.bytes;
    rows_ = listRows(image_);
    ASSERT_EQ(rows_[0].cell(colFilename), "level0/level0_text.txt");
    const RawImportOutcome outcome = import(0, "abcdef");
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    ASSERT_TRUE(outcome.refreshedRow);
    EXPECT_EQ(outcome.refreshedRow->cell(colFilename), "level0/level0_text.txt");
    EXPECT_EQ(outcome.refreshedRow->cell(colSize), "6");
}

// The 13-byte text cannot fit, so the object moves and the refreshed row carries its new OFFSET
// and SIZE 13.
TEST_F(RawImport, RefreshedRowLeadsTheNextImportToTheNewObject) {
    open(14);
    RawImportOutcome outcome = import(0, "a longer text");
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    ASSERT_TRUE(outcome.refreshedRow);
    EXPECT_NE(outcome.refreshedRow->cell(colOffset), rows_[0].cell(colOffset));
    EXPECT_EQ(outcome.refreshedRow->cell(colSize), "13");
    // With the refreshed row in place, a second 13-byte file matches the new object's size and is
    // written over it without growing the image.
    rows_[0] = *outcome.refreshedRow;
    const std::size_t length = image_.size();
    outcome = import(0, "A LONGER TEXT");
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    EXPECT_EQ(image_.size(), length) << "same size as the new object: written in place";
    const auto offset = static_cast<std::size_t>(std::stoi(std::string(rows_[0].cell(colOffset))));
    EXPECT_EQ(std::string(image_.begin() + offset, image_.begin() + offset + 13), "A LONGER TEXT");
}

// Every failure is one log line, and the image stays exactly as it was.
struct FailureCase {
    // Used as the test's name.
    const char* what;
    int column; // cell to change, or -1
    const char* cellText;
    // When set, a 22-byte file is written, so the 10-byte text needs a rebuild.
    bool writeFile;
    bool trailing;
    const char* logStart; // the line's beginning
    const char* logPart;  // something the message says
};

class RawImportFailure : public RawImport, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RawImportFailure, LogsOneLineAndLeavesTheImageUnchanged) {
    const FailureCase& c = GetParam();
    open(9, c.trailing);
    // Only the copy gets the changed cell; rows_ is left as listed.
    const RowCells row = c.column < 0 ? rows_[0] : withCell(rows_[0], c.column, c.cellText);
    if (c.writeFile)
        disk_.put("/app/level0/Intro.lang", bytesOf("a text of another size"));
    const std::vector<uint8_t> before = image_;
    // No ImportFiles is passed, so the file is looked up by the row's FILENAME.
    const RawImportOutcome outcome = importFromOriginalFormat(image_, row, folder, {}, disk_);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.message, "");
    EXPECT_FALSE(outcome.refreshedRow);
    EXPECT_TRUE(outcome.logLine.starts_with(c.logStart)) << outcome.logLine;
    EXPECT_NE(outcome.logLine.find(c.logPart), std::string::npos) << outcome.logLine;
    EXPECT_EQ(image_, before);
}

// Each case breaks one cell or the setup: no file written, a SIZE with a letter O, an OFFSET that
// is no number or no longer matches, an INFO that is no entry, a FILENAME leaving or outside
// level0, and a trailing layout given a file of another size.
INSTANTIATE_TEST_SUITE_P(
    Failures, RawImportFailure,
    ::testing::Values(FailureCase{"missing_file", -1, "", false, false,
                                  "FileIoError поднята ошибка, с сообщением : Cannot open file",
                                  "/app/level0/Intro.lang"},
                      FailureCase{"size_not_a_number", colSize, "1O", true, false,
                                  "CellTextError поднята ошибка, с сообщением : ",
                                  "'1O' is not a valid integer value"},
                      FailureCase{"resS_offset", colOffset, "resS: 12", true, false,
                                  "CellTextError", "'resS: 12' is not a valid integer value"},
                      FailureCase{"info_not_an_entry", colInfo, "45", true, false, "CellTextError",
                                  "INFO 45 is not the position of an entry"},
                      FailureCase{"stale_row", colOffset, "4100", true, false, "CellTextError",
                                  "the list is out of date"},
                      FailureCase{"path_escape", colFilename, "level0/../../etc/passwd", true,
                                  false, "CellTextError", "'..' would leave the output folder"},
                      FailureCase{"other_folder", colFilename, "level1/Intro.lang", true, false,
                                  "CellTextError", "level0/"},
                      FailureCase{"table_at_the_end", -1, "", true, true, "UnsupportedFormatError",
                                  "only a file of the object's size"}),
    [](const auto& info) { return std::string(info.param.what); });

// In the trailing layout a 10-byte file, the listed size, is still written in place.
TEST_F(RawImport, TrailingLayoutStillAcceptsAFileOfTheListedSize) {
    open(8, true);
    const RawImportOutcome outcome = import(0, "GAME again");
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    EXPECT_EQ(outcome.message, "DONE!");
}

} // namespace

namespace {

// The text is 12 bytes; a 2-byte file is refused and leaves the image alone, while a 13-byte one
// is rebuilt at the image size rounded up to 4.
TEST(RawImportShortLength, ATextWhoseLengthFieldCountsFourLessNeedsFourBytes) {
    std::vector<uint8_t> image =
        AssetsBuilder(9, "3.5.0f5").add(49, textAsset("Sys", "\"SYSTEM\" = 1")).build().bytes;
    const RowCells row = listRows(image)[0];
    ASSERT_EQ(row.cell(colMagic), "53595322");
    MemoryFileSystem disk;
    disk.put("/app/level0/Sys.txt", bytesOf("\"S"));
    const std::vector<uint8_t> before = image;
    const RawImportOutcome outcome = importFromOriginalFormat(image, row, folder, {}, disk);
    EXPECT_TRUE(outcome.logLine.starts_with("UnsupportedFormatError")) << outcome.logLine;
    EXPECT_EQ(image, before);
    disk.put("/app/level0/Sys.txt", bytesOf("\"SYSTEM\" = 12"));
    ASSERT_TRUE(importFromOriginalFormat(image, row, folder, {}, disk).succeeded);
    const std::size_t start = (before.size() + 3) / 4 * 4;
    // The length field sits after 4 bytes of name length and 4 of "Sys" plus one zero, and holds
    // 13 - 4 = 9.
    EXPECT_EQ(getI32LE(image, start + 8), 13 - 4) << "the data length field says S - 4";
}

} // namespace

namespace {

// "Fix Import (test)" unchecked: the MAGIC table decides the zero bytes after the name, which can
// differ from what the reader skips. Such a rebuild is refused; where they agree it goes through.
struct MisalignedCase {
    const char* what;
    int32_t classId;
    std::vector<uint8_t> object;
    std::string replacement;
    bool refused;
};

// gtest prints only the case's what in messages instead of its bytes.
void PrintTo(const MisalignedCase& c, std::ostream* out) {
    *out << c.what;
}

class RawImportAlignment : public ::testing::TestWithParam<MisalignedCase> {};

// Pads "<conversation>" with 'x' up to length characters.
std::string conversation(std::size_t length) {
    std::string text = "<conversation>";
    text.resize(length, 'x');
    return text;
}

TEST_P(RawImportAlignment, RebuiltObjectMustReadBackAsTheImportedFile) {
    const MisalignedCase& c = GetParam();
    std::vector<uint8_t> image = AssetsBuilder(9, "3.5.0f5").add(c.classId, c.object).build().bytes;
    const std::vector<RowCells> rows = listRows(image);
    MemoryFileSystem disk;
    disk.put("/app/" + std::string(rows[0].cell(colFilename)), bytesOf(c.replacement));
    const std::vector<uint8_t> before = image;

    // {false} leaves "Fix Import (test)" unchecked, so the MAGIC table chooses the zero bytes
    // after the name.
    const RawImportOutcome outcome =
        importFromOriginalFormat(image, rows[0], folder, {false}, disk);

    if (c.refused) {
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_TRUE(outcome.logLine.starts_with(
            "UnsupportedFormatError поднята ошибка, с сообщением : entry 1: the rebuilt object "
            "would not read back as the imported file"))
            << outcome.logLine;
        EXPECT_EQ(image, before);
        return;
    }
    ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
    // Listing the image again is the read-back check: SIZE and the bytes at OFFSET must equal the
    // file imported.
    const RowCells reread = listRows(image)[0];
    EXPECT_EQ(reread.cell(colSize), std::to_string(c.replacement.size()));
    const auto offset = static_cast<std::size_t>(std::stoi(std::string(reread.cell(colOffset))));
    EXPECT_EQ(std::string(image.begin() + static_cast<std::ptrdiff_t>(offset),
                          image.begin() + static_cast<std::ptrdiff_t>(offset) +
                              static_cast<std::ptrdiff_t>(c.replacement.size())),
              c.replacement);
}

// Texture data with pixelBytes pixel bytes; 68 is four more than the 64 of the listed texture, so
// a rebuild is needed.
std::string textureFile(std::size_t pixelBytes) {
    const std::vector<uint8_t> data =
        textureData({4, 4, 4, 0, std::vector<uint8_t>(pixelBytes, 0x5A), 56});
    return std::string(data.begin(), data.end());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawImportAlignment,
    ::testing::Values(
        // An empty MAGIC writes one zero byte after the 4-byte name; the reader expects none.
        MisalignedCase{"texture named Logo", 28,
                       texture("Logo", {4, 4, 4, 0, std::vector<uint8_t>(64, 1), 56}),
                       textureFile(68), true},
        // MAGIC 6E6F633C writes three zero bytes after the 4-byte name.
        MisalignedCase{"256-byte conversation named Talk", 49, textAsset("Talk", conversation(200)),
                       conversation(256), true},
        // A 1-byte name needs exactly the three zero bytes of MAGIC 6E6F633C.
        MisalignedCase{"256-byte conversation named T", 49, textAsset("T", conversation(200)),
                       conversation(256), false},
        // A 3-byte name needs the one zero byte of an ordinary text.
        MisalignedCase{"text named Abc", 49, textAsset("Abc", "plain words"), "plain words, longer",
                       false}),
    [](const auto& info) {
        // gtest test names allow only letters, digits and '_', so every other character becomes
        // '_'.
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

} // namespace

namespace {

// The real iOS resources file: the texture "Soft" (entry 64) with one byte more. With "Fix Import
// (test)" unchecked its 4-byte name would get one zero byte, and the texture would read back one
// byte short with a wrong format; the import is refused. Checked, it reads back whole.
TEST(RawImportRealFile, TextureRebuiltWithFixImportUncheckedIsRefused) {
    RealFileSystem realDisk;
    const std::vector<uint8_t> original =
        realDisk.readFile(std::string(TARNWICK_REALFILES) + "/v9_ios_default_resources");
    // Rows count from 0 and entries from 1, so index 63 is entry 64.
    const RowCells row = listRows(original)[63];
    ASSERT_EQ(row.cell(colFilename), "level0/Soft.tex");
    const auto offset = static_cast<std::ptrdiff_t>(std::stoi(std::string(row.cell(colOffset))));
    const auto size = static_cast<std::ptrdiff_t>(std::stoi(std::string(row.cell(colSize))));
    // The replacement is the texture's own bytes plus one zero byte.
    std::vector<uint8_t> edited(original.begin() + offset, original.begin() + offset + size);
    edited.push_back(0);
    MemoryFileSystem disk;
    disk.put("/app/level0/Soft.tex", edited);

    std::vector<uint8_t> image = original;
    const RawImportOutcome refused = importFromOriginalFormat(image, row, folder, {false}, disk);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_NE(refused.logLine.find("would not read back as the imported file"), std::string::npos)
        << refused.logLine;
    EXPECT_EQ(image, original);

    // The same image, unchanged by the refusal, is imported again with the box checked; the
    // re-listed row keeps its TYPE and gets SIZE one larger.
    const RawImportOutcome done = importFromOriginalFormat(image, row, folder, {true}, disk);
    ASSERT_TRUE(done.succeeded) << done.logLine;
    const RowCells reread = listRows(image)[63];
    EXPECT_EQ(reread.cell(colType), row.cell(colType));
    EXPECT_EQ(reread.cell(colSize), std::to_string(edited.size()));
}

} // namespace
