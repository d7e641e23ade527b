#pragma once

#include "assets/ContainerListing.h"
#include "export/Extraction.h"

namespace tarnwick {

// What one list row is extracted with.
struct RowExtraction {
    ExtractionContext context;
    RowTexts row;
};

// The context and row that extract list row `row` of `listing`. A plain file's row keeps `whole`.
// A container part read through its model is extracted from the part's own bytes and model, its
// row numbered within the part and its streamed bytes read through `companions`; any other part's
// row is read by its OFFSET and SIZE cells in the whole image.
RowExtraction rowExtraction(const ExtractionContext& whole, const ListedImage& listing,
                            const RowTexts& row, CompanionSource* companions);

// "Extract This File from resS-file" for list row `row`: a container's row reads its streamed
// bytes from the container's own nodes, a plain file's row from the files beside it through
// `companions` (through its model, or the range a Unity 5 clip of a table-read file names); any
// other row of a table-read file copies its OFFSET and SIZE window out of the ".resS" beside
// `assetsFilePath`. Returns the relative path written.
std::string extractCompanionRow(const ExtractionContext& whole, const ListedImage& listing,
                                const RowTexts& row, CompanionSource& companions,
                                const std::filesystem::path& assetsFilePath);

} // namespace tarnwick
