// The original-format import on any assets image: the row the list builds for one of its entries
// (or that row with its OFFSET, SIZE or INFO cell replaced) and any replacement file. A failure
// leaves the image as it was; a success changes only the object's window or appends a rebuilt
// object, whose table entry the reader then decodes and, where the layout promises it, whose data
// window reads back as the replacement.
#include "RebuildCase.h"

#include "assets/Classifier.h"
#include "assets/RowFields.h"
#include "fixtures/AssetsBuilder.h"
#include "import/RawImport.h"
#include "import/Rebuild.h"

#include <algorithm>
#include <string>

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

const OutputFolder folder{"/app", "level0"};

RawImportOutcome import(std::vector<uint8_t>& image, const RowCells& row,
                        std::span<const uint8_t> replacement, bool fixImport) {
    fixtures::MemoryFileSystem disk;
    disk.put(outputPath(folder, row.cell(colFilename)), {replacement.begin(), replacement.end()});
    return importFromOriginalFormat(image, row, folder, {fixImport}, disk);
}

bool changedOnlyIn(std::span<const uint8_t> before, std::span<const uint8_t> after,
                   std::initializer_list<std::pair<std::size_t, std::size_t>> ranges) {
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool allowed = std::ranges::any_of(
            ranges, [i](const auto& range) { return i >= range.first && i < range.second; });
        if (!allowed && before[i] != after[i])
            return false;
    }
    return true;
}

void checkInPlace(std::span<const uint8_t> before, std::span<const uint8_t> image,
                  const RowCells& row, std::span<const uint8_t> replacement) {
    const auto offset = static_cast<std::size_t>(RowFields(row).offset());
    require(offset + replacement.size() <= image.size() &&
                std::ranges::equal(image.subspan(offset, replacement.size()), replacement),
            "the window holds the replacement");
    require(changedOnlyIn(before, image, {{offset, offset + replacement.size()}}),
            "an in-place import changes nothing outside the window");
}

// The layouts that promise to read back: layout A, and layout B with "Fix Import (test)" checked
// for every MAGIC but the one whose length field counts four bytes less.
bool readsBack(RebuildLayout layout, bool fixImport, std::string_view magic) {
    return layout == RebuildLayout::A || (fixImport && magic != "53595322");
}

void checkRebuilt(std::span<const uint8_t> before, std::vector<uint8_t>& image, const RowCells& row,
                  const RawImportOutcome& outcome, const RebuildInput& input) {
    const bool fixImport = (input.flags & RebuildInput::fixImportOffBit) == 0;
    const TableLocation oldTable = locateTable(before);
    const int32_t tablePosition = RowFields(row).tablePosition();
    const std::size_t field =
        entryOffsetFieldPosition(oldTable.header.formatVersion, tablePosition);
    require(image.size() >= before.size() &&
                outcome.fileSizeText == "File Size: " + std::to_string(image.size()),
            "a rebuild appends and shows the new file size");
    require(changedOnlyIn(before, image, {{4, 8}, {field, field + 8}}),
            "a rebuild changes only the file size and the entry's offset and size");

    const TableLocation table = locateTable(image);
    const int32_t index =
        static_cast<int32_t>((std::size_t(tablePosition) - table.firstEntry) / table.entryLength) +
        1;
    require(index >= 1 && index <= table.readableCount, "the entry is still in the table");
    const TableEntry entry = decodeEntry(image, table, index);
    require(objectWindowProblem(entry, image.size()).empty(), "the rebuilt object is in the file");
    const ObjectRow shown = buildObjectRow(image, entry, folder.assetsBaseName);
    for (int c = 0; c < 7; ++c)
        require(outcome.refreshedRow->cell(c) ==
                    (c == colFilename ? row.cell(c) : shown.cells.cell(c)),
                "the refreshed row is the row the list builds, under the imported FILENAME");

    const RebuildLayout layout = rebuildLayoutFor(table.header.formatVersion);
    require(outcome.message == (layout == RebuildLayout::A ? "DONE (5)!" : "DONE!"),
            "the message names the layout");
    if (!readsBack(layout, fixImport, row.cell(colMagic)))
        return;
    require(shown.problem.empty(), "the rebuilt object is classified");
    EntryClassification found = entryWindowOf(entry);
    distTYPE(image, entry.entryClassId, found);
    require(!found.entryInResS &&
                found.entrySize == static_cast<int32_t>(input.replacement.size()) &&
                std::ranges::equal(
                    std::span<const uint8_t>(image).subspan(
                        static_cast<std::size_t>(found.entryOffset), input.replacement.size()),
                    input.replacement),
            "the rebuilt object's window reads back as the replacement");

    // The refreshed row reaches the new data: importing the same file again changes nothing.
    const std::vector<uint8_t> rebuilt = image;
    const RawImportOutcome again = import(image, shown.cells, input.replacement, fixImport);
    require(again.succeeded && image == rebuilt,
            "the refreshed row imports the same file in place");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const RebuildInput input = RebuildInput::read({data, size});
    std::optional<RebuildCase> rebuildCase = rebuildCaseOf(input);
    if (!rebuildCase)
        return 0;
    std::vector<uint8_t>& image = rebuildCase->image;
    const RowCells& row = rebuildCase->row;
    const bool fixImport = rebuildCase->fixImport;
    const std::vector<uint8_t> before = image;
    const RawImportOutcome outcome = import(image, row, input.replacement, fixImport);
    if (!outcome.succeeded) {
        require(image == before, "a failed import leaves the image as it was");
        require(!outcome.logLine.empty(), "a failed import is logged");
        return 0;
    }
    require(outcome.refreshedRow.has_value(), "a successful import refreshes the row");
    if (outcome.fileSizeText.empty())
        checkInPlace(before, image, row, input.replacement);
    else
        checkRebuilt(before, image, row, outcome, input);
    return 0;
}
