#pragma once

// The import a FuzzRebuild input asks for: the image, the row the list builds for one of its
// entries (or that row with one cell replaced) and the replacement file. The regression tests
// replay the target's findings through the same reading.
#include "FuzzInput.h"

#include "assets/AssetsTable.h"
#include "assets/ObjectRow.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::fuzz {

struct RebuildCase {
    std::vector<uint8_t> image;
    RowCells row;
    std::span<const uint8_t> replacement;
    bool fixImport = true;
};

inline RowCells withCell(const RowCells& row, int column, int32_t value) {
    const std::string text = std::to_string(value);
    RowCells changed;
    for (int c = 0; c < 7; ++c)
        changed.append(c == column ? std::string_view(text) : row.cell(c));
    return changed;
}

// None when the image lists no entry to import.
inline std::optional<RebuildCase> rebuildCaseOf(const RebuildInput& input) {
    RebuildCase result;
    result.image.assign(input.image.begin(), input.image.end());
    const TableLocation table = locateTable(result.image);
    if (table.readableCount <= 0)
        return std::nullopt;
    const int32_t index = input.entry % std::min(table.readableCount, 65536) + 1;
    result.row =
        buildObjectRow(result.image, decodeEntry(result.image, table, index), "level0").cells;
    if (input.flags & RebuildInput::replaceCellBit) {
        static constexpr int columns[] = {colOffset, colSize, colInfo};
        result.row = withCell(result.row, columns[input.cellColumn % 3], input.cellValue);
    }
    result.replacement = input.replacement;
    result.fixImport = (input.flags & RebuildInput::fixImportOffBit) == 0;
    return result;
}

} // namespace tarnwick::fuzz
