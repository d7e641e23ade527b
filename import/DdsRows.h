#pragma once

#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "assets/OutputPaths.h"
#include "import/DdsImport.h"
#include "import/ImportFiles.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

inline constexpr std::string_view ddsRowErrorMessage = "ERROR!";
inline constexpr std::string_view ddsImportDoneMessage = "DONE!";

// The rows "Import This File(s) from DDS" works on: every row of the selected range from top to
// bottom when it spans more than one row, otherwise only the current row.
std::vector<int32_t> chosenRows(int32_t selectionTop, int32_t selectionBottom, int32_t currentRow);

// What became of one row, in the order the rows were imported.
struct DdsRowReport {
    bool failed = false; // an error: the row did not count towards enabling "Save"
    std::string message; // message box for the row: empty when it was imported,
                         // "ERROR! Wrong size dds!" or "ERROR!"
    std::string detail;  // for a failed row: the file and the reason, for the log
};

struct DdsCommandReport {
    // A cell that is not a number (the OFFSET of a .resS row, above all): its conversion message
    // goes to the error message box, no row is imported and "DONE!" is not shown.
    std::string cellError;
    std::vector<DdsRowReport> rows;
    bool enableSave = false; // some row ended without an error ("Wrong size dds!" included)
    // In a container whose data the imports resized, every list row with the position cells it
    // has now; the list shows them through movedRow.
    std::vector<std::pair<int32_t, RowCells>> movedRows;
    bool showDone() const { return cellError.empty(); }
};

// Imports the DDS files of the given rows: for each, the raw texture file extraction wrote for the
// row (appFolder + the path `files` gives, normally the FILENAME) and the same path + ".dds", both
// only from inside the assets file's folder, copied over the texture at the row's OFFSET and
// bounded by its SIZE. `versionCaption` is the opened file's version caption ("Version:
// 4.6.1f1"), from which the converter took the texture's layout, and `argb4444` the order the
// file's ARGB4444 textures store. The OFFSET and SIZE cells of every row are read before any row
// is imported. A failing row leaves the image unchanged and the others go on.
DdsCommandReport importFromDdsRows(std::span<uint8_t> image, std::span<const RowCells> rows,
                                   const OutputFolder& folder, std::string_view versionCaption,
                                   DdsReverseOptions options, FileSystem& disk,
                                   Argb4444Order argb4444 = Argb4444Order::Argb,
                                   const ImportFiles& files = {});

} // namespace tarnwick
