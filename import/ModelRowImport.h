#pragma once

#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "assets/OutputPaths.h"
#include "import/DdsRows.h"
#include "import/ImportFiles.h"
#include "import/ModelImport.h"
#include "import/RawImport.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// The list's import commands on the rows of one serialized file read through its model. A row
// stands for the entry its number cell names; its OFFSET, SIZE and INFO cells must still show
// that entry (otherwise the list is out of date and the row is refused). The files are found as
// the older files' imports find them: the row's file (`files`, normally the FILENAME) below the
// output folder.

// "Import This File from original-format": the outcome carries today's texts ("DONE!", the log
// line of a failure, "File Size: N" after a rebuild) and the row refreshed under its FILENAME.
RawImportOutcome importModelRowFromOriginalFormat(ModelTarget target, const RowCells& row,
                                                  const OutputFolder& folder, FileSystem& disk,
                                                  const ImportFiles& files = {});

// Imports into `entry` of `target` the DDS or PVR file extraction wrote for the entry's row:
// `rowFile` below the output folder, with the extension the converter gives the texture. `file`
// names that file as soon as it is known, so that a failure can name it.
void importEntryTextureFile(ModelTarget target, int32_t entry, std::string_view rowFile,
                            const OutputFolder& folder, FileSystem& disk, std::string& file);

// The report of a texture row whose import failed on `file`.
DdsRowReport ddsRowFailure(std::string_view file, const std::exception& failure);

// "Import This File(s) from DDS": for each texture row its DDS or PVR file (the row's file with
// the extension the converter gives the texture). A failed row ("ERROR!" and the reason in its
// detail) changes nothing; the other rows go on.
DdsCommandReport importModelRowsFromDds(ModelTarget target, std::span<const RowCells> rows,
                                        const OutputFolder& folder, FileSystem& disk,
                                        const ImportFiles& files = {});

} // namespace tarnwick
