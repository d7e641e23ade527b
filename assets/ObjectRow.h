#pragma once

#include "assets/AssetsTable.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// Columns of the object list, as every command addresses them.
enum Column : int {
    colNumber = 0,
    colFilename = 1,
    colOffset = 2,
    colSize = 3,
    colType = 4,
    colInfo = 5,
    colMagic = 6,
    columnCount = 8
};

// Header texts of columns 0 to 6.
extern const std::array<std::string_view, 7> columnHeaders;

// The seven cell texts of one row (columns 0 to 6), kept in one buffer so a row costs one
// allocation. Cells are written in column order: add text, then endCell().
class RowCells {
  public:
    RowCells() { text_.reserve(112); }
    std::string_view cell(int column) const {
        return std::string_view(text_).substr(starts_[column],
                                              starts_[column + 1] - starts_[column]);
    }
    void add(std::string_view text) { text_.append(text); }
    void add(char c) { text_.push_back(c); }
    void addNumber(int64_t value);
    // Replaces every `from` in the cell being written.
    void replaceInCurrentCell(char from, char to);
    void endCell() { starts_[++filled_] = static_cast<uint32_t>(text_.size()); }
    void append(std::string_view cellText) {
        add(cellText);
        endCell();
    }
    // Empties the row for the next one, keeping its buffer.
    void clear() {
        text_.clear();
        filled_ = 0;
    }
    // The texts of all cells written, end to end.
    std::string_view text() const { return text_; }

  private:
    std::string text_;
    std::array<uint32_t, 8> starts_{};
    int filled_ = 0;
};

struct ObjectRow {
    RowCells cells;
    // Empty when the entry was classified; otherwise why not ("entry 17: ...").
    std::string problem;
    // False when the entry's object lies outside the file, so nothing of it could be read.
    bool objectInFile = true;
};

// Builds the row of one table entry: classification, default name and extension, cell texts.
ObjectRow buildObjectRow(std::span<const uint8_t> image, const TableEntry& entry,
                         std::string_view assetsBaseName);
// The same into `row`, whose buffers are reused.
void buildObjectRow(ObjectRow& row, std::span<const uint8_t> image, const TableEntry& entry,
                    std::string_view assetsBaseName);

struct EntryClassification;

// Writes the seven cells of an entry as classified.
void writeRowCells(RowCells& cells, const TableEntry& entry, const EntryClassification& found,
                   std::string_view assetsBaseName);

// The opened file's name without folder and without its last extension.
std::string assetsBaseNameOf(std::string_view filePath);

// The file name without its folder.
std::string fileNameOf(std::string_view filePath);

// An object name as shown and as its files are named: valid UTF-8 stays as it is; every byte that
// is not part of a valid UTF-8 sequence, and every byte of a control character (C0, DEL, C1), is
// written as '%' and two upper-case hex digits, so the name stays usable, stable and one line,
// and names that differ only there stay apart.
std::string displayName(std::string_view rawName);
void appendDisplayName(std::string& out, std::string_view rawName);

// The texts of the File Info labels after an open: "File Size: ", "BIAS: ", "Version: ", "Files: ".
// A file that is no serialized file leaves them without values, as they are before any open.
std::array<std::string, 4> fileInfoTexts(const TableLocation& table);

// The open command's log line: "NAME -> FILES=N".
std::string openLogLine(std::string_view filePath, int32_t objectCount);

// The log line of an entry the classifier could not handle: "N->ERROR".
std::string entryErrorLogLine(int32_t entryIndex);

// A line that reports damage or an unsupported layout, naming the file: "NAME: problem".
std::string problemLogLine(std::string_view filePath, std::string_view problem);

} // namespace tarnwick
