#pragma once

#include "assets/ContainerListing.h"
#include "assets/EditableCompanions.h"
#include "assets/FileSystem.h"
#include "import/ContainerImport.h"
#include "import/DdsRows.h"
#include "import/ListedContainerSave.h"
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
// save; a container through the container imports (ContainerImport.h, ContainerDdsImport.h),
// which report the rows they moved, and is saved in its own kind (ListedContainerSave.h).

// Whether the opened file is read through its model.
bool isModelFile(const ListedImage& listing);

RowImportOutcome importListedRowFromOriginalFormat(std::vector<uint8_t>& image,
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

// Saves the opened file to `target` (see saveAssetsImage, savePlayerFile and
// saveListedContainer); a bundle's blocks take `compression`, every other file keeps its own.
void saveListedFile(FileSystem& disk, const std::filesystem::path& target,
                    std::span<const uint8_t> image, const ListedImage& listing,
                    EditableCompanions& companions, const std::filesystem::path& openedFile,
                    SaveCompression compression);

} // namespace tarnwick
