#pragma once

#include "assets/AssetsTable.h"
#include "assets/Classifier.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// The object a list row stands for, found through the row's INFO cell (the position of its
// table entry) and classified again.
struct RowObject {
    TableLocation table;
    TableEntry entry;          // the entry as the image holds it now
    EntryClassification found; // the data window the classifier finds in the object
};

// Finds and classifies the object of the entry at `tablePosition` and checks that its data
// window is the one the row shows (`rowOffset`, `rowSize`). Throws CellTextError when the
// position is not an entry of the table or the row no longer matches the object, and
// DamagedFileError when the object cannot be classified.
RowObject findRowObject(std::span<const uint8_t> image, int32_t tablePosition, int32_t rowOffset,
                        int32_t rowSize);

} // namespace tarnwick
