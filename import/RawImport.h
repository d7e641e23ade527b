#pragma once

#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "assets/OutputPaths.h"
#include "import/ImportFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Message boxes of a successful original-format import.
inline constexpr std::string_view rawImportDoneMessage = "DONE!";
inline constexpr std::string_view rawImportDoneLayoutAMessage = "DONE (5)!";

struct RawImportOptions {
    bool fixImport = true; // chk2 "Fix Import (test)"
};

struct RawImportOutcome {
    bool succeeded = false; // enable "Save as Assets-file"
    std::string message;    // on success: "DONE!", or "DONE (5)!" after a layout-A rebuild
    std::string logLine; // on failure: type name + " поднята ошибка, с сообщением : " + text
    std::string fileSizeText; // after a rebuild: "File Size: N" for the File Info box
    // On success: the row as the list now shows it, the FILENAME unchanged.
    std::optional<RowCells> refreshedRow;
};

// "Import This File from original-format" on one row of the list: puts the file that extraction
// wrote for the row (appFolder + the path `files` gives, normally the FILENAME; only from inside
// the assets file's folder) back into the image. A file of the row's SIZE overwrites the object's
// data window in place; a file of any other size becomes a rebuilt copy of the object appended to
// the image (see Rebuild.h), the row's table entry (INFO) is redirected to it and the header's file
// size is rewritten. A file that would make a rebuilt object the reader cannot read back (a texture
// too short for its format field, an audio clip as long as a reference into the .resS file) is
// refused, and so is a rebuild whose table entry lies inside a damaged header's version string.
//
// Every cell is parsed, the row is checked against the object its table entry points to, and the
// file is read before the image is touched: a failure leaves the image exactly as it was and is
// reported as one log line. The refreshed row shows the object's new window under the row's own
// FILENAME; the list should show it so that later extractions and imports of the row reach the
// new data and read the same file.
RawImportOutcome importFromOriginalFormat(std::vector<uint8_t>& image, const RowCells& row,
                                          const OutputFolder& folder, RawImportOptions options,
                                          FileSystem& disk, const ImportFiles& files = {});

// The row as the list shows it after an import: the object's new cells under the FILENAME it had.
// The FILENAME names the file the user edits and imports from; new text that would give the
// object another extension must not send a second import to another file.
RowCells rowKeepingFilename(const RowCells& rebuilt, std::string_view filename);

} // namespace tarnwick
