/*
 * Checks how locateTable finds an assets file's header, object count and first table entry in the
 * fixed, trailing and type-list layouts, and how decodeEntry reads each entry from there.
 * AssetsBuilder writes the images, and the tests then damage them byte by byte. This checks that
 * problems are named in table.problems and that readableCount lists only the entries the bytes
 * really hold. objectWindowProblem and entryOffsetFieldPosition are checked on their own.
 */
#include "assets/AssetsTable.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// True when any problem text contains `text` as a substring.
bool mentions(const TableLocation& table, std::string_view text) {
    for (const std::string& problem : table.problems)
        if (problem.find(text) != std::string::npos)
            return true;
    return false;
}

struct LayoutCase {
    const char* name;
    int32_t version;
    bool trailing;
    TableLayout layout;
    std::size_t entryLength;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, DecodesHeaderAndEveryEntry) {
    const LayoutCase& c = GetParam();
    AssetsBuilder builder(c.version, "4.6.1f1");
    if (c.trailing)
        builder.trailing();
    // Two objects: 12 bytes of class 1 with path id 17, then a texture of class 28.
    builder.add(1, std::vector<uint8_t>(12, 7), 17).add(28, texture("Logo", {}), 0x1234567890LL);
    const BuiltAssets built = builder.build();

    const TableLocation table = locateTable(built.bytes);
    EXPECT_TRUE(table.problems.empty());
    EXPECT_EQ(table.layout, c.layout);
    // A trailing-layout image puts its first object at byte 24; the other layouts put it at the
    // header's data offset.
    EXPECT_EQ(built.objectOffsets[0],
              c.trailing ? 24 : static_cast<int32_t>(table.header.dataOffset));
    EXPECT_EQ(table.header.formatVersion, c.version);
    EXPECT_EQ(table.header.fileSize, static_cast<int32_t>(built.bytes.size()));
    EXPECT_EQ(table.header.versionString, "4.6.1f1");
    EXPECT_EQ(table.entryLength, c.entryLength);
    ASSERT_EQ(table.objectCount, 2);
    ASSERT_EQ(table.readableCount, 2);
    EXPECT_EQ(table.firstEntry, built.firstEntry);

    const TableEntry first = decodeEntry(built.bytes, table, 1);
    EXPECT_EQ(first.entryIndex, 1);
    EXPECT_EQ(first.tablePosition, static_cast<int32_t>(built.firstEntry));
    EXPECT_EQ(first.pathId, 17);
    EXPECT_EQ(first.entryOffset, built.objectOffsets[0]);
    EXPECT_EQ(first.entrySize, 12);
    EXPECT_EQ(first.entryClassId, 1);

    const TableEntry second = decodeEntry(built.bytes, table, 2);
    // Entries lie back to back, so the second starts one entryLength after the first.
    EXPECT_EQ(second.tablePosition, static_cast<int32_t>(built.firstEntry + c.entryLength));
    EXPECT_EQ(second.entryOffset, built.objectOffsets[1]);
    EXPECT_EQ(second.entryClassId, 28);
    // Only the low 32 bits of a path id are kept (the 8-byte ids of 14+ and the 4-byte ones below).
    EXPECT_EQ(second.pathId, 0x34567890);
}

// Format 9 and trailing format 8 use 20-byte entries, format 14 uses 24 and format 15 uses 28.
// Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(LayoutCase{"fixed9", 9, false, TableLayout::Fixed, 20},
                      LayoutCase{"trailing8", 8, true, TableLayout::Trailing, 20},
                      LayoutCase{"typeList14", 14, false, TableLayout::TypeList, 24},
                      LayoutCase{"typeList15", 15, false, TableLayout::TypeList, 28}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssetsTable, FixedLayoutReadsCountAt40WhateverTheVersionString) {
    // An empty version string, the fields after it where a seven-character one puts them.
    BuiltAssets built = AssetsBuilder(9, "3.5.0f5").add(1, {1, 2, 3, 4}).build();
    // Byte 20 is the first character of the version string, so zeroing it empties the string while
    // the count stays at 40 and the first entry at 44.
    built.bytes[20] = 0;
    const TableLocation table = locateTable(built.bytes);
    EXPECT_EQ(table.header.versionString, "");
    EXPECT_EQ(table.firstEntry, 44u);
    EXPECT_EQ(table.objectCount, 1);
}

TEST(AssetsTable, TrailingLayoutFindsCountFromMetadataSizeAndFileSize) {
    // metadataSize 100 and fileSize 1000: the count lies at 921, the first entry at 925.
    std::vector<uint8_t> image(1000, 0);
    // The trailing header fields are written big-endian; the count inside the metadata is written
    // little-endian.
    putI32BE(image, 0, 100);
    putI32BE(image, 4, 1000);
    putI32BE(image, 8, 8);
    putI32LE(image, 921, 3);
    const TableLocation table = locateTable(image);
    EXPECT_EQ(table.layout, TableLayout::Trailing);
    EXPECT_EQ(table.objectCount, 3);
    EXPECT_EQ(table.firstEntry, 925u);
}

TEST(AssetsTable, TrailingLayoutTakesTheVersionStringFromTheMetadata) {
    // Position 20 holds object data in these files; the version follows the endianness byte.
    BuiltAssets built = AssetsBuilder(8, "3.4.0f5").trailing().add(1, {'\r', 0, 0, 0}).build();
    built.bytes[20] = '\r';
    EXPECT_EQ(locateTable(built.bytes).header.versionString, "3.4.0f5");
}

TEST(AssetsTable, TypeRecordsTake20Or36BytesAndCountIsPaddedToFour) {
    // Version string "5.0.2f1" ends at 27; 5 bytes, typeCount, -1 (36) and 114 (20) -> count
    // at 88..92.
    BuiltAssets built =
        AssetsBuilder(15, "5.0.2f1").typeRecords({-1, 114}).add(1, {0, 0, 0, 0}).build();
    const TableLocation table = locateTable(built.bytes);
    EXPECT_EQ(table.firstEntry, 100u); // 97, padded to a multiple of four
    EXPECT_EQ(table.objectCount, 1);
}

TEST(AssetsTable, TypeListPaddingAfterTheCount) {
    struct Case {
        std::string versionString;
        std::size_t firstEntry;
    };
    // After the zero byte at 20 + n: 5 bytes, typeCount, objectCount -> count ends at 34 + n.
    for (const Case& c : {Case{"", 36}, Case{"ab", 36}, Case{"abc", 40}, Case{"abcdefghijk", 48}}) {
        // The first entry is the next multiple of four after the count: n 0 ends at 34, padded to
        // 36; n 2 ends at 36; n 3 ends at 37, padded to 40; n 11 ends at 45, padded to 48.
        BuiltAssets built = AssetsBuilder(14, c.versionString).build();
        EXPECT_EQ(locateTable(built.bytes).firstEntry, c.firstEntry) << c.versionString;
    }
}

TEST(AssetsTable, NegativeOrZeroTypeCountReadsTheObjectCountDirectly) {
    BuiltAssets built = AssetsBuilder(15, "5.0.2f1").add(1, {0, 0, 0, 0}).build();
    // Byte 33 holds the type count for "5.0.2f1". With -4 there, the object count is still found
    // and no problem is reported.
    putI32LE(built.bytes, 33, -4);
    const TableLocation table = locateTable(built.bytes);
    EXPECT_EQ(table.objectCount, 1);
    EXPECT_TRUE(table.problems.empty());
}

TEST(AssetsTable, DataOffsetIsAddedInThirtyTwoBits) {
    // A data offset of 4096 is added to each entry's stored offset: 16 gives 4112, and -4104 gives
    // -8, which decodeEntry returns rather than rejects.
    BuiltAssets built = AssetsBuilder(9).dataOffset(4096).add(1, {1, 2, 3, 4}).build();
    const TableLocation table = locateTable(built.bytes);
    EXPECT_EQ(table.header.dataOffset, 4096);
    // For format 9 the offset field sits 4 bytes into the entry, as entryOffsetFieldPosition also
    // gives.
    putI32LE(built.bytes, built.firstEntry + 4, 16);
    EXPECT_EQ(decodeEntry(built.bytes, table, 1).entryOffset, 4112);
    putI32LE(built.bytes, built.firstEntry + 4, -4096 - 8);
    EXPECT_EQ(decodeEntry(built.bytes, table, 1).entryOffset, -8);
}

TEST(AssetsTable, EmptyTableHasNoEntries) {
    const TableLocation table = locateTable(AssetsBuilder(15).build().bytes);
    EXPECT_EQ(table.objectCount, 0);
    EXPECT_EQ(table.readableCount, 0);
    EXPECT_TRUE(table.problems.empty());
}

struct DamageCase {
    const char* name;
    void (*damage)(BuiltAssets&);
    int32_t readable;
    const char* mentioned;
};

class DamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageTest, IsReportedAndOnlyRealEntriesAreListed) {
    // Three 8-byte objects in format 9 give a table whose count lies at byte 40, which the damage
    // cases overwrite.
    AssetsBuilder builder(9);
    for (int i = 0; i < 3; ++i)
        builder.add(1, std::vector<uint8_t>(8, 1));
    BuiltAssets built = builder.build();
    GetParam().damage(built);
    const TableLocation table = locateTable(built.bytes);
    EXPECT_EQ(table.readableCount, GetParam().readable);
    EXPECT_TRUE(mentions(table, GetParam().mentioned)) << ::testing::PrintToString(table.problems);
    // Every listed entry is decoded, so readableCount must stay within the bytes the image holds.
    for (int32_t i = 1; i <= table.readableCount; ++i)
        decodeEntry(built.bytes, table, i);
}

// A count of 1000000 leaves 92 bytes, which hold 4 whole 20-byte entries. Cutting the image 45
// bytes past the first entry leaves 2. Twelve bytes hold no full header, and ten 'x' bytes from 20
// leave the version string without a terminator.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamageTest,
    ::testing::Values(
        // The 92 bytes after the first entry's position hold 4 entries' worth; those are listed.
        DamageCase{"countTooLarge", [](BuiltAssets& b) { putI32LE(b.bytes, 40, 1000000); }, 4,
                   "only 92 bytes remain"},
        DamageCase{"countNegative", [](BuiltAssets& b) { putI32LE(b.bytes, 40, -1); }, 0,
                   "negative"},
        DamageCase{"truncatedTable",
                   [](BuiltAssets& b) { b.bytes.resize(b.firstEntry + 2 * 20 + 5); }, 2,
                   "2 entries are listed"},
        DamageCase{"noHeader", [](BuiltAssets& b) { b.bytes.resize(12); }, 0, "too short"},
        DamageCase{"versionWithoutZero",
                   [](BuiltAssets& b) {
                       b.bytes.resize(30);
                       std::fill(b.bytes.begin() + 20, b.bytes.end(), 'x');
                   },
                   0, "no terminating zero"},
        DamageCase{"trailingCountPastEnd",
                   [](BuiltAssets& b) {
                       // These header values make the position computed for the count fall past
                       // the end of the image.
                       putI32BE(b.bytes, 12, 0);
                       putI32BE(b.bytes, 4, 0x7000000);
                   },
                   0, "past the end"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssetsTable, TypeListRunningPastTheEndIsDamage) {
    BuiltAssets built = AssetsBuilder(15, "5.0.2f1").add(1, {0, 0, 0, 0}).build();
    // A type count of 100000 makes the type list run past the image, so no entry is listed.
    putI32LE(built.bytes, 33, 100000);
    const TableLocation table = locateTable(built.bytes);
    EXPECT_EQ(table.readableCount, 0);
    EXPECT_TRUE(mentions(table, "type list"));
}

TEST(AssetsTable, NewerFormatVersionIsReadButWarnedAbout) {
    // Format 17 is still read with 28-byte entries, and the warning names the version and says it
    // is not supported.
    BuiltAssets built = AssetsBuilder(17, "5.6.0f3").add(1, {0, 0, 0, 0}).build();
    const TableLocation table = locateTable(built.bytes);
    EXPECT_EQ(table.entryLength, 28u);
    EXPECT_TRUE(mentions(table, "format version 17"));
    EXPECT_TRUE(mentions(table, "not supported"));
}

TEST(AssetsTable, ObjectOutsideTheFileIsNamed) {
    // Offset 90 and size 20 end at 110, so a 110-byte file holds the object and a 109-byte one
    // does not. A negative size or a negative offset is reported whatever the file size.
    TableEntry entry{5, 44, 1, 90, 20, 1};
    EXPECT_EQ(objectWindowProblem(entry, 110), "");
    EXPECT_NE(objectWindowProblem(entry, 109).find("entry 5"), std::string::npos);
    entry.entrySize = -1;
    EXPECT_NE(objectWindowProblem(entry, 1000), "");
    entry = {6, 44, 1, -4, 2, 1};
    EXPECT_NE(objectWindowProblem(entry, 1000), "");
}

TEST(AssetsTable, OffsetFieldPositionsForRewriting) {
    // The offset field lies 4 bytes into an entry for format 9, and 8 bytes in for formats 14 and
    // 15, where path ids take 8 bytes.
    EXPECT_EQ(entryOffsetFieldPosition(9, 100), 104u);
    EXPECT_EQ(entryOffsetFieldPosition(14, 100), 108u);
    EXPECT_EQ(entryOffsetFieldPosition(15, 100), 108u);
}

} // namespace
