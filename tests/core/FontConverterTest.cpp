/*
 * Tests FONTS_convert on font objects serialized by the fixture fontData(FontSpec). It returns a
 * file extension, the bytes to save, log lines about the font and kerning tables, and a dump of
 * fields as name=value lines ending in CR LF. A plain font gives its embedded m_FontData as .ttf.
 * A font with character rects or kerning values gives the whole object as .fnt, and the dump stops
 * at that table's size. Damaged objects throw DamagedFileError naming the field being read.
 */
#include "export/FontConverter.h"
#include "assets/AssetsErrors.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// This path appears verbatim in the expected log lines.
const std::string path = "level0/Arial.font_raw";

// Splits on CR LF. end is set inside the loop condition, and start moves past each separator. Text
// left after the last CR LF makes start differ from the size, and the expectation fails. Empty
// text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

TEST(FontConverter, AnOrdinaryFontGivesItsTrueTypeDataAndAFullDump) {
    FontSpec spec;
    spec.fontData = {0, 1, 0, 0, 'g', 'l', 'y', 'f'};
    // Default FontSpec values appear in the dump, such as m_AsciiStartOffset=32 and the material
    // and texture PathIDs 7 and 8.
    const FontConversion result = FONTS_convert(fontData(spec), path);
    EXPECT_EQ(result.extension, ".ttf");
    EXPECT_EQ(result.fontFile, spec.fontData);
    EXPECT_EQ(result.logLines, (std::vector<std::string>{
                                   "Запись таблицы шрифта level0/Arial.font_raw не найдена!",
                                   "Запись таблицы кернинга level0/Arial.font_raw не найдена!"}));
    // m_LineSpacing prints 0.100000001490116 because the float nearest 0.1 is widened and shown
    // with 15 significant digits.
    EXPECT_EQ(result.debugText, "m_AsciiStartOffset=32\r\n"
                                "m_Kerning=1\r\n"
                                "m_LineSpacing=0.100000001490116\r\n"
                                "m_CharacterSpacing=1\r\n"
                                "m_CharacterPadding=0\r\n"
                                "m_ConvertCase=-2\r\n"
                                "m_DefaultMaterial-m_FileID=0\r\n"
                                "m_DefaultMaterial-m_PathID=7\r\n"
                                "m_CharacterRects-size=0\r\n"
                                "m_Texture-m_FileID=0\r\n"
                                "m_Texture-m_PathID=8\r\n"
                                "m_KerningValues-size=0\r\n"
                                "m_PixelScale=0.5\r\n"
                                "m_FontData-size=8\r\n"
                                "m_FontSize=16\r\n"
                                "m_Ascent=12.75\r\n"
                                "m_DefaultStyle=0\r\n"
                                "m_FontNames-size=1\r\n"
                                "m_FontName[1]=Arial\r\n"
                                "m_FallbackFonts-size=0\r\n"
                                "m_FontRenderingMode=1\r\n");
    // The dump has 18 fixed lines before the names, then one line per name (one here), then the
    // fallback count and the rendering mode.
    EXPECT_EQ(linesOf(result.debugText).size(), 21u);
}

// Name lengths 4 and 5, two short names and no names vary the padding after the names, and font
// sizes of 8, 7 and 0 bytes vary the padding after m_FontData. In every case the fallbacks must
// still read as written.
TEST(FontConverter, NamesArePaddedOnceToAMultipleOfFourBeforeTheFallbacks) {
    struct Case {
        std::vector<std::string> names;
        std::size_t fontBytes;
    };
    for (const Case& c : {Case{{"Abcd"}, 8}, Case{{"Abcde"}, 8}, Case{{"Ab", "Cde"}, 8},
                          Case{{}, 8}, Case{{"Abcde"}, 7}, Case{{"Abcde"}, 0}}) {
        FontSpec spec;
        spec.names = c.names;
        spec.fontData.assign(c.fontBytes, 0x5A);
        spec.fallbacks = {{1, -100}, {2, 300}};
        spec.renderingMode = 3;
        const FontConversion result = FONTS_convert(fontData(spec), path);
        const std::vector<std::string> lines = linesOf(result.debugText);
        // The 6 trailing lines are the fallback count, two lines for each of the two fallbacks,
        // and the rendering mode.
        ASSERT_EQ(lines.size(), 18 + c.names.size() + 6);
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(lines[18 + i], "m_FontName[" + std::to_string(i + 1) + "]=" + c.names[i]);
        const std::size_t after = 18 + c.names.size();
        EXPECT_EQ(lines[after], "m_FallbackFonts-size=2");
        EXPECT_EQ(lines[after + 1], "m_FallbackFonts[1]_m_FileID=1");
        EXPECT_EQ(lines[after + 2], "m_FallbackFonts[1]_m_PathID=-100");
        EXPECT_EQ(lines[after + 3], "m_FallbackFonts[2]_m_FileID=2");
        EXPECT_EQ(lines[after + 4], "m_FallbackFonts[2]_m_PathID=300");
        EXPECT_EQ(lines[after + 5], "m_FontRenderingMode=3");
        // The saved font keeps exactly fontBytes bytes, so padding after m_FontData is never
        // copied into it.
        EXPECT_EQ(result.fontFile.size(), c.fontBytes);
    }
}

// Line indexes follow the dump order: 1 is m_Kerning, 2 m_LineSpacing, 14 m_FontSize and 15
// m_Ascent. 1.0f prints as plain "1", while very small and very large values switch to exponent
// form.
TEST(FontConverter, FloatsUseFifteenSignificantDigitsAndAPoint) {
    FontSpec spec;
    spec.kerning = 1.0f;
    spec.lineSpacing = -2.5e-6f;
    spec.fontSize = 1.0e20f;
    spec.ascent = 3.14159265f;
    const std::vector<std::string> lines = linesOf(FONTS_convert(fontData(spec), path).debugText);
    EXPECT_EQ(lines[1], "m_Kerning=1");
    EXPECT_EQ(lines[2], "m_LineSpacing=-2.49999993684469e-06");
    EXPECT_EQ(lines[14], "m_FontSize=1.00000002004088e+20");
    EXPECT_EQ(lines[15], "m_Ascent=3.14159274101257");
}

// With 3 character rects, the dump ends at the 9th line, m_CharacterRects-size. Only the
// font-table log line is written, and the output is the unchanged object.
TEST(FontConverter, AFontWithACharacterTableKeepsItsWholeObjectAsFnt) {
    FontSpec spec;
    spec.characterRects = 3;
    const std::vector<uint8_t> data = fontData(spec);
    const FontConversion result = FONTS_convert(data, path);
    EXPECT_EQ(result.extension, ".fnt");
    EXPECT_EQ(result.fontFile, data);
    EXPECT_EQ(
        result.logLines,
        (std::vector<std::string>{"Запись таблицы шрифта level0/Arial.font_raw найдена! Извлечение "
                                  "пока не пашет!"}));
    const std::vector<std::string> lines = linesOf(result.debugText);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines.back(), "m_CharacterRects-size=3");
}

// With 2 kerning values, both log lines appear and the dump ends at its 12th line,
// m_KerningValues-size.
TEST(FontConverter, AFontWithAKerningTableKeepsItsWholeObjectAsFnt) {
    FontSpec spec;
    spec.kerningValues = 2;
    const std::vector<uint8_t> data = fontData(spec);
    const FontConversion result = FONTS_convert(data, path);
    EXPECT_EQ(result.extension, ".fnt");
    EXPECT_EQ(result.fontFile, data);
    EXPECT_EQ(result.logLines,
              (std::vector<std::string>{"Запись таблицы шрифта level0/Arial.font_raw не найдена!",
                                        "Запись таблицы кернинга level0/Arial.font_raw найдена! "
                                        "Извлечение пока не пашет!"}));
    const std::vector<std::string> lines = linesOf(result.debugText);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.back(), "m_KerningValues-size=2");
}

TEST(FontConverter, NamesEndAtAZeroByte) {
    FontSpec spec;
    // The stored name is 9 bytes with a zero at index 4. Only "Bold" is shown, and the next line
    // is the fallback count, so the junk bytes are skipped as part of the name.
    spec.names = {std::string("Bold\0Junk", 9)};
    const std::vector<std::string> lines = linesOf(FONTS_convert(fontData(spec), path).debugText);
    EXPECT_EQ(lines[18], "m_FontName[1]=Bold");
    EXPECT_EQ(lines[19], "m_FallbackFonts-size=0");
}

TEST(FontConverter, DamagedObjectsGiveAnErrorNamingTheField) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* field;
    };
    FontSpec spec;
    spec.fontData = {1, 2, 3, 4};
    // The offsets fit the layout fontData makes for this spec with 4 font bytes. At 52 is the size
    // of m_FontData, at 72 the name count, at 76 the first name's length, and at 88 the fallback
    // count. Cutting 2 bytes leaves the final rendering mode incomplete.
    const std::vector<Case> cases = {
        {"font data larger than the object", [](auto& d) { putI32LE(d, 52, 4000); }, "m_FontData"},
        {"negative font data size", [](auto& d) { putI32LE(d, 52, -1); }, "m_FontData"},
        {"cut before the rendering mode", [](auto& d) { d.resize(d.size() - 2); },
         "m_FontRenderingMode"},
        {"cut inside the first fields", [](auto& d) { d.resize(30); },
         "m_DefaultMaterial-m_PathID"},
        {"a huge name count", [](auto& d) { putI32LE(d, 72, 0x7FFFFFFF); }, "m_FontName["},
        {"a negative name length", [](auto& d) { putI32LE(d, 76, -3); }, "m_FontName[1]"},
        {"a huge fallback count", [](auto& d) { putI32LE(d, 88, 0x7FFFFFFF); },
         "m_FallbackFonts[1]_m_PathID"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = fontData(spec);
        c.damage(data);
        try {
            FONTS_convert(data, path);
            // ADD_FAILURE records a miss without leaving the loop, so the remaining damage cases
            // still run.
            ADD_FAILURE() << c.what;
        } catch (const DamagedFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.field), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

} // namespace
