/*
 * Runs "Import This File(s) from DDS" over a set of rows. importFromDdsRows reads every row's
 * number, FILENAME, OFFSET and SIZE up front, then hands each row to importRow. importRow resolves
 * the row's file through ImportFiles, reads the raw texture and its .dds file from the output
 * folder, works out the layout's pixel start and calls ImportFromDDS. Each outcome goes into the
 * report in row order, and any row that did not fail enables Save.
 */
#include "import/DdsRows.h"

#include "assets/AssetsErrors.h"
#include "assets/RowFields.h"
#include "assets/textures/TextureLayout.h"

namespace tarnwick {

namespace {

struct DdsRow {
    std::string_view number;
    std::string_view filename;
    TextureWindow window;
};

// Reads every row's OFFSET and SIZE first, so a bad cell stops the command before any change.
std::vector<DdsRow> readRows(std::span<const RowCells> rows) {
    std::vector<DdsRow> read;
    read.reserve(rows.size());
    for (const RowCells& row : rows) {
        const RowFields fields(row);
        read.push_back(
            {fields.text(colNumber), fields.filename(), {fields.offset(), fields.size()}});
    }
    return read;
}

// Where the converter found the pixels of this texture: the layout of the caption's version, or
// of the texture data itself when the caption has no version numbers.
std::size_t layoutPixelStart(std::string_view versionCaption, std::span<const uint8_t> tex) {
    // A DamagedFileError from the version or the layout falls back to pixelStartFrom3_5, where the
    // legacy converter reads in every layout.
    try {
        return pixelDataStart(textureVersionDigits(versionCaption, tex));
    } catch (const DamagedFileError&) {
        return pixelStartFrom3_5;
    }
}

struct DdsSettings {
    std::string_view versionCaption;
    DdsReverseOptions options;
    const ImportFiles& files;
    Argb4444Order argb4444;
};

DdsRowReport importRow(std::span<uint8_t> image, const DdsRow& row, const OutputFolder& folder,
                       DdsSettings settings, FileSystem& disk) {
    // Starts as the FILENAME so that a failure inside relativePathOf still names a file in the
    // detail.
    std::string file(row.filename);
    try {
        file = settings.files.relativePathOf(row.number, row.filename);
        checkRelativePath(folder, file);
        const std::vector<uint8_t> tex = disk.readFile(outputPath(folder, file));
        const std::string ddsName = file + ".dds";
        const std::vector<uint8_t> dds = disk.readFile(outputPath(folder, ddsName));
        const DdsImportResult result =
            ImportFromDDS(image, tex, dds, row.window, settings.options,
                          layoutPixelStart(settings.versionCaption, tex), settings.argb4444);
        // A wrong size is not a failure: the row keeps failed false and so still enables Save.
        if (result == DdsImportResult::WrongSize)
            return {false, std::string(wrongSizeDdsMessage), {}};
        return {};
    } catch (const std::exception& failure) {
        return {true, std::string(ddsRowErrorMessage), file + ": " + failure.what()};
    }
}

} // namespace

std::vector<int32_t> chosenRows(int32_t selectionTop, int32_t selectionBottom, int32_t currentRow) {
    // Example: top 4 and bottom 4 give only the current row, while top 2 and bottom 5 give 2, 3,
    // 4, 5; a bottom lower than the top also gives the current row.
    if (selectionBottom - selectionTop <= 0)
        return {currentRow};
    std::vector<int32_t> rows;
    for (int32_t row = selectionTop; row <= selectionBottom; ++row)
        rows.push_back(row);
    return rows;
}

DdsCommandReport importFromDdsRows(std::span<uint8_t> image, std::span<const RowCells> rows,
                                   const OutputFolder& folder, std::string_view versionCaption,
                                   DdsReverseOptions options, FileSystem& disk,
                                   Argb4444Order argb4444, const ImportFiles& files) {
    DdsCommandReport report;
    std::vector<DdsRow> read;
    try {
        read = readRows(rows);
    } catch (const CellTextError& error) {
        report.cellError = error.what();
        return report;
    }
    for (const DdsRow& row : read) {
        report.rows.push_back(
            importRow(image, row, folder, {versionCaption, options, files, argb4444}, disk));
        report.enableSave = report.enableSave || !report.rows.back().failed;
    }
    return report;
}

} // namespace tarnwick
