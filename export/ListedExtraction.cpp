#include "export/ListedExtraction.h"

#include "assets/AssetsErrors.h"

#include <string>

namespace tarnwick {

RowExtraction rowExtraction(const ExtractionContext& whole, const ListedImage& listing,
                            const RowTexts& row, CompanionSource* companions) {
    RowExtraction chosen{whole, row};
    if (!listing.isContainer() || row.number.empty())
        return chosen;
    const int32_t number = rowFieldsOf(row).entryNumber();
    if (number < 1 || number > listing.rowCount)
        throw CellTextError("entry " + row.number + " is not in the list");
    chosen.context.model = nullptr; // the whole image has no model of its own
    const std::optional<PartEntry> entry = partEntryOfRow(whole.image, listing, number);
    if (!entry)
        return chosen;
    chosen.context.image = entry->bytes;
    chosen.context.model = entry->model;
    chosen.context.companions = companions;
    chosen.row.number = std::to_string(entry->entry);
    return chosen;
}

} // namespace tarnwick
