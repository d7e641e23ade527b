/*
 * Dumps a Font object's fields as "key=value" text and pulls out its embedded font file.
 * FONTS_convert walks the fields in their stored order through one FieldDump, whose reader
 * position is the only state the steps share. Each call checks that its bytes are there, reads
 * them and appends a line, so the calls must follow the object's layout exactly. Counts returned
 * by integer steer what comes next: a nonzero character or kerning table count ends the walk and
 * keeps the whole object, otherwise the font bytes and trailing fields are read.
 */
#include "export/FontConverter.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"

#include <charconv>

namespace tarnwick {

namespace {

std::string floatText(float value) {
    char buffer[40];
    // std::to_chars ignores the locale, so the decimal point is always "."; 15 significant digits
    // in general format fit well inside the 40-byte buffer, exponent included.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                   std::chars_format::general, 15)
                         .ptr;
    return std::string(buffer, end);
}

// Reads the fields in order and writes one "key=value" line per field.
class FieldDump {
  public:
    // Owns the read position and the text built so far; every reading method advances the same
    // reader, so the order of calls is the field order.
    explicit FieldDump(std::span<const uint8_t> data) : reader_(data) {}

    // Returns the value as well as logging it, so callers can use counts and flags to choose the
    // following reads.
    int32_t integer(std::string_view key) {
        require(4, key);
        const int32_t value = reader_.readI32LE();
        line(key, std::to_string(value));
        return value;
    }
    void real(std::string_view key) {
        require(4, key);
        line(key, floatText(reader_.readF32LE()));
    }
    std::span<const uint8_t> bytes(int32_t count, std::string_view key) {
        // A negative count is refused here because casting it to size_t would turn it into a huge
        // length.
        if (count < 0)
            throw DamagedFileError("the font object declares a negative length " +
                                   std::to_string(count) + " for " + std::string(key));
        require(static_cast<std::size_t>(count), key);
        return reader_.readBytes(static_cast<std::size_t>(count));
    }
    // Names end at a zero byte, as a line of text would.
    void name(int index) {
        const std::string key = "m_FontName[" + std::to_string(index) + "]";
        require(4, key);
        // A name is a 4-byte length followed by that many bytes; the length itself is checked
        // before it is read.
        const std::span<const uint8_t> raw = bytes(reader_.readI32LE(), key);
        std::string text(raw.begin(), raw.end());
        // Cuts at the first zero byte: for raw bytes "Arial" followed by two zeros the line holds
        // "Arial"; with no zero the whole span is kept.
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        line(key, text);
    }
    // Rounds the position up to a multiple of 4: position 13 moves to 16, position 16 stays put.
    void alignTo4() { reader_.seek((reader_.position() + 3) / 4 * 4); }

    // Moves the text out, so it is called once, after the last field has been read.
    std::string takeText() { return std::move(text_); }

  private:
    void require(std::size_t count, std::string_view key) const {
        // Runs before every read, so a short object throws DamagedFileError naming the field, its
        // size and the position, rather than reading past the end.
        if (!reader_.canRead(count))
            throw DamagedFileError("the font object ends before its field " + std::string(key) +
                                   " (" + std::to_string(count) + " bytes at position " +
                                   std::to_string(reader_.position()) + " of " +
                                   std::to_string(reader_.size()) + ")");
    }
    void line(std::string_view key, std::string_view value) {
        text_.append(key).append("=").append(value).append("\r\n");
    }

    ByteReader reader_;
    std::string text_;
};

// Builds the log line saying whether the named table was found for the extracted file at `path`.
std::string tableLogLine(std::string_view table, std::string_view path, bool found) {
    std::string line = "Запись таблицы ";
    line.append(table).append(" ").append(path);
    line.append(found ? " найдена! Извлечение пока не пашет!" : " не найдена!");
    return line;
}

// Fields after the font data, from m_FontSize to m_FontRenderingMode.
void dumpTrailingFields(FieldDump& dump) {
    dump.real("m_FontSize");
    dump.real("m_Ascent");
    dump.integer("m_DefaultStyle");
    const int32_t names = dump.integer("m_FontNames-size");
    // Entries are numbered from 1 in their keys; a zero or negative count reads no names.
    for (int32_t i = 1; i <= names; ++i)
        dump.name(i);
    // The names are byte strings of any length, so the reader is realigned before the next 4-byte
    // count.
    dump.alignTo4();
    const int32_t fallbacks = dump.integer("m_FallbackFonts-size");
    // Each fallback font is a pair of integers logged under one numbered key prefix.
    for (int32_t i = 1; i <= fallbacks; ++i) {
        const std::string entry = "m_FallbackFonts[" + std::to_string(i) + "]";
        dump.integer(entry + "_m_FileID");
        dump.integer(entry + "_m_PathID");
    }
    dump.integer("m_FontRenderingMode");
}

} // namespace

FontConversion FONTS_convert(std::span<const uint8_t> fontData, std::string_view path) {
    FontConversion result;
    // One dump serves the whole conversion; any field may throw DamagedFileError, which leaves
    // `result` unreturned.
    FieldDump dump(fontData);
    dump.integer("m_AsciiStartOffset");
    dump.real("m_Kerning");
    dump.real("m_LineSpacing");
    dump.integer("m_CharacterSpacing");
    dump.integer("m_CharacterPadding");
    dump.integer("m_ConvertCase");
    dump.integer("m_DefaultMaterial-m_FileID");
    dump.integer("m_DefaultMaterial-m_PathID");

    // A font with a character or kerning table keeps its whole object as ".fnt": the fields
    // after such a table cannot be located yet, so the dump ends at its count.
    const auto keepWholeObject = [&] {
        result.extension = ".fnt";
        result.fontFile.assign(fontData.begin(), fontData.end());
        result.debugText = dump.takeText();
    };
    const bool characterTable = dump.integer("m_CharacterRects-size") != 0;
    // The character table's log line is always added; the kerning line below is added only when no
    // character table stopped the walk.
    result.logLines.push_back(tableLogLine("шрифта", path, characterTable));
    if (characterTable) {
        keepWholeObject();
        return result;
    }

    dump.integer("m_Texture-m_FileID");
    dump.integer("m_Texture-m_PathID");
    const bool kerningTable = dump.integer("m_KerningValues-size") != 0;
    result.logLines.push_back(tableLogLine("кернинга", path, kerningTable));
    if (kerningTable) {
        keepWholeObject();
        return result;
    }

    dump.real("m_PixelScale");
    // The size is read first and then bounds-checked as a byte count, so `font` points into
    // `fontData` and is copied only after the trailing fields have also read cleanly.
    const std::span<const uint8_t> font = dump.bytes(dump.integer("m_FontData-size"), "m_FontData");
    dumpTrailingFields(dump);
    result.extension = ".ttf";
    result.fontFile.assign(font.begin(), font.end());
    result.debugText = dump.takeText();
    return result;
}

} // namespace tarnwick
