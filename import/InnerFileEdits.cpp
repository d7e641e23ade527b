/*
 * Puts edited copies of inner files back into a container's unpacked image. replaceInnerFiles maps
 * each edit to a node by name and works out every node's new start. Before anything changes, it
 * checks each listed part on a copy of the parts: the table must still read as before and the part
 * must end within int32 range. Only then are the image rebuilt and the listing's parts and nodes
 * updated. It returns the row ranges of parts that moved or were edited, and movedRow merges
 * refreshed position cells into a shown row.
 */
#include "import/InnerFileEdits.h"

#include "assets/AssetsErrors.h"
#include "assets/ModelRows.h"

#include <algorithm>
#include <limits>

namespace tarnwick {

namespace {

// Cells hold 32-bit numbers, so no row may address a byte beyond them.
constexpr std::size_t largestCellPosition = std::numeric_limits<int32_t>::max();

struct NodeEdit {
    std::size_t node = 0;
    std::span<const uint8_t> bytes;
};

std::vector<NodeEdit> nodeEdits(const ListedImage& listing,
                                const std::map<std::string, std::vector<uint8_t>>& edits) {
    std::vector<NodeEdit> found;
    for (const auto& edit : edits) {
        const std::string& name = edit.first;
        const auto node =
            std::find_if(listing.nodes.begin(), listing.nodes.end(),
                         [&name](const ImageNode& candidate) { return candidate.name == name; });
        // An edit naming no node stops the whole replacement before any change.
        if (node == listing.nodes.end())
            throw DamagedFileError("the opened data holds no inner file " + name + " to replace");
        found.push_back({static_cast<std::size_t>(node - listing.nodes.begin()), edit.second});
    }
    // Sorted by node so that newStarts and splicedImage can walk the edits with one iterator in
    // node order.
    std::sort(found.begin(), found.end(),
              [](const NodeEdit& a, const NodeEdit& b) { return a.node < b.node; });
    return found;
}

// The new table of an edited serialized file, which must list what the old one listed.
TableLocation relocated(const ListedPart& part, std::span<const uint8_t> bytes) {
    TableLocation table = locateObjects(bytes);
    // The edited file must still be serialized, list the same number of readable objects and show
    // no more problems than before.
    if (!table.serialized || table.readableCount != part.table.readableCount ||
        table.problems.size() > part.table.problems.size())
        throw DamagedFileError("the edited inner file " + part.name +
                               " would no longer list its objects as before; nothing was changed");
    return table;
}

// Where each node starts once the edits are in; the last value is the new image size.
std::vector<std::size_t> newStarts(const ListedImage& listing, const std::vector<NodeEdit>& edits) {
    std::vector<std::size_t> starts;
    starts.reserve(listing.nodes.size() + 1);
    // Example: nodes of 100, 200 and 50 bytes, with the second edited to 260, give starts 0, 100,
    // 360 and a size of 410. Positions run from 0 with no gaps, as splicedImage lays them.
    std::size_t position = 0;
    auto edit = edits.begin();
    for (std::size_t i = 0; i < listing.nodes.size(); ++i) {
        starts.push_back(position);
        const bool edited = edit != edits.end() && edit->node == i;
        position += edited ? edit->bytes.size() : listing.nodes[i].size;
        if (edited)
            ++edit;
    }
    starts.push_back(position);
    return starts;
}

// The image with the edits in: each node's new or old bytes, end to end as the open laid them.
std::vector<uint8_t> splicedImage(std::span<const uint8_t> image, const ListedImage& listing,
                                  const std::vector<NodeEdit>& edits, std::size_t newSize) {
    std::vector<uint8_t> spliced;
    spliced.reserve(newSize);
    auto edit = edits.begin();
    for (std::size_t i = 0; i < listing.nodes.size(); ++i) {
        const bool edited = edit != edits.end() && edit->node == i;
        const std::span<const uint8_t> bytes =
            edited ? edit->bytes : image.subspan(listing.nodes[i].offset, listing.nodes[i].size);
        spliced.insert(spliced.end(), bytes.begin(), bytes.end());
        if (edited)
            ++edit;
    }
    return spliced;
}

// The node a part was located over.
std::size_t nodeOfPart(const ListedImage& listing, const ListedPart& part) {
    const auto node =
        std::find_if(listing.nodes.begin(), listing.nodes.end(), [&part](const ImageNode& each) {
            // Both name and offset must match, so this has to see the part's old offset.
            return each.name == part.name && each.offset == part.offset;
        });
    if (node == listing.nodes.end())
        throw DamagedFileError("the serialized file " + part.name +
                               " is no inner file of the "
                               "opened data");
    return static_cast<std::size_t>(node - listing.nodes.begin());
}

} // namespace

std::vector<RowRange> replaceInnerFiles(std::vector<uint8_t>& image, ListedImage& listing,
                                        const std::map<std::string, std::vector<uint8_t>>& edits) {
    const std::vector<NodeEdit> found = nodeEdits(listing, edits);
    const std::vector<std::size_t> starts = newStarts(listing, found);
    std::vector<ListedPart> parts = listing.parts;
    std::vector<RowRange> moved;
    for (ListedPart& part : parts) {
        // Looked up before the offset below is rewritten, while part.offset still matches the old
        // node.
        const std::size_t index = nodeOfPart(listing, part);
        const auto edit = std::find_if(found.begin(), found.end(),
                                       [index](const NodeEdit& e) { return e.node == index; });
        // A part that only shifted also moves its rows, since their position cells change.
        const bool shifted = starts[index] != part.offset;
        part.offset = starts[index];
        if (edit != found.end()) {
            part.table = relocated(part, edit->bytes);
            part.size = edit->bytes.size();
        }
        // Example: a part ending at 2147483648 bytes is refused; the check runs on the copy, so
        // the image and the listing stay as they were.
        if (part.offset + part.size > largestCellPosition)
            throw DamagedFileError("the edited inner files would move " + part.name +
                                   " beyond the first 2 GB of unpacked data, which the list "
                                   "cannot address; nothing was changed");
        if (shifted || edit != found.end())
            moved.push_back({part.firstRow, part.table.readableCount});
    }
    // The splice reads the old image through the old node offsets, so it runs before the listing's
    // nodes are rewritten below.
    std::vector<uint8_t> spliced = splicedImage(image, listing, found, starts.back());
    image = std::move(spliced);
    listing.parts = std::move(parts);
    for (std::size_t i = 0; i < listing.nodes.size(); ++i) {
        listing.nodes[i].offset = starts[i];
        listing.nodes[i].size = starts[i + 1] - starts[i];
    }
    return moved;
}

RowCells movedRow(const RowCells& shown, const RowCells& rebuilt) {
    RowCells row;
    // Every column from colNumber to colMagic is rebuilt; columns in movedRowColumns take the
    // rebuilt cell, and the rest keep what the list shows.
    for (int column = colNumber; column <= colMagic; ++column) {
        const bool refreshed = std::find(std::begin(movedRowColumns), std::end(movedRowColumns),
                                         column) != std::end(movedRowColumns);
        row.append(refreshed ? rebuilt.cell(column) : shown.cell(column));
    }
    return row;
}

} // namespace tarnwick
