#include "assets/ObjectRow.h"

#include "assets/AssetsErrors.h"
#include "assets/Classifier.h"
#include "assets/NameTables.h"

#include <algorithm>
#include <charconv>

namespace tarnwick {

const std::array<std::string_view, 7> columnHeaders = {"№",    "FILENAME", "OFFSET", "SIZE",
                                                       "TYPE", "INFO",     "MAGIC"};

void RowCells::append(std::string_view cellText) {
    starts_[filled_] = static_cast<uint32_t>(text_.size());
    text_.append(cellText);
    text_.push_back('\0');
    ++filled_;
    starts_[filled_] = static_cast<uint32_t>(text_.size());
}

namespace {

// Small decimal formatting without allocation.
class Decimal {
  public:
    explicit Decimal(int64_t value) {
        end_ = std::to_chars(buffer_, buffer_ + sizeof buffer_, value).ptr;
    }
    std::string_view view() const { return {buffer_, static_cast<std::size_t>(end_ - buffer_)}; }

  private:
    char buffer_[24];
    char* end_;
};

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

std::string typeText(int32_t classId, const EntryClassification& found) {
    std::string text(Decimal(classId).view());
    text += " (";
    text += classIdName(classId);
    if (found.entryInResS) {
        text += " - ";
        text += found.entryInfo;
    }
    if (classId == 28) {
        text += " - ";
        text += textureFormatName(found.textureFormat);
    }
    text += ')';
    return text;
}

std::string entryPathText(std::string_view baseName, const TableEntry& entry,
                          const EntryClassification& found) {
    std::string path(baseName);
    path += '/';
    if (found.entryName.empty()) {
        path += baseName;
        path += '_';
        path += Decimal(entry.pathId).view();
    } else {
        path += displayName(found.entryName);
    }
    if (found.entryExt.empty()) {
        path += '.';
        path += Decimal(entry.entryClassId).view();
    } else {
        path += found.entryExt;
    }
    std::replace(path.begin(), path.end(), ':', '_');
    return path;
}

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    std::size_t length;
    uint32_t codePoint;
    if (lead < 0x80)
        return 1;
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
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool invalid = codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF);
    return overlong || invalid ? 0 : length;
}

} // namespace

std::string displayName(std::string_view rawName) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(rawName.size());
    while (!rawName.empty()) {
        const std::size_t length = utf8SequenceLength(rawName);
        if (length == 0) {
            const auto bad = static_cast<uint8_t>(rawName.front());
            shown += '%';
            shown += hex[bad >> 4];
            shown += hex[bad & 0xF];
            rawName.remove_prefix(1);
        } else {
            shown.append(rawName.substr(0, length));
            rawName.remove_prefix(length);
        }
    }
    return shown;
}

ObjectRow buildObjectRow(std::span<const uint8_t> image, const TableEntry& entry,
                         std::string_view assetsBaseName) {
    ObjectRow row;
    EntryClassification found;
    found.entryOffset = entry.entryOffset;
    found.entrySize = entry.entrySize;
    row.problem = objectWindowProblem(entry, image.size());
    if (row.problem.empty()) {
        try {
            distTYPE(image, entry.entryClassId, found);
        } catch (const DamagedFileError& error) {
            row.problem = "entry " + std::to_string(entry.entryIndex) + ": " + error.what();
        }
    }

    const std::string path = entryPathText(assetsBaseName, entry, found);
    const std::string type = typeText(entry.entryClassId, found);
    std::string offset(found.entryInResS ? "resS: " : "");
    offset += Decimal(found.entryOffset).view();

    row.cells.append(Decimal(entry.entryIndex).view());
    row.cells.append(path);
    row.cells.append(offset);
    row.cells.append(Decimal(found.entrySize).view());
    row.cells.append(type);
    row.cells.append(Decimal(entry.tablePosition).view());
    row.cells.append(entry.entryClassId == 49 ? magicText(found.textMagic) : std::string());
    return row;
}

std::string fileNameOf(std::string_view filePath) {
    const std::size_t slash = filePath.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? filePath : filePath.substr(slash + 1));
}

std::string assetsBaseNameOf(std::string_view filePath) {
    std::string name = fileNameOf(filePath);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::array<std::string, 4> fileInfoTexts(const TableLocation& table) {
    return {"File Size: " + std::to_string(table.header.fileSize),
            "BIAS: " + std::to_string(table.header.dataOffset),
            "Version: " + table.header.versionString,
            "Files: " + std::to_string(table.objectCount)};
}

std::string openLogLine(std::string_view filePath, int32_t objectCount) {
    return fileNameOf(filePath) + " -> FILES=" + std::to_string(objectCount);
}

std::string entryErrorLogLine(int32_t entryIndex) { return std::to_string(entryIndex) + "->ERROR"; }

std::string problemLogLine(std::string_view filePath, std::string_view problem) {
    return fileNameOf(filePath) + ": " + std::string(problem);
}

} // namespace tarnwick
