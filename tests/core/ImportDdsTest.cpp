/*
 * Tests the DDS import into a texture: which byte order is chosen from the format code, the
 * converter and the manual setting; how the current converter's pixel-format header is recognised;
 * how pixel groups are copied into the texture's window in the image; which DDS and raw file
 * lengths are accepted for each layout; the bounds checks; and the command over several rows. The
 * helpers build DDS files field by field and raw texture files that declare a pixel count. The row
 * tests read .tex and .dds pairs from an in-memory file system and check each row's report and the
 * changed image.
 */
#include "assets/AssetsErrors.h"
#include "fixtures/AssetsBuilder.h"
#include "import/DdsImport.h"
#include "import/DdsRows.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// The defaults leave the choice to the automatic rule. manualOn and manualOff both set the manual
// flag, with reversing turned on or off.
constexpr DdsReverseOptions automatic{};
constexpr DdsReverseOptions manualOn{true, true};
constexpr DdsReverseOptions manualOff{true, false};

struct CopyCase {
    int32_t format;
    bool currentConverter;
    DdsReverseOptions options;
    PixelPermutation expected;
};

TEST(PixelCopyChoice, FollowsTheFormatCodeTheConverterAndTheManualSetting) {
    const CopyCase cases[] = {
        // Legacy converter files and the automatic rule: Alpha8 and ARGB32 reversed.
        {1, false, automatic, PixelPermutation::Reverse4},
        {5, false, automatic, PixelPermutation::Reverse4},
        {2, false, automatic, PixelPermutation::Unchanged},
        {7, false, automatic, PixelPermutation::Unchanged},
        {10, false, automatic, PixelPermutation::Unchanged},
        {12, false, automatic, PixelPermutation::Unchanged},
        {13, false, automatic, PixelPermutation::Unchanged},
        {11, false, automatic, PixelPermutation::Unchanged},
        // RGB24 and RGBA32 exchange red and blue whatever else is set.
        {3, false, automatic, PixelPermutation::SwapRedBlue3},
        {3, true, manualOn, PixelPermutation::SwapRedBlue3},
        {4, false, manualOff, PixelPermutation::SwapRedBlue4},
        {4, true, automatic, PixelPermutation::SwapRedBlue4},
        // Files of the current converter: its own order undone.
        {1, true, automatic, PixelPermutation::Unchanged},
        {5, true, automatic, PixelPermutation::Reverse4},
        {13, true, automatic, PixelPermutation::RotateLeft4},
        {2, true, automatic, PixelPermutation::Unchanged},
        {12, true, automatic, PixelPermutation::Unchanged},
        // The manual setting decides the 4-byte path.
        {12, false, manualOn, PixelPermutation::Reverse4},
        {5, true, manualOff, PixelPermutation::Unchanged},
        {1, true, manualOn, PixelPermutation::Reverse4},
        {13, true, manualOff, PixelPermutation::Unchanged},
    };
    // Each failing case is printed with its code, converter and setting, because the rows differ
    // only in these values. For example, code 12 from the legacy converter stays Unchanged
    // automatically but becomes Reverse4 with manual on.
    for (const CopyCase& c : cases)
        EXPECT_EQ(choosePixelCopy(c.format, c.currentConverter, c.options), c.expected)
            << "format " << c.format << (c.currentConverter ? " current" : " legacy")
            << (c.options.manual ? (c.options.reverse ? " manual on" : " manual off") : "");
}

// A DDS file: "DDS ", header fields as given at their offsets, then the pixel bytes.
std::vector<uint8_t> ddsFile(uint32_t flags, uint32_t fourCC, uint32_t bits,
                             std::array<uint32_t, 4> masks, std::span<const uint8_t> pixels) {
    Bytes bytes;
    // The 4-byte "DDS " tag, the header size 124, and 68 zero bytes bring the pixel-format block
    // to byte 76. After its size, flags, fourCC, bit count and four masks, 20 zero bytes end the
    // header at byte 128.
    bytes.raw("DDS ").i32(124).zeros(68).u32(32).u32(flags).u32(fourCC).u32(bits);
    for (uint32_t mask : masks)
        bytes.u32(mask);
    return bytes.zeros(20).raw(pixels).take();
}

// The raw texture file for pixel data of `count` bytes in the 56-byte layout.
std::vector<uint8_t> texFile(int32_t format, std::size_t count) {
    // A 4 x 4 raw texture in the 56-byte layout whose `count` pixel bytes are all 0xEE.
    return textureData({4, 4, format, 0, std::vector<uint8_t>(count, 0xEE), 56});
}

TEST(CurrentConverterFormat, IsRecognisedByThePixelFormat) {
    const std::vector<uint8_t> none;
    // Flag 0x2 with 8 bits and a mask only in the last place is the Alpha8 header the current
    // converter writes for code 1. The 32-bit legacy template is not.
    EXPECT_TRUE(hasCurrentConverterPixelFormat(ddsFile(0x2, 0, 8, {0, 0, 0, 0xFF}, none), 1));
    EXPECT_FALSE(hasCurrentConverterPixelFormat(
        ddsFile(0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, none), 1))
        << "the legacy Alpha8 template";
    EXPECT_TRUE(hasCurrentConverterPixelFormat(
        ddsFile(0x41, 0, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, none), 13));
    EXPECT_FALSE(hasCurrentConverterPixelFormat(ddsFile(0x4, 0x35545844, 0, {}, none), 13))
        << "the legacy DXT5 template used for RGBA4444";
    EXPECT_FALSE(hasCurrentConverterPixelFormat(ddsFile(0x2, 0, 8, {0, 0, 0, 0xFF}, none), 11))
        << "a code the current converter does not write";
    // 100 bytes are shorter than a 128-byte header, so no pixel format can be read and the answer
    // is false.
    EXPECT_FALSE(hasCurrentConverterPixelFormat(std::vector<uint8_t>(100, 0), 1));
}

struct GroupCase {
    int32_t format;
    std::vector<uint8_t> ddsHeaderOf; // a DDS file whose header is used; pixels replaced
    DdsReverseOptions options;
    std::vector<uint8_t> pixels;  // in the DDS file
    std::vector<uint8_t> written; // expected in the image
};

// A 32-bit header with four 8-bit masks and flags 0x41. Several cases use it as the legacy
// converter's file, whatever the format code.
std::vector<uint8_t> legacyHeader() {
    return ddsFile(0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {});
}

TEST(DdsImportGroups, WriteEachGroupInItsOrder) {
    const std::vector<uint8_t> eight{1, 2, 3, 4, 5, 6, 7, 8};
    const GroupCase cases[] = {
        {5, legacyHeader(), automatic, eight, {4, 3, 2, 1, 8, 7, 6, 5}},
        {5, legacyHeader(), manualOff, eight, eight},
        {12, legacyHeader(), automatic, eight, eight},
        {12, legacyHeader(), manualOn, eight, {4, 3, 2, 1, 8, 7, 6, 5}},
        {4, legacyHeader(), manualOn, eight, {3, 2, 1, 4, 7, 6, 5, 8}},
        {3, legacyHeader(), automatic, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 2, 1, 6, 5, 4, 9, 8, 7}},
        // RGB24 of 10 bytes: three groups exchanged, the tenth byte copied as it is.
        {3,
         legacyHeader(),
         automatic,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 10}},
        // ARGB32 of 6 bytes: one group reversed, the last two bytes copied as they are.
        {5, legacyHeader(), automatic, {1, 2, 3, 4, 5, 6}, {4, 3, 2, 1, 5, 6}},
        {1, ddsFile(0x2, 0, 8, {0, 0, 0, 0xFF}, {}), automatic, eight, eight},
        {1, legacyHeader(), automatic, eight, {4, 3, 2, 1, 8, 7, 6, 5}},
        // The current converter wrote 0x1234 as 0x4123 and 0xF00F as 0xFF00.
        {13,
         ddsFile(0x41, 0, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}),
         automatic,
         {0x23, 0x41, 0x00, 0xFF},
         {0x34, 0x12, 0x0F, 0xF0}},
    };
    for (const GroupCase& c : cases) {
        // Only the 128-byte header of the template is kept, and the case's pixels are appended, so
        // each DDS file is exactly header plus pixels.
        std::vector<uint8_t> dds(c.ddsHeaderOf.begin(), c.ddsHeaderOf.begin() + 128);
        dds.insert(dds.end(), c.pixels.begin(), c.pixels.end());
        const std::vector<uint8_t> tex = texFile(c.format, c.pixels.size());
        // The 0x11 fill marks bytes that must stay untouched. The texture is copied in at 20, so
        // its pixels start at 20 + 56 = 76.
        std::vector<uint8_t> image(200, 0x11);
        std::copy(tex.begin(), tex.end(), image.begin() + 20);
        const TextureWindow window{20, static_cast<int32_t>(tex.size())};
        ASSERT_EQ(ImportFromDDS(image, tex, dds, window, c.options, 56), DdsImportResult::Done);
        const std::vector<uint8_t> written(
            image.begin() + 76, image.begin() + 76 + static_cast<std::ptrdiff_t>(c.written.size()));
        EXPECT_EQ(written, c.written) << "format " << c.format;
        // The byte before the window and the byte right after the written pixels keep 0x11, so the
        // copy stays within its window.
        EXPECT_EQ(image[19], 0x11);
        EXPECT_EQ(image[76 + c.written.size()], 0x11);
    }
}

TEST(DdsImportSize, OnlyAFileSeventyTwoBytesLongerThanTheRawFileIsCopied) {
    // A DDS header is 128 bytes and this layout's raw header is 56, so only a DDS exactly 128 - 56
    // = 72 bytes longer than the raw file carries the same pixels.
    const std::vector<uint8_t> tex = texFile(12, 16);
    struct {
        std::size_t ddsLength;
        DdsImportResult expected;
    } const cases[] = {{tex.size() + 72, DdsImportResult::Done},
                       {tex.size() + 71, DdsImportResult::WrongSize},
                       {tex.size() + 73, DdsImportResult::WrongSize},
                       {tex.size() + 76, DdsImportResult::WrongSize},
                       {128, DdsImportResult::WrongSize},
                       {0, DdsImportResult::WrongSize}};
    for (const auto& c : cases) {
        std::vector<uint8_t> image(200, 0x11);
        const std::vector<uint8_t> dds(c.ddsLength, 0x55);
        const std::vector<uint8_t> before = image;
        EXPECT_EQ(ImportFromDDS(image, tex, dds, {0, 200}, automatic, 56), c.expected)
            << c.ddsLength;
        if (c.expected == DdsImportResult::WrongSize) {
            // A refused size must leave the image untouched, so a partial copy is never made.
            EXPECT_EQ(image, before) << c.ddsLength;
        }
    }
    // A DDS file of the header alone next to a raw file of 56 bytes.
    std::vector<uint8_t> image(200, 0x11);
    // 128 is 56 + 72, so the length rule alone holds, but the DDS holds no pixel bytes and is
    // still refused.
    EXPECT_EQ(ImportFromDDS(image, std::vector<uint8_t>(56, 0), std::vector<uint8_t>(128, 0),
                            {0, 200}, automatic, 56),
              DdsImportResult::WrongSize);
}

// A raw texture file of `length` bytes that declares `declared` pixel bytes at offset 8.
std::vector<uint8_t> rawTexture(std::size_t length, int32_t declared) {
    std::vector<uint8_t> tex(length, 0xEE);
    // Offset 8 holds the declared pixel byte count that ddsTargetStart compares lengths against.
    putI32LE(tex, 8, declared);
    putI32LE(tex, 12, 12);
    return tex;
}

// A start is returned when the DDS is 128 + declared bytes and layout + declared fits the raw file
// with at most 3 bytes to spare. For example, 128 + 948 = 1076 and 52 + 948 = 1000 gives 52.
// Otherwise, a 52 layout whose DDS is exactly 72 bytes longer than the raw file gives 56. The last
// case passes both tests and shows the first one wins: 128 + 944 = 1072 gives 52, not 56.
TEST(DdsImportSize, TheConvertersLengthsForTheLayoutAndNoOthers) {
    struct {
        std::size_t tex;
        int32_t declared;
        std::size_t dds, layout;
        std::optional<std::size_t> target;
    } const cases[] = {
        {1000, 944, 1072, 56, 56},
        {1000, 940, 1072, 52, 56}, // 72 longer: the legacy converter's file, from 56
        {1000, 948, 1076, 52, 52},
        {1000, 952, 1080, 48, 48},
        {1000, 944, 1076, 56, std::nullopt},
        {1000, 948, 1080, 52, std::nullopt},
        {1000, 952, 1076, 48, std::nullopt},
        {60, 4, 128, 48, std::nullopt}, // the header alone
        {49, 1, 129, 48, 48},
        // 1 to 3 alignment bytes after the pixels: the DDS file holds the declared pixel bytes.
        {1001, 944, 1072, 56, 56},
        {1003, 944, 1072, 56, 56},
        {998, 944, 1072, 52, 52},
        {995, 944, 1072, 48, 48},
        {1003, 944, 1071, 56, std::nullopt},
        {1003, 944, 1073, 56, std::nullopt},
        {1003, 944, 1074, 56, std::nullopt},
        {1002, 944, 1076, 52, std::nullopt},
        // More pixels declared than the raw file holds.
        {1000, 948, 1076, 56, std::nullopt},
        // A 3.0 to 3.4 texture with 4 bytes after its pixels: its DDS file is 72 bytes longer
        // than the raw file, yet its pixels start at 52.
        {1000, 944, 1072, 52, 52},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ddsTargetStart(rawTexture(c.tex, c.declared), c.dds, c.layout), c.target)
            << c.tex << " " << c.declared << " " << c.dds << " " << c.layout;
}

TEST(DdsImportBounds, PixelsThatWouldLeaveTheTextureAreRefused) {
    const std::vector<uint8_t> tex = texFile(12, 64);
    const std::vector<uint8_t> dds(tex.size() + 72, 0x55);
    std::vector<uint8_t> image(400, 0x11);
    const std::vector<uint8_t> before = image;
    // The row's object holds only 32 pixel bytes.
    try {
        // The window holds 56 + 32 bytes from 100, ending at 188, but 64 pixels would run to 220,
        // so the import throws and names 188.
        ImportFromDDS(image, tex, dds, {100, 56 + 32}, automatic, 56);
        FAIL() << "no error";
    } catch (const DamagedFileError& error) {
        EXPECT_NE(std::string(error.what()).find("past the end of the texture's data at 188"),
                  std::string::npos)
            << error.what();
    }
    // The second call starts at 380 and runs past the 400-byte image; the third has a negative
    // start. Both throw before writing anything.
    EXPECT_THROW(ImportFromDDS(image, tex, dds, {380, 200}, automatic, 56), DamagedFileError)
        << "past the end of the image";
    EXPECT_THROW(ImportFromDDS(image, tex, dds, {-8, 200}, automatic, 56), DamagedFileError);
    EXPECT_EQ(image, before);
    // A window of 56 + 64 bytes fits. The last pixel byte, at 219, is written, and byte 220 is
    // not.
    EXPECT_EQ(ImportFromDDS(image, tex, dds, {100, 56 + 64}, automatic, 56), DdsImportResult::Done);
    EXPECT_EQ(image[100 + 56 + 63], 0x55);
    EXPECT_EQ(image[100 + 56 + 64], 0x11);
}

TEST(DdsRowChoice, SelectionOfSeveralRowsElseTheCurrentRow) {
    // When the first row is below the last, every row from first to last is chosen. An equal or
    // reversed pair (5, 5 or 6, 4) counts as no selection and gives only the third argument.
    EXPECT_EQ(chosenRows(4, 6, 9), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(chosenRows(5, 5, 9), (std::vector<int32_t>{9}));
    EXPECT_EQ(chosenRows(6, 4, 2), (std::vector<int32_t>{2}));
    EXPECT_EQ(chosenRows(1, 2, 7), (std::vector<int32_t>{1, 2}));
}

// A file with two textures and a text between them, and their files below /app/level0.
class DdsRows : public ::testing::Test {
  protected:
    // Code 5 is the format of both textures, and the text between them has no .tex file, so row 2
    // must fail while rows 1 and 3 import.
    void SetUp() override {
        TextureSpec spec{2, 2, 5, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 56};
        image_ = AssetsBuilder(15, "5.0.2f1")
                     .add(28, texture("Sky", spec))
                     .add(49, textAsset("Notes", "some text"))
                     .add(28, texture("Sea", spec))
                     .build()
                     .bytes;
        const TableLocation table = locateTable(image_);
        for (int32_t i = 1; i <= table.readableCount; ++i)
            rows_.push_back(buildObjectRow(image_, decodeEntry(image_, table, i), "level0").cells);
        for (const char* name : {"Sky", "Sea"}) {
            const std::string tex = std::string("/app/level0/") + name + ".tex";
            disk_.put(tex, textureData(spec));
            // Each DDS is the legacy 32-bit header followed by the bytes 0xA0 to 0xAF.
            std::vector<uint8_t> dds = legacyHeader();
            for (int i = 0; i < 16; ++i)
                dds.push_back(static_cast<uint8_t>(0xA0 + i));
            disk_.put(tex + ".dds", dds);
        }
    }
    DdsCommandReport run(std::vector<RowCells> rows) {
        // The files are looked for below /app/level0, with automatic ordering, read from disk_ and
        // not from the real file system.
        return importFromDdsRows(image_, rows, {"/app", "level0"}, "Version: 5.0.2f1", automatic,
                                 disk_);
    }

    std::vector<uint8_t> image_;
    std::vector<RowCells> rows_;
    MemoryFileSystem disk_;
};

TEST_F(DdsRows, ARowThatIsNoTextureFailsAndTheOthersAreImported) {
    const std::vector<uint8_t> before = image_;
    const DdsCommandReport report = run(rows_);
    EXPECT_TRUE(report.showDone());
    EXPECT_TRUE(report.enableSave);
    ASSERT_EQ(report.rows.size(), 3u);
    EXPECT_FALSE(report.rows[0].failed);
    EXPECT_EQ(report.rows[0].message, "");
    EXPECT_TRUE(report.rows[1].failed);
    EXPECT_EQ(report.rows[1].message, "ERROR!");
    EXPECT_NE(report.rows[1].detail.find("level0/Notes.txt"), std::string::npos);
    EXPECT_FALSE(report.rows[2].failed);
    const auto pixels =
        static_cast<std::size_t>(std::stoi(std::string(rows_[2].cell(colOffset)))) + 56;
    // ARGB32 with the legacy header is reversed in groups of four, so 0xA0 0xA1 0xA2 0xA3 are
    // written as 0xA3 0xA2 0xA1 0xA0, and the first pixel byte is 0xA3.
    EXPECT_EQ(image_[pixels], 0xA3) << "ARGB32 comes back reversed";
    EXPECT_NE(image_, before);
}

TEST_F(DdsRows, WrongSizeStillEnablesSaving) {
    // 140 bytes are not 72 more than the raw file, so the row is reported as a wrong size. It is
    // not marked failed, and saving is still enabled.
    disk_.put("/app/level0/Sky.tex.dds", std::vector<uint8_t>(140, 0));
    const DdsCommandReport report = run({rows_[0]});
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0].message, "ERROR! Wrong size dds!");
    EXPECT_FALSE(report.rows[0].failed);
    EXPECT_TRUE(report.enableSave);
}

TEST_F(DdsRows, OnlyFailuresLeaveSavingAsItWas) {
    // With no files at all, both rows fail. Done is still shown, but saving stays as it was
    // because no row imported anything.
    disk_.files.clear();
    const DdsCommandReport report = run({rows_[0], rows_[2]});
    EXPECT_FALSE(report.enableSave);
    EXPECT_TRUE(report.showDone());
    EXPECT_EQ(report.rows[0].message, "ERROR!");
    EXPECT_EQ(report.rows[1].message, "ERROR!");
}

RowCells withCell(const RowCells& row, int column, std::string_view text) {
    // Copies all seven cells, with the one in `column` replaced by `text`.
    RowCells changed;
    for (int c = 0; c < 7; ++c)
        changed.append(c == column ? text : row.cell(c));
    return changed;
}

TEST_F(DdsRows, ACellThatIsNoNumberStopsTheCommandBeforeAnyChange) {
    const std::vector<uint8_t> before = image_;
    // The bad offset is in the middle row, yet the cells are checked before any import, so row 0
    // is not imported either and the report has no rows.
    const DdsCommandReport report =
        run({rows_[0], withCell(rows_[1], colOffset, "resS: 120"), rows_[2]});
    EXPECT_EQ(report.cellError, "'resS: 120' is not a valid integer value");
    EXPECT_FALSE(report.showDone());
    EXPECT_FALSE(report.enableSave);
    EXPECT_TRUE(report.rows.empty());
    EXPECT_EQ(image_, before);
}

TEST_F(DdsRows, FilesOutsideTheAssetsFolderAreNotRead) {
    disk_.put("/etc/Sky.tex", textureData({2, 2, 5, 0, std::vector<uint8_t>(16, 0), 56}));
    disk_.put("/etc/Sky.tex.dds", std::vector<uint8_t>(128 + 16, 0x77));
    const std::vector<uint8_t> before = image_;
    const DdsCommandReport report =
        run({withCell(rows_[0], colFilename, "level0/../../etc/Sky.tex")});
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_TRUE(report.rows[0].failed);
    EXPECT_NE(report.rows[0].detail.find("'..' would leave the output folder"), std::string::npos)
        << report.rows[0].detail;
    EXPECT_EQ(image_, before);
}

TEST_F(DdsRows, SeveralRowsImportTheSameFilesAgainWithTheSameResult) {
    run({rows_[0]});
    const std::vector<uint8_t> once = image_;
    // Each import reorders the DDS file's bytes into the image rather than the image's current
    // bytes, so repeating it writes the same result.
    run({rows_[0]});
    EXPECT_EQ(image_, once);
}

} // namespace
