#include "assets/BundleCompanions.h"

#include "assets/AssetsErrors.h"

#include <string>
#include <string_view>

namespace tarnwick {

namespace {

// A stored path may carry its terminating zero bytes.
std::string_view withoutZeros(std::string_view path) {
    while (!path.empty() && path.back() == '\0')
        path.remove_suffix(1);
    return path;
}

std::string_view lastComponent(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

BundleCompanions::BundleCompanions(std::span<const uint8_t> image, const ListedImage& listing)
    : image_(image), listing_(listing) {}

std::vector<uint8_t> BundleCompanions::read(const StreamedRange& range) {
    const std::string_view stored = withoutZeros(range.path);
    const std::string_view wanted = lastComponent(stored);
    for (const ImageNode& node : listing_.nodes) {
        if (lastComponent(node.name) != wanted)
            continue;
        if (node.offset > image_.size() || node.size > image_.size() - node.offset)
            throw DamagedFileError("the bundle's file " + node.name + " lies outside its data");
        return cutStreamedRange(image_.subspan(node.offset, node.size), range,
                                "the bundle's file " + node.name);
    }
    throw FileIoError("Cannot read '" + std::string(stored) + "': the bundle holds no file " +
                      std::string(wanted));
}

} // namespace tarnwick
