/*
 * Helpers shared by container imports. They check a list row against its rebuilt object and serve
 * container nodes as companions, matched by the last component of their path. They also run a
 * model edit on copies of an inner file and its model, then write every changed file back in one
 * replaceInnerFiles call.
 */
#include "import/ContainerParts.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/Companions.h"

#include <cctype>
#include <map>
#include <string>

namespace tarnwick {

namespace {

// The node a companion's last path component names, as BundleCompanions finds it.
const ImageNode& nodeNamed(const ListedImage& listing, std::string_view name) {
    // The first node whose last path component matches is returned.
    for (const ImageNode& node : listing.nodes)
        if (lastPathComponent(node.name) == name)
            return node;
    throw FileIoError("Cannot read '" + std::string(name) +
                      "': the container holds no file of that name");
}

} // namespace

bool isNumberCell(std::string_view text) {
    // Only the first character is tested: "12x" passes and "-3" does not, and parsing judges the
    // rest.
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) != 0;
}

int32_t checkedListRow(std::span<const uint8_t> image, const ListedImage& listing,
                       const RowCells& row, std::string_view assetsBaseName) {
    const int32_t number = parseCellInteger(row.cell(colNumber));
    if (number < 1 || number > listing.rowCount)
        throw CellTextError("entry " + std::string(row.cell(colNumber)) + " is not in the list (" +
                            std::to_string(listing.rowCount) + " entries)");
    // Every movedRowColumns cell shown must equal the freshly built row, so a list that no longer
    // matches the image is refused.
    const RowCells built = buildImageRow(image, listing, number, assetsBaseName).cells;
    for (const int column : movedRowColumns)
        if (row.cell(column) != built.cell(column))
            throw CellTextError("entry " + std::to_string(number) + ": the row shows " +
                                std::string(row.cell(column)) + " where its object has " +
                                std::string(built.cell(column)) +
                                "; open the file again before importing");
    return number;
}

// Keeps a view of image and a reference to listing; both must outlive this object.
NodeCompanions::NodeCompanions(std::span<const uint8_t> image, const ListedImage& listing)
    : image_(image), listing_(listing) {}

std::vector<uint8_t> NodeCompanions::load(std::string_view storedPath) {
    const ImageNode& node = nodeNamed(listing_, lastPathComponent(storedPath));
    const auto start = image_.begin() + static_cast<std::ptrdiff_t>(node.offset);
    return {start, start + static_cast<std::ptrdiff_t>(node.size)};
}

std::vector<RowRange> editModelPart(std::vector<uint8_t>& image, ListedImage& listing,
                                    const ListedPart& part,
                                    const std::function<void(ModelTarget&)>& import) {
    std::vector<uint8_t> bytes(image.begin() + static_cast<std::ptrdiff_t>(part.offset),
                               image.begin() +
                                   static_cast<std::ptrdiff_t>(part.offset + part.size));
    // The model is copied too, so an exception from import leaves both the listing and the image
    // as they were. Nothing is written until replaceInnerFiles.
    SerializedFile model = *part.table.model;
    NodeCompanions companions(image, listing);
    ModelTarget target{bytes, model, companions};
    import(target);
    std::map<std::string, std::vector<uint8_t>> edits;
    // Keyed by the node's full name. The part's own bytes are set last, so they win if a companion
    // has the same name.
    for (const auto& [name, changed] : companions.changed())
        edits[nodeNamed(listing, name).name] = {changed.begin(), changed.end()};
    edits[part.name] = std::move(bytes);
    return replaceInnerFiles(image, listing, edits);
}

std::vector<std::pair<int32_t, RowCells>> movedRowsOf(std::span<const uint8_t> image,
                                                      const ListedImage& listing,
                                                      const std::vector<RowRange>& moved,
                                                      std::string_view assetsBaseName) {
    std::vector<std::pair<int32_t, RowCells>> rows;
    // Each range covers rows first to first + count - 1, and each row is rebuilt from the image
    // after the move.
    for (const RowRange& range : moved)
        for (int32_t i = range.first; i < range.first + range.count; ++i)
            rows.emplace_back(i, buildImageRow(image, listing, i, assetsBaseName).cells);
    return rows;
}

} // namespace tarnwick
