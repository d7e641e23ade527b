/*
 * Decides how a row of a listed image is extracted and runs the extraction. rowExtraction maps a
 * container's row to its part: the part's own bytes, model and companions with the row renumbered
 * within the part, or the whole image without model or companions when the part has none.
 * extractCompanionRow uses that mapping for containers and, for a plain file, chooses between
 * reading streamed bytes through the companions and copying a window out of the ".resS" file.
 */
#include "export/ListedExtraction.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/Classifier.h"

#include <string>

namespace tarnwick {

RowExtraction rowExtraction(const ExtractionContext& whole, const ListedImage& listing,
                            const RowTexts& row, CompanionSource* companions) {
    RowExtraction chosen{whole, row};
    // A plain file, or a row with no number cell, is extracted with the whole context unchanged.
    if (!listing.isContainer() || row.number.empty())
        return chosen;
    const int32_t number = rowFieldsOf(row).entryNumber();
    // Numbers run from 1 to rowCount; anything outside throws CellTextError before any part is
    // looked up.
    if (number < 1 || number > listing.rowCount)
        throw CellTextError("entry " + row.number + " is not in the list");
    // The whole image has no model or companions of its own.
    chosen.context.model = nullptr;
    chosen.context.companions = nullptr;
    const std::optional<PartEntry> entry = partEntryOfRow(whole.image, listing, number);
    if (!entry)
        return chosen;
    chosen.context.image = entry->bytes;
    chosen.context.model = entry->model;
    chosen.context.companions = companions;
    // The row takes the entry's number within the part in place of its number in the whole list.
    chosen.row.number = std::to_string(entry->entry);
    return chosen;
}

std::string extractCompanionRow(const ExtractionContext& whole, const ListedImage& listing,
                                const RowTexts& row, CompanionSource& companions,
                                const std::filesystem::path& assetsFilePath) {
    if (listing.isContainer()) {
        const RowExtraction each = rowExtraction(whole, listing, row, &companions);
        return extractStreamedRow(each.context, each.row);
    }
    ExtractionContext context = whole;
    // A copy of the whole context, so the caller's context keeps no pointer to `companions`.
    context.companions = &companions;
    // Streamed bytes are read by path when the file has a model, or when the row's number names a
    // streamed range in the table; otherwise the row's window is copied from the ".resS" beside
    // the assets file.
    const bool streamedByPath =
        context.model ||
        (!row.number.empty() && tableStreamedRange(context.image, parseCellInteger(row.number)));
    if (!streamedByPath)
        return extractFromResS(context.target, row, assetsFilePath);
    return extractStreamedRow(context, row);
}

} // namespace tarnwick
