#pragma once

#include "assets/AssetsTable.h"
#include "assets/ObjectInfo.h"
#include "assets/ObjectRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// Finds the objects of an opened file. Formats 16 to 22, and older files that carry type trees,
// are read into a SerializedFile kept in `model`; the table values the File Info box and the
// log show are taken from it. Every other file is located by locateTable. A format newer than
// 22 is refused: no entries, and a problem naming the format. Never throws.
TableLocation locateObjects(std::span<const uint8_t> image);

// The row of entry `entryIndex` (1 to readableCount), through the model when there is one.
ObjectRow buildListedRow(std::span<const uint8_t> image, const TableLocation& table,
                         int32_t entryIndex, std::string_view assetsBaseName);
// The same into `row`, whose buffers are reused.
void buildListedRow(ObjectRow& row, std::span<const uint8_t> image, const TableLocation& table,
                    int32_t entryIndex, std::string_view assetsBaseName);

// The row of entry `entryIndex` (1 to the number of objects) of a file read through its model.
ObjectRow buildModelRow(std::span<const uint8_t> image, const SerializedFile& file,
                        int32_t entryIndex, std::string_view assetsBaseName);
// The same row written into `row`, reusing its buffers.
void buildModelRow(ObjectRow& row, std::span<const uint8_t> image, const SerializedFile& file,
                   int32_t entryIndex, std::string_view assetsBaseName);

// The part of an object its row shows and raw extraction writes, inside the object's bytes: the
// whole object, or in a release layout, for a class that starts with its name, what follows the
// name (as the table reader shows older files). DamagedFileError when the name field is longer
// than the object.
ByteRange listedObjectWindow(std::span<const uint8_t> object, int32_t classId,
                             const ObjectContext& context);

} // namespace tarnwick
