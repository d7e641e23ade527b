#include "export/ListedExtraction.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"

#include <string>

namespace tarnwick {

RowExtraction rowExtraction(const ExtractionContext& whole, const ListedImage& listing,
                            const RowTexts& row, CompanionSource* companions) {
    RowExtraction chosen{whole, row};
    if (!listing.isContainer() || row.number.empty() || listing.rowCount == 0)
        return chosen;
    const int32_t number = parseCellInteger(row.number);
    if (number < 1 || number > listing.rowCount)
        throw CellTextError("entry " + row.number + " is not in the list");
    const ListedPart& part = partOfRow(listing, number);
    chosen.context.model = nullptr; // the whole image has no model of its own
    if (!part.table.model)
        return chosen;
    chosen.context.image = whole.image.subspan(part.offset, part.size);
    chosen.context.model = part.table.model.get();
    chosen.context.companions = companions;
    chosen.row.number = std::to_string(number - part.firstRow + 1);
    return chosen;
}

} // namespace tarnwick
