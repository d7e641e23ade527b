#pragma once

#include "assets/ContainerListing.h"
#include "assets/EditableCompanions.h"
#include "assets/FileSystem.h"
#include "import/DdsRows.h"
#include "import/RawImport.h"

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick {

// The imports and the save as the window and the command line run them on the opened file: a
// plain file read through its model (a player file of Unity 5.5 and later, or a file with type
// trees) goes through the model imports (ModelRowImport.h) and is saved with its companions
// (SavePlayerFile.h); every other plain file through the table reader's imports and the plain
// save. A container's rows take the DDS import of import/ContainerDdsImport.h here; its
// original-format import (import/ContainerImport.h, which also reports the rows it moved) and its
// save (import/ListedContainerSave.h) are called by the front ends themselves.

// Whether the opened file is read through its model.
bool isModelFile(const ListedImage& listing);

RawImportOutcome importListedRowFromOriginalFormat(std::vector<uint8_t>& image,
                                                   ListedImage& listing,
                                                   EditableCompanions& companions,
                                                   const RowCells& row, const OutputFolder& folder,
                                                   RawImportOptions options, FileSystem& disk,
                                                   const ImportFiles& files = {});

// `versionCaption` and `argb4444` serve the older files only.
DdsCommandReport importListedRowsFromDds(std::vector<uint8_t>& image, ListedImage& listing,
                                         EditableCompanions& companions,
                                         std::span<const RowCells> rows, const OutputFolder& folder,
                                         std::string_view versionCaption, DdsReverseOptions options,
                                         FileSystem& disk, Argb4444Order argb4444,
                                         const ImportFiles& files = {});

// Saves the opened file to `target` (see saveAssetsImage and savePlayerFile).
void saveListedFile(FileSystem& disk, const std::filesystem::path& target,
                    std::span<const uint8_t> image, const ListedImage& listing,
                    EditableCompanions& companions, const std::filesystem::path& openedFile);

} // namespace tarnwick
