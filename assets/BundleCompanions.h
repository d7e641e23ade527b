#pragma once

#include "assets/Companions.h"
#include "assets/ContainerListing.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// The streamed bytes of the serialized files inside a container, read from its data nodes in the
// listed image: a stored path ("archive:/CAB-x/CAB-x.resS") names the node by its last component.
class BundleCompanions : public CompanionSource {
  public:
    // Both must outlive this source.
    BundleCompanions(std::span<const uint8_t> image, const ListedImage& listing);
    std::vector<uint8_t> read(const StreamedRange& range) override;

  private:
    std::span<const uint8_t> image_;
    const ListedImage& listing_;
};

} // namespace tarnwick
