/*
 * Resolves a row's INFO cell to an entry of the object table, classifies that object again and
 * checks that it still matches the row's OFFSET and SIZE. Cell and row mismatches are reported as
 * CellTextError. Damage found in the object is reported as DamagedFileError, prefixed with the
 * entry's index. The entry's window is checked against the image size before the classifier runs.
 */
#include "import/RowObject.h"

#include "assets/AssetsErrors.h"

#include <string>

namespace tarnwick {

namespace {

std::string number(int64_t value) {
    return std::to_string(value);
}

// Turns a byte position into a 1-based entry index. For example, with firstEntry 100 and
// entryLength 20, position 140 gives distance 40 and index 3. Positions before the table, between
// entries or past readableCount are refused. The sums are done in 64 bits so the subtraction
// cannot overflow.
int32_t entryIndexAt(const TableLocation& table, int32_t tablePosition) {
    const int64_t distance = int64_t{tablePosition} - static_cast<int64_t>(table.firstEntry);
    const auto length = static_cast<int64_t>(table.entryLength);
    if (distance < 0 || distance % length != 0 || distance / length >= table.readableCount)
        throw CellTextError("INFO " + number(tablePosition) +
                            " is not the position of an entry of the object table (" +
                            number(table.readableCount) + " entries of " + number(length) +
                            " bytes from position " +
                            number(static_cast<int64_t>(table.firstEntry)) + ")");
    return static_cast<int32_t>(distance / length) + 1;
}

} // namespace

RowObject findRowObject(std::span<const uint8_t> image, int32_t tablePosition, int32_t rowOffset,
                        int32_t rowSize) {
    RowObject object;
    object.table = locateTable(image);
    object.entry = decodeEntry(image, object.table, entryIndexAt(object.table, tablePosition));
    // Checked first, so distTYPE never reads a window that runs past the image.
    const std::string problem = objectWindowProblem(object.entry, image.size());
    if (!problem.empty())
        throw DamagedFileError(problem);
    object.found = entryWindowOf(object.entry);
    try {
        // Classification fills `found`; its errors are rethrown below with the entry's index in
        // front.
        distTYPE(image, object.entry.entryClassId, object.found);
    } catch (const DamagedFileError& error) {
        throw DamagedFileError("entry " + number(object.entry.entryIndex) + ": " + error.what());
    }
    // Data kept in the companion file cannot be overwritten inside the image.
    if (object.found.entryInResS)
        throw CellTextError("entry " + number(object.entry.entryIndex) +
                            ": the object's data lies in the ." + object.found.companion +
                            " file, not in the assets file");
    // Both values must match; a list shown before an earlier import of this object fails here.
    if (object.found.entryOffset != rowOffset || object.found.entrySize != rowSize)
        throw CellTextError("entry " + number(object.entry.entryIndex) + ": the row shows OFFSET " +
                            number(rowOffset) + " and SIZE " + number(rowSize) +
                            ", but its object's data now lies at " +
                            number(object.found.entryOffset) + " with size " +
                            number(object.found.entrySize) +
                            "; the list is out of date, open the file again");
    return object;
}

} // namespace tarnwick
