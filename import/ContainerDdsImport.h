#pragma once

#include "assets/ContainerListing.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "assets/OutputPaths.h"
#include "import/DdsRows.h"
#include "import/ImportFiles.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick {

// "Import This File(s) from DDS" on rows of an opened container, row by row as for a plain file.
// A row of a serialized file read through its type list takes its texture's DDS or PVR file (the
// row's file with the extension the converter gives the texture) through the model import, over
// copies of the inner file and the container's data nodes, which are put back once it succeeds;
// a row of the older fixed layouts takes the plain file's DDS import, whose OFFSET and SIZE
// address the image. A failed row changes nothing and the others go on; a position cell of an
// older row that is not a number stops the command before any row is imported.
DdsCommandReport importContainerRowsFromDds(std::vector<uint8_t>& image, ListedImage& listing,
                                            std::span<const RowCells> rows,
                                            const OutputFolder& folder,
                                            std::string_view versionCaption,
                                            DdsReverseOptions options, FileSystem& disk,
                                            Argb4444Order argb4444, const ImportFiles& files = {});

} // namespace tarnwick
