#pragma once

#include "assets/ContainerListing.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "export/OutputPaths.h"
#include "import/ImportFiles.h"
#include "import/InnerFileEdits.h"
#include "import/RawImport.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

// Why an import into a bundle's serialized file of Unity 5.5 or later, or with type trees, is
// refused when the file's size differs from the object's: such objects are rebuilt only in place.
inline constexpr std::string_view containerResizeMessage =
    "only a file of the object's size can be imported into this inner file of a bundle or packed "
    "data file";

// Why "Import This File(s) from DDS" refuses rows of such serialized files in a container.
inline constexpr std::string_view containerDdsMessage =
    "Importing DDS files into textures of Unity 5.5 and later, or of files with type trees, inside "
    "a bundle or packed data file is not supported: import the texture's data from "
    "original-format instead.";

// The outcome of an original-format import into a container row, with the other rows the import
// moved.
struct ContainerImportOutcome {
    RawImportOutcome import; // as for a plain file; no "File Size" text
    // List row number and cells, for each row besides the imported one whose position cells the
    // import changed; the list shows them through movedRow, keeping its № and FILENAME.
    std::vector<std::pair<int32_t, RowCells>> movedRows;
};

// "Import This File from original-format" on a row of an opened container (the row's № is its
// list row). The file is read as for a plain file and the row is checked against the object it
// stands for. In a serialized file of the fixed older layouts the plain-file import runs over the
// inner file's own bytes, so a file of another size is rebuilt into it; the inner file grows, the
// inner files after it move, and their rows are returned as moved. In a file read through its
// type list a file of the row's SIZE is copied over the row's data in place: inside the serialized
// file, or for a row whose OFFSET names a companion ("resS: N"), inside the container's node the
// object streams from. All or nothing: a failure is the outcome's log line and leaves the image
// and the listing as they were.
ContainerImportOutcome importIntoContainer(std::vector<uint8_t>& image, ListedImage& listing,
                                           const RowCells& row, const OutputFolder& folder,
                                           RawImportOptions options, FileSystem& disk,
                                           const ImportFiles& files = {});

// Empty when "Import This File(s) from DDS" may run on these rows of the opened file; otherwise
// the message that refuses them all.
std::string_view ddsImportRefusal(const ListedImage& listing, std::span<const RowCells> rows);

} // namespace tarnwick
