#pragma once

// What the imports into a container's inner files share: the row's list number checked against
// the listing, the container's data nodes as editable companions, and a model import run over
// copies of an inner file that are then put back into the image.

#include "assets/ContainerListing.h"
#include "assets/EditableCompanions.h"
#include "assets/ObjectRow.h"
#include "import/InnerFileEdits.h"
#include "import/ModelImport.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick {

// The list row a row's № names. CellTextError for a number the list does not have, or when the
// row's OFFSET, SIZE or INFO no longer show what the listing has there.
int32_t checkedListRow(std::span<const uint8_t> image, const ListedImage& listing,
                       const RowCells& row, std::string_view assetsBaseName);

// A cell that starts with a digit holds a position; "resS: 16" names a companion.
bool isNumberCell(std::string_view text);

// The data nodes of the opened container as the companions of its serialized files, each copied
// out when an import first needs it and edited in that copy.
class NodeCompanions : public EditableCompanions {
  public:
    // Both must outlive this object.
    NodeCompanions(std::span<const uint8_t> image, const ListedImage& listing);

  protected:
    std::vector<uint8_t> load(std::string_view storedPath) override;

  private:
    std::span<const uint8_t> image_;
    const ListedImage& listing_;
};

// Runs `import` over copies of the part's bytes, its model and the container's nodes, then puts
// the part and every node it changed back into the image (replaceInnerFiles). What `import`
// throws leaves the image and the listing as they were. Returns the rows whose cells moved.
std::vector<RowRange> editModelPart(std::vector<uint8_t>& image, ListedImage& listing,
                                    const ListedPart& part,
                                    const std::function<void(ModelTarget&)>& import);

// The rows of `moved` as the listing builds them now.
std::vector<std::pair<int32_t, RowCells>> movedRowsOf(std::span<const uint8_t> image,
                                                      const ListedImage& listing,
                                                      const std::vector<RowRange>& moved,
                                                      std::string_view assetsBaseName);

} // namespace tarnwick
