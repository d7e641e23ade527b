// Any byte string as an assets file: locate the table, then decode and classify every entry and
// build its row, as an open does. A classified object's data window lies inside the object (or,
// for a sound in the .resS file, is not negative), since extraction writes exactly that window.
#include "FuzzInput.h"

#include "assets/AssetsErrors.h"
#include "assets/Classifier.h"
#include "assets/ObjectRow.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

void checkWindow(std::span<const uint8_t> image, const TableEntry& entry, const ObjectRow& row) {
    if (!objectWindowProblem(entry, image.size()).empty()) {
        require(!row.problem.empty(), "an object outside the file is reported");
        return;
    }
    EntryClassification found = entryWindowOf(entry);
    try {
        distTYPE(image, entry.entryClassId, found);
    } catch (const DamagedFileError&) {
        require(!row.problem.empty(), "an object the classifier refuses is reported");
        return;
    }
    require(row.problem.empty(), "a classified object is no problem");
    if (found.entryInResS) {
        require(found.entryOffset >= 0 && found.entrySize >= 0, "a .resS window is not negative");
        return;
    }
    require(found.entryOffset >= entry.entryOffset && found.entrySize >= 0 &&
                int64_t{found.entryOffset} + found.entrySize <=
                    int64_t{entry.entryOffset} + entry.entrySize,
            "the data window lies inside the object");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> image(data, size);
    const TableLocation table = locateTable(image);
    for (int32_t i = 1; i <= table.readableCount && i <= 100000; ++i) {
        const TableEntry entry = decodeEntry(image, table, i);
        checkWindow(image, entry, buildObjectRow(image, entry, "fuzz"));
    }
    return 0;
}
