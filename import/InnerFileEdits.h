#pragma once

#include "assets/ContainerListing.h"
#include "assets/ObjectRow.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// A container's image after imports changed some of its inner files: the list rows whose
// position cells moved with them.
struct RowRange {
    int32_t first = 1; // list row
    int32_t count = 0;
};

// Puts new bytes for inner files of a container's image in place of their old ones, keyed by the
// node name. An inner file of another size moves every inner file after it: their nodes and parts
// are shifted so that the listing keeps addressing the image, and every serialized file among
// the edited ones is located again over its new bytes. All or nothing: a name that is no node, a
// serialized file whose new bytes list another number of objects or have damage its old bytes
// did not have, or an image that would grow past the 32-bit cells, throws DamagedFileError and
// changes nothing.
//
// Returns the rows whose OFFSET, SIZE or INFO cells may have changed: the rows of every edited
// or moved part, in list order.
std::vector<RowRange> replaceInnerFiles(std::vector<uint8_t>& image, ListedImage& listing,
                                        const std::map<std::string, std::vector<uint8_t>>& edits);

// The cells an edit of inner files refreshes in the rows it moved; the others (№, FILENAME, TYPE,
// MAGIC) stay as the list shows them.
inline constexpr int movedRowColumns[] = {colOffset, colSize, colInfo};

// A moved row as the list should show it: `shown` with the moved-row columns of `rebuilt`.
RowCells movedRow(const RowCells& shown, const RowCells& rebuilt);

} // namespace tarnwick
