#pragma once

#include "assets/ContainerListing.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "assets/OutputPaths.h"
#include "import/ImportFiles.h"
#include "import/InnerFileEdits.h"
#include "import/RawImport.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

// The outcome of an original-format import into a list row, with the other rows the import moved
// (in a container, the rows of the inner files after a file that changed size).
struct RowImportOutcome {
    RawImportOutcome import; // in a container without a "File Size" text
    // List row number and cells, for each row besides the imported one whose position cells the
    // import changed; the list shows them through movedRow, keeping its № and FILENAME.
    std::vector<std::pair<int32_t, RowCells>> movedRows;
};

// "Import This File from original-format" on a row of an opened container (the row's № is its
// list row). The file is read as for a plain file and the row is checked against the object it
// stands for. In a serialized file of the fixed older layouts the plain-file import runs over the
// inner file's own bytes, so a file of another size is rebuilt into it; the inner file grows, the
// inner files after it move, and their rows are returned as moved. In a file read through its
// type list the model import (import/ModelImport.h) runs over a copy of the inner file, its model
// and the container's data nodes as its companions; the inner file and the nodes it changed are
// put back, and a change of size moves the files after them. All or nothing: a failure is the
// outcome's log line and leaves the image and the listing as they were.
RowImportOutcome importIntoContainer(std::vector<uint8_t>& image, ListedImage& listing,
                                     const RowCells& row, const OutputFolder& folder,
                                     RawImportOptions options, FileSystem& disk,
                                     const ImportFiles& files = {});

} // namespace tarnwick
