/*
 * Tests buildObjectRow, which turns one decoded table entry into seven text cells plus a problem
 * string, together with the name, log-line and file-info helpers beside it. Each row test builds a
 * version-9 file in memory with AssetsBuilder, finds its table with locateTable, decodes entry 1
 * with decodeEntry and hands the result on. Each step takes the previous one's output, so the
 * order is fixed. Expected offsets are written relative to where the builder placed the object,
 * because only the builder knows the layout.
 */
#include "assets/ObjectRow.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Copies all seven columns so a whole row can be compared by index. By the assertions below, 0 is
// the entry number, 1 the file name, 2 the offset, 3 the size, 4 the type, 5 the builder's
// firstEntry and 6 the magic.
std::vector<std::string> cellsOf(const ObjectRow& row) {
    std::vector<std::string> cells;
    for (int column = 0; column < 7; ++column)
        cells.emplace_back(row.cells.cell(column));
    return cells;
}

// Builds a version-9 file with one object and returns its row.
ObjectRow onlyRow(int32_t classId, std::vector<uint8_t> data, int64_t pathId = 17,
                  std::string_view baseName = "sharedassets0") {
    // Entries are numbered from 1, so the single added object is entry 1.
    const BuiltAssets built = AssetsBuilder(9).add(classId, std::move(data), pathId).build();
    const TableLocation table = locateTable(built.bytes);
    return buildObjectRow(built.bytes, decodeEntry(built.bytes, table, 1), baseName);
}

TEST(ObjectRow, CellTextsOfEachKindOfObject) {
    struct Case {
        const char* label;
        int32_t classId;
        std::vector<uint8_t> data;
        std::vector<std::string> expected; // FILENAME, OFFSET(rel or literal), SIZE, TYPE, MAGIC
    };
    // Format 12 is named "DXT5" by the texture name table, which is where the type cell's suffix
    // comes from.
    TextureSpec dxt5;
    dxt5.format = 12;
    // An object without a name becomes base_pathId.classId. A named one gets its display name and
    // an extension chosen by class or content: a text asset starting "<con" gets .conversation,
    // other text gets .txt. The texture's size is its data minus the 12 bytes before the offset.
    // Streamed audio shows a literal "resS: 1234" offset. An unknown class shows empty
    // parentheses.
    const Case cases[] = {
        {"unnamedGameObject",
         1,
         std::vector<uint8_t>(12, 0),
         {"sharedassets0/sharedassets0_17.1", "+0", "12", "1 (GameObject)", ""}},
        {"textAsset",
         49,
         textAsset("Intro", "<con x"),
         {"sharedassets0/Intro.conversation", "+16", "6", "49 (TextAsset)", "6E6F633C"}},
        {"shortText",
         49,
         textAsset("Short", "ab"),
         {"sharedassets0/Short.txt", "+16", "2", "49 (TextAsset)", "006261"}},
        {"texture",
         28,
         texture("Atlas:1", dxt5),
         {"sharedassets0/Atlas_1.tex", "+12", std::to_string(texture("Atlas:1", dxt5).size() - 12),
          "28 (Texture2D - DXT5)", ""}},
        {"resSAudio",
         83,
         audioInResS("Theme", 14, 5000, 1234),
         {"sharedassets0/Theme.ogg", "resS: 1234", "5000", "83 (AudioClip - OGGVORBIS)", ""}},
        {"unknownClass",
         999,
         std::vector<uint8_t>(4, 0),
         {"sharedassets0/sharedassets0_17.999", "+0", "4", "999 ()", ""}},
        {"colonsEverywhere",
         21,
         namedObject("a:b:c", std::vector<uint8_t>(4, 0)),
         {"sharedassets0/a_b_c.mat", "+12", "4", "21 (Material)", ""}},
    };
    for (const Case& c : cases) {
        const BuiltAssets built = AssetsBuilder(9).add(c.classId, c.data, 17).build();
        const TableLocation table = locateTable(built.bytes);
        const ObjectRow row =
            buildObjectRow(built.bytes, decodeEntry(built.bytes, table, 1), "sharedassets0");
        const std::vector<std::string> cells = cellsOf(row);
        // A leading '+' marks an offset relative to the object's start. std::stoi reads "+16" as
        // 16, which is added to objectOffsets[0]; any other text, such as "resS: 1234", is
        // compared literally.
        const std::string offset =
            c.expected[1].starts_with('+')
                ? std::to_string(built.objectOffsets[0] + std::stoi(c.expected[1]))
                : c.expected[1];
        EXPECT_EQ(row.problem, "") << c.label;
        EXPECT_EQ(cells[0], "1") << c.label;
        EXPECT_EQ(cells[1], c.expected[0]) << c.label;
        EXPECT_EQ(cells[2], offset) << c.label;
        EXPECT_EQ(cells[3], c.expected[2]) << c.label;
        EXPECT_EQ(cells[4], c.expected[3]) << c.label;
        // Cell 5 is compared with the builder's firstEntry value, not with anything about the
        // object.
        EXPECT_EQ(cells[5], std::to_string(built.firstEntry)) << c.label;
        EXPECT_EQ(cells[6], c.expected[4]) << c.label;
    }
}

// Colons in the base name become underscores in both the folder part and the file prefix.
TEST(ObjectRow, ColonInTheBaseNameIsReplacedToo) {
    const ObjectRow row = onlyRow(1, std::vector<uint8_t>(4, 0), 3, "a:b");
    EXPECT_EQ(row.cells.cell(colFilename), "a_b/a_b_3.1");
}

// A path id of 0xFFFFFFFF is shown as -1, so in this file version the low 32 bits are shown as a
// signed number.
TEST(ObjectRow, PathIdWithAllLowBitsSetIsMinusOne) {
    const ObjectRow row = onlyRow(1, std::vector<uint8_t>(4, 0), 0xFFFFFFFFLL);
    EXPECT_EQ(row.cells.cell(colFilename), "sharedassets0/sharedassets0_-1.1");
}

TEST(ObjectRow, DamagedObjectIsListedWithDefaultsAndNamed) {
    // The body is only four bytes, holding the value 1000. The row must still come out, with the
    // default file name and the real size, while the problem text names entry 1.
    const ObjectRow row = onlyRow(21, Bytes().i32(1000).take());
    EXPECT_NE(row.problem.find("entry 1"), std::string::npos);
    EXPECT_EQ(row.cells.cell(colFilename), "sharedassets0/sharedassets0_17.21");
    EXPECT_EQ(row.cells.cell(colSize), "4");
}

TEST(ObjectRow, ObjectOutsideTheFileIsNotClassified) {
    BuiltAssets built = AssetsBuilder(9).add(49, textAsset("T", "hello")).build();
    // Overwrites the entry's size field at firstEntry + 8 with 2^30, before locateTable, so the
    // decoded entry sees the patched size.
    putI32LE(built.bytes, built.firstEntry + 8, 1 << 30);
    const TableLocation table = locateTable(built.bytes);
    const ObjectRow row = buildObjectRow(built.bytes, decodeEntry(built.bytes, table, 1), "f");
    EXPECT_NE(row.problem.find("outside the file"), std::string::npos);
    EXPECT_EQ(row.cells.cell(colSize), std::to_string(1 << 30));
    // An object outside the file is not read for classification, so its magic cell is zeros.
    EXPECT_EQ(row.cells.cell(colMagic), "000000");
}

TEST(ObjectRow, DisplayNameKeepsUtf8AndMarksBadBytes) {
    // Valid UTF-8 passes through unchanged. Each byte of a truncated, invalid, overlong or
    // surrogate sequence is written as %XX, so no partial character reaches the output.
    EXPECT_EQ(displayName("Логотип"), "Логотип");
    EXPECT_EQ(displayName("ab\xC3("), "ab%C3(");
    EXPECT_EQ(displayName("\xFF\xFE"), "%FF%FE");
    EXPECT_EQ(displayName("\xE0\x80\x80"), "%E0%80%80"); // overlong
    EXPECT_EQ(displayName("\xED\xA0\x80"), "%ED%A0%80"); // surrogate
}

// Control characters would split a row, colour the terminal or make odd file names; names that
// differ only there keep apart.
TEST(ObjectRow, DisplayNameMarksControlCharacters) {
    // C0 controls, DEL and the two-byte C1 control all become %XX per byte. Printable non-ASCII
    // such as the no-break space, and ASCII up to '~', stay as they are.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ctl\n\x01\x1B[31mred\t\x7F", "ctl%0A%01%1B[31mred%09%7F"},
        {"a\nb", "a%0Ab"},
        {"a\tb", "a%09b"},
        {"a\rb", "a%0Db"},
        {"csi\xC2\x9B", "csi%C2%9B"},             // U+009B, a C1 control
        {"\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"}, // U+00A0 and U+00E9 stay
        {"tilde~ ok", "tilde~ ok"},
    };
    for (const auto& [raw, shown] : cases)
        EXPECT_EQ(displayName(raw), shown) << shown;
    // The same marking must reach the file-name cell of a real row, not just the bare helper.
    const BuiltAssets built = AssetsBuilder(9).add(49, textAsset("a\tb", "x")).build();
    const ObjectRow row =
        buildObjectRow(built.bytes, decodeEntry(built.bytes, locateTable(built.bytes), 1), "f");
    EXPECT_TRUE(row.cells.cell(colFilename).starts_with("f/a%09b.")) << row.cells.cell(colFilename);
}

TEST(ObjectRow, BaseNameAndFileInfo) {
    // Only the folder and the last extension are stripped, so "level1.backup.assets" keeps
    // ".backup". A name without an extension is kept whole.
    EXPECT_EQ(assetsBaseNameOf("/games/x/sharedassets0.assets"), "sharedassets0");
    EXPECT_EQ(assetsBaseNameOf("mainData"), "mainData");
    EXPECT_EQ(assetsBaseNameOf("/a/level1.backup.assets"), "level1.backup");
    EXPECT_EQ(openLogLine("/games/x/sharedassets0.assets", 1234),
              "sharedassets0.assets -> FILES=1234");
    EXPECT_EQ(entryErrorLogLine(17), "17->ERROR");

    const BuiltAssets built =
        AssetsBuilder(9, "3.4.0f5").dataOffset(4096).add(1, {0, 0, 0, 0}).build();
    const auto texts = fileInfoTexts(locateTable(built.bytes));
    EXPECT_EQ(texts[0], "File Size: " + std::to_string(built.bytes.size()));
    EXPECT_EQ(texts[1], "BIAS: 4096");
    EXPECT_EQ(texts[2], "Version: 3.4.0f5");
    EXPECT_EQ(texts[3], "Files: 1");
}

} // namespace
