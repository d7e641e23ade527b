#pragma once

#include "assets/ObjectRow.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tarnwick {

// The typed fields of one row of the object list, read back from the cell texts writeRowCells
// wrote. A field is read when asked, so a command reads only the cells it needs; a cell that does
// not hold its number throws CellTextError "'TEXT' is not a valid integer value".
class RowFields {
  public:
    explicit RowFields(const RowCells& cells);
    // The texts of columns № to MAGIC, as the window's grid holds them.
    explicit RowFields(const std::array<std::string_view, 7>& cells) : cells_(cells) {}

    std::string_view text(Column column) const { return cells_[column]; }

    int32_t entryNumber() const;       // №
    std::string_view filename() const; // FILENAME
    int32_t offset() const;            // OFFSET of data inside the opened file
    int32_t companionOffset() const;   // OFFSET of data in a companion file: "resS: 1234"
    int32_t size() const;              // SIZE
    int32_t classId() const;           // TYPE: the number before "(Texture2D) - DXT5"
    int32_t tablePosition() const;     // INFO: where the entry lies in the object table
    std::string_view magic() const;    // MAGIC: the first bytes of a text asset
  private:
    std::array<std::string_view, 7> cells_;
};

} // namespace tarnwick
