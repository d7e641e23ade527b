/*
 * Serves streamed-data requests from the container's own nodes. The last component of the
 * requested path is matched to a listed node, the node's bytes are checked against the image, and
 * the requested range is cut from them.
 */
#include "assets/BundleCompanions.h"

#include "assets/AssetsErrors.h"

#include <string>
#include <string_view>

namespace tarnwick {

BundleCompanions::BundleCompanions(std::span<const uint8_t> image, const ListedImage& listing)
    : image_(image), listing_(listing) {}

std::vector<uint8_t> BundleCompanions::read(const StreamedRange& range) {
    const std::string_view wanted = lastPathComponent(range.path);
    // The first node in listing order whose name ends in the same component wins.
    for (const ImageNode& node : listing_.nodes) {
        if (lastPathComponent(node.name) != wanted)
            continue;
        // The check is written as a subtraction so that offset plus size cannot overflow.
        if (node.offset > image_.size() || node.size > image_.size() - node.offset)
            throw DamagedFileError("the bundle's file " + node.name + " lies outside its data");
        return cutStreamedRange(image_.subspan(node.offset, node.size), range,
                                "the bundle's file " + node.name);
    }
    throw FileIoError("Cannot read '" + range.path + "': the bundle holds no file " +
                      std::string(wanted));
}

} // namespace tarnwick
