/*
 * Builds the text row shown for one object table entry. buildObjectRow starts from the entry's
 * window, checks it against the file image, and lets the classifier fill an EntryClassification.
 * writeRowCells then writes the seven cells in column order into one RowCells buffer. A damaged
 * object does not stop the row: its DamagedFileError becomes the row's problem text and the cells
 * are still written from the classification as it stands. Object names pass through
 * appendDisplayName, which keeps valid UTF-8 and percent-escapes everything else. The remaining
 * functions derive file names and label and log texts.
 */
#include "assets/ObjectRow.h"

#include "assets/AssetsErrors.h"
#include "assets/ClassIds.h"
#include "assets/Classifier.h"
#include "assets/NameTables.h"
#include "assets/PrintableText.h"

#include <algorithm>
#include <charconv>

namespace tarnwick {

const std::array<std::string_view, 7> columnHeaders = {"№",    "FILENAME", "OFFSET", "SIZE",
                                                       "TYPE", "INFO",     "MAGIC"};

void RowCells::addNumber(int64_t value) {
    // 24 bytes hold any int64_t in decimal (at most 19 digits and a sign), so to_chars cannot run
    // out of room and its ptr marks the end of the digits.
    char buffer[24];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text_.append(buffer, static_cast<std::size_t>(end - buffer));
}

void RowCells::replaceInCurrentCell(char from, char to) {
    // starts_[filled_] is where the cell being written began: endCell stores each end at the next
    // slot, and starts_[0] stays 0, so only the current cell is changed.
    std::replace(text_.begin() + starts_[filled_], text_.end(), from, to);
}

namespace {

// Upper-case hex, padded to at least six digits: 0x1a2b gives "1a2b", then "1A2B", then "001A2B".
// Seven or eight digits stay unpadded, and the 9-byte buffer fits the eight digits of any
// uint32_t.
std::string magicText(uint32_t magic) {
    char buffer[9];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magic, 16).ptr;
    std::string text(buffer, end);
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    if (text.size() < 6)
        text.insert(0, 6 - text.size(), '0');
    return text;
}

// Writes "N (name)" or "N (name - detail)". A Texture2D always gets its format as the detail;
// other classes get entryInfo only when their data lies in a companion file.
void addTypeText(RowCells& cells, int32_t classId, const EntryClassification& found) {
    cells.addNumber(classId);
    cells.add(" (");
    cells.add(classIdName(classId));
    // A texture is described by its format wherever its pixels lie.
    if (found.entryInResS && classId != ClassId::texture2D) {
        cells.add(" - ");
        cells.add(found.entryInfo);
    }
    if (classId == ClassId::texture2D) {
        cells.add(" - ");
        cells.add(textureFormatName(found.textureFormat, found.textureNumbering));
    }
    cells.add(')');
}

// A printable ASCII character: neither a control character nor part of a longer UTF-8 sequence.
bool isPlainAscii(char c) {
    return static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F;
}

bool isPlainAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return isPlainAscii(c); });
}

// Writes "base/name" followed by the extension. Without a name, the base name and path id stand
// in: base "level0", path id 42, no extension and class id 49 give "level0/level0_42.49".
void addEntryPath(RowCells& cells, std::string& scratch, std::string_view baseName,
                  const TableEntry& entry, const EntryClassification& found) {
    cells.add(baseName);
    cells.add('/');
    if (found.entryName.empty()) {
        cells.add(baseName);
        cells.add('_');
        cells.addNumber(entry.pathId);
    } else if (isPlainAsciiText(found.entryName)) {
        cells.add(found.entryName);
    } else {
        scratch.clear();
        appendDisplayName(scratch, found.entryName);
        cells.add(scratch);
    }
    if (found.entryExt.empty()) {
        cells.add('.');
        cells.addNumber(entry.entryClassId);
    } else {
        cells.add(found.entryExt);
    }
    // Only this cell's ':' become '_', the same replacement folderNameInCells applies, so the
    // folder prefix here matches what checkRelativePath expects.
    cells.replaceInCurrentCell(':', '_');
}

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text) {
    // Callers must pass non-empty text, since byte(0) is read unchecked; appendDisplayName calls
    // it only after finding a non-ASCII byte.
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    std::size_t length;
    uint32_t codePoint;
    if (lead < 0x80)
        return 1;
    // Lead bytes 0x80 to 0xC1 (stray continuations and overlong 2-byte forms) and 0xF5 to 0xFF
    // fall to the final else and return 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name counts as invalid, so its lead byte gets escaped.
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    // Example: E0 80 80 decodes to 0, which needs only one byte, so it is overlong and rejected.
    // ED A0 80 decodes to 0xD800, a surrogate, and is rejected as invalid.
    const bool overlong =
        (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool invalid = codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF);
    return overlong || invalid ? 0 : length;
}

} // namespace

void appendDisplayName(std::string& out, std::string_view rawName) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto appendEscaped = [&](std::string_view bytes) {
        for (char c : bytes) {
            const auto byte = static_cast<uint8_t>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    };
    // Each round copies a run of printable ASCII, then handles one sequence at the first other
    // byte. A C0 byte or DEL is a valid 1-byte sequence that hasControlCharacter flags, so "a\x01"
    // becomes "a%01". C2 85 is valid but a C1 control, so it becomes "%C2%85". C3 A9 is kept.
    while (!rawName.empty()) {
        const std::size_t plainRun =
            static_cast<std::size_t>(std::find_if_not(rawName.begin(), rawName.end(),
                                                      [](char c) { return isPlainAscii(c); }) -
                                     rawName.begin());
        out.append(rawName.substr(0, plainRun));
        rawName.remove_prefix(plainRun);
        if (rawName.empty())
            return;
        const std::size_t length = utf8SequenceLength(rawName);
        // An invalid byte still takes one byte, so the loop always advances: "\xFFx" becomes
        // "%FFx", and the x is read in the next round.
        const std::string_view next = rawName.substr(0, std::max<std::size_t>(length, 1));
        if (length == 0 || hasControlCharacter(next))
            appendEscaped(next);
        else
            out.append(next);
        rawName.remove_prefix(next.size());
    }
}

std::string displayName(std::string_view rawName) {
    std::string shown;
    appendDisplayName(shown, rawName);
    return shown;
}

ObjectRow buildObjectRow(std::span<const uint8_t> image, const TableEntry& entry,
                         std::string_view assetsBaseName) {
    ObjectRow row;
    buildObjectRow(row, image, entry, assetsBaseName);
    return row;
}

void buildObjectRow(ObjectRow& row, std::span<const uint8_t> image, const TableEntry& entry,
                    std::string_view assetsBaseName) {
    // The cells are cleared and all fields are reset before anything can fail, so a reused row
    // keeps nothing from the previous entry.
    EntryClassification found = entryWindowOf(entry);
    row.cells.clear();
    row.problem = objectWindowProblem(entry, image.size());
    row.objectInFile = row.problem.empty();
    // Classifying runs only when the object lies inside the image. Only DamagedFileError is
    // caught; any other exception leaves the function.
    if (row.problem.empty()) {
        try {
            distTYPE(image, entry.entryClassId, found);
        } catch (const DamagedFileError& error) {
            row.problem = "entry " + std::to_string(entry.entryIndex) + ": " + error.what();
        }
    }
    writeRowCells(row.cells, entry, found, assetsBaseName);
}

// `cells` must be empty, because this appends without clearing. The seven endCell calls fill
// starts_[1] to starts_[7], which cell(6) needs.
void writeRowCells(RowCells& cells, const TableEntry& entry, const EntryClassification& found,
                   std::string_view assetsBaseName) {
    std::string scratch;
    cells.addNumber(entry.entryIndex);
    cells.endCell();
    addEntryPath(cells, scratch, assetsBaseName, entry, found);
    cells.endCell();
    // Data in a companion file is shown as "companion: offset", so the offset is read as a
    // position in that file.
    if (found.entryInResS) {
        cells.add(found.companion);
        cells.add(": ");
    }
    cells.addNumber(found.entryOffset);
    cells.endCell();
    cells.addNumber(found.entrySize);
    cells.endCell();
    addTypeText(cells, entry.entryClassId, found);
    cells.endCell();
    cells.addNumber(entry.tablePosition);
    cells.endCell();
    // Only TextAsset rows get a magic; every other row still ends an empty seventh cell.
    if (entry.entryClassId == ClassId::textAsset)
        cells.add(magicText(found.textMagic));
    cells.endCell();
}

std::string fileNameOf(std::string_view filePath) {
    // Both separators count: "a\\b/c.assets" gives "c.assets".
    const std::size_t slash = filePath.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? filePath : filePath.substr(slash + 1));
}

std::string assetsBaseNameOf(std::string_view filePath) {
    std::string name = fileNameOf(filePath);
    // Only the last extension goes: "x.assets.bak" gives "x.assets". A name starting with its only
    // dot, such as ".x", becomes empty.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::array<std::string, 4> fileInfoTexts(const TableLocation& table) {
    if (!table.serialized)
        return {"File Size:", "BIAS:", "Version: ", "Files: "};
    return {"File Size: " + std::to_string(table.header.fileSize),
            "BIAS: " + std::to_string(table.header.dataOffset),
            "Version: " + table.header.versionString,
            "Files: " + std::to_string(table.objectCount)};
}

std::string openLogLine(std::string_view filePath, int32_t objectCount) {
    return fileNameOf(filePath) + " -> FILES=" + std::to_string(objectCount);
}

std::string entryErrorLogLine(int32_t entryIndex) {
    return std::to_string(entryIndex) + "->ERROR";
}

std::string problemLogLine(std::string_view filePath, std::string_view problem) {
    return fileNameOf(filePath) + ": " + std::string(problem);
}

} // namespace tarnwick
