/*
 * Tests that RowFields reads back, as typed values, the cells writeRowCells wrote from a table
 * entry and its classification. A second test shows that each field parses only its own cell, so a
 * damaged cell throws CellTextError, carrying that cell's text, only when its own field is asked
 * for.
 */
#include "assets/RowFields.h"
#include "assets/AssetsErrors.h"
#include "assets/ClassIds.h"
#include "assets/Classifier.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace tarnwick;

namespace {

// A table entry together with its classification, the two inputs writeRowCells uses.
struct WrittenRow {
    TableEntry entry;
    EntryClassification found;
};

// Writes the row under the base name "level0".
RowCells cellsOf(const WrittenRow& written) {
    RowCells cells;
    writeRowCells(cells, written.entry, written.found, "level0");
    return cells;
}

} // namespace

// What the writer puts into the cells comes back as the same typed fields.
TEST(RowFields, ReadBackWhatTheRowWriterWrote) {
    WrittenRow text{{.entryIndex = 7,
                     .tablePosition = 300,
                     .pathId = 41,
                     .entryOffset = 1000,
                     .entrySize = 64,
                     .entryClassId = ClassId::textAsset},
                    {}};
    // The classification's offset and size differ from the entry's, and the row reports the
    // classification's values.
    text.found.entryOffset = 1016;
    text.found.entrySize = 48;
    text.found.entryName = "Intro";
    text.found.entryExt = ".xml";
    // The magic comes back as the hex text "6D783F3C".
    text.found.textMagic = 0x6D783F3C;
    const RowCells textCells = cellsOf(text);
    const RowFields textRow(textCells);
    EXPECT_EQ(textRow.entryNumber(), 7);
    // Built as base name, "/", entry name, then extension.
    EXPECT_EQ(textRow.filename(), "level0/Intro.xml");
    EXPECT_EQ(textRow.offset(), 1016);
    EXPECT_EQ(textRow.size(), 48);
    EXPECT_EQ(textRow.classId(), ClassId::textAsset);
    EXPECT_EQ(textRow.tablePosition(), 300);
    EXPECT_EQ(textRow.magic(), "6D783F3C");

    WrittenRow clip{{.entryIndex = 2,
                     .tablePosition = -5,
                     .pathId = 3,
                     .entryOffset = 80,
                     .entrySize = 24,
                     .entryClassId = ClassId::audioClip},
                    {}};
    clip.found.entryOffset = 123456;
    clip.found.entrySize = 5000;
    // A window in the companion file is written as "resS: 123456", which only companionOffset
    // reads as a number.
    clip.found.entryInResS = true;
    clip.found.entryInfo = "OGGVORBIS";
    const RowCells clipCells = cellsOf(clip);
    const RowFields clipRow(clipCells);
    EXPECT_EQ(clipRow.companionOffset(), 123456);
    EXPECT_EQ(clipRow.size(), 5000);
    EXPECT_EQ(clipRow.classId(), ClassId::audioClip);
    // A negative table position survives the round trip through text.
    EXPECT_EQ(clipRow.tablePosition(), -5);
    EXPECT_THROW(clipRow.offset(), CellTextError); // "resS: 123456" is no position in the file
}

// Only the field asked for is read: a damaged cell fails its own field with the cell's text.
TEST(RowFields, ADamagedCellFailsOnlyItsOwnField) {
    const std::array<std::string_view, 7> cells = {
        "12", "level0/a.tex", "x9", "+40", "28 (Texture2D - DXT5)", "", "ABCD"};
    const RowFields row(cells);
    EXPECT_EQ(row.entryNumber(), 12);
    // "+40" is accepted as 40. The empty table position cell and "x9" both throw when their fields
    // are read.
    EXPECT_EQ(row.size(), 40);
    EXPECT_EQ(row.classId(), ClassId::texture2D);
    EXPECT_EQ(row.magic(), "ABCD");
    try {
        row.offset();
        FAIL() << "an OFFSET of 'x9' was read as a number";
    } catch (const CellTextError& error) {
        EXPECT_STREQ(error.what(), "'x9' is not a valid integer value");
    }
    EXPECT_THROW(row.tablePosition(), CellTextError);
}
