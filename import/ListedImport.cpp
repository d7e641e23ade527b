/*
 * Sends each import and the save to the path that fits the opened file. A container goes to the
 * container imports, which also report moved rows. A plain file with one part and a parsed model
 * goes to the model imports, which work on a private copy of the model and then refresh the
 * table's size. Any other plain file goes to the table reader's imports and the plain save.
 */
#include "import/ListedImport.h"

#include "import/ContainerDdsImport.h"
#include "import/ContainerParts.h"
#include "import/ModelRowImport.h"
#include "import/Save.h"
#include "import/SavePlayerFile.h"

#include <memory>

namespace tarnwick {

namespace {

// The model of the plain file, copied for the import to change: the listing shares its model
// with whoever still reads it, and shows the changed copy from now on.
SerializedFile& editableModel(ListedImage& listing) {
    // Copy on write: the listing's shared pointer is replaced by a fresh copy, so anyone who still
    // holds the old model keeps it unchanged. The caller must have checked isModelFile, which
    // ensures the part exists and the model is non-null.
    TableLocation& table = listing.parts.front().table;
    auto copy = std::make_shared<SerializedFile>(*table.model);
    SerializedFile& model = *copy;
    table.model = std::move(copy);
    return model;
}

// The table values the listing shows from the model, after a rebuild changed the file size.
void refreshTable(ListedImage& listing, std::size_t imageSize) {
    ListedPart& part = listing.parts.front();
    part.size = imageSize;
    // The header's 32-bit size field takes the low 32 bits of the image size.
    part.table.header.fileSize = static_cast<int32_t>(static_cast<uint32_t>(imageSize));
    listing.fileSize = imageSize;
}

} // namespace

bool isModelFile(const ListedImage& listing) {
    // All three conditions must hold: not a container, exactly one part, and a model read for that
    // part.
    return !listing.isContainer() && listing.parts.size() == 1 && listing.parts.front().table.model;
}

RowImportOutcome importListedRowFromOriginalFormat(std::vector<uint8_t>& image,
                                                   ListedImage& listing,
                                                   EditableCompanions& companions,
                                                   const RowCells& row, const OutputFolder& folder,
                                                   RawImportOptions options, FileSystem& disk,
                                                   const ImportFiles& files) {
    if (listing.isContainer())
        return importIntoContainer(image, listing, row, folder, options, disk, files);
    // A plain file's import moves no rows, so the moved-row list is empty.
    if (!isModelFile(listing))
        return {importFromOriginalFormat(image, row, folder, options, disk, files), {}};
    // A rebuilt object is appended to the image, so the image can grow. The table's sizes are
    // refreshed only after the import returns without throwing.
    RawImportOutcome outcome = importModelRowFromOriginalFormat(
        {image, editableModel(listing), companions}, row, folder, disk, files);
    refreshTable(listing, image.size());
    return {std::move(outcome), {}};
}

DdsCommandReport importListedRowsFromDds(std::vector<uint8_t>& image, ListedImage& listing,
                                         EditableCompanions& companions,
                                         std::span<const RowCells> rows, const OutputFolder& folder,
                                         std::string_view versionCaption, DdsReverseOptions options,
                                         FileSystem& disk, Argb4444Order argb4444,
                                         const ImportFiles& files) {
    if (listing.isContainer()) {
        // Rows are recomputed only when the image changed size, and then all rows from 1 to
        // rowCount are checked.
        const std::size_t sizeBefore = image.size();
        DdsCommandReport report = importContainerRowsFromDds(
            image, listing, rows, folder, versionCaption, options, disk, argb4444, files);
        // A rebuilt texture grew its inner file or node and moved what follows it.
        if (image.size() != sizeBefore)
            report.movedRows =
                movedRowsOf(image, listing, {{1, listing.rowCount}}, folder.assetsBaseName);
        return report;
    }
    if (!isModelFile(listing))
        return importFromDdsRows(image, rows, folder, versionCaption, options, disk, argb4444,
                                 files);
    DdsCommandReport report = importModelRowsFromDds({image, editableModel(listing), companions},
                                                     rows, folder, disk, files);
    refreshTable(listing, image.size());
    return report;
}

void saveListedFile(FileSystem& disk, const std::filesystem::path& target,
                    std::span<const uint8_t> image, const ListedImage& listing,
                    EditableCompanions& companions, const std::filesystem::path& openedFile,
                    SaveCompression compression) {
    if (listing.isContainer()) {
        saveListedContainer(disk, target, image, listing, compression);
        return;
    }
    if (!isModelFile(listing)) {
        saveAssetsImage(disk, target, image);
        return;
    }
    // The model file is saved from the model the imports kept up to date, together with its
    // companions.
    savePlayerFile(disk, target, image, *listing.parts.front().table.model, companions, openedFile);
}

} // namespace tarnwick
