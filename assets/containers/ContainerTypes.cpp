/*
 * Gives display names for the container and compression enums, and implements Container's
 * bounds-checked access to the unpacked data it owns.
 */
#include "assets/containers/ContainerTypes.h"

#include <utility>

namespace tarnwick {

const char* containerKindName(ContainerKind kind) {
    switch (kind) {
    case ContainerKind::UnityFS:
        return "UnityFS";
    case ContainerKind::WebData:
        return "UnityWebData1.0";
    case ContainerKind::UnityWeb:
        return "UnityWeb";
    case ContainerKind::UnityRaw:
        return "UnityRaw";
    case ContainerKind::NotAContainer:
        break;
    }
    // NotAContainer, and any value outside the enum, falls through to this name.
    return "not a container";
}

const char* compressionName(Compression compression) {
    switch (compression) {
    case Compression::Lzma:
        return "LZMA";
    case Compression::Lz4:
        return "LZ4";
    case Compression::Lz4HC:
        return "LZ4HC";
    case Compression::Lzham:
        return "LZHAM";
    case Compression::Gzip:
        return "gzip";
    case Compression::Brotli:
        return "brotli";
    case Compression::None:
        break;
    }
    return "none";
}

std::span<const uint8_t> Container::bytes(const InnerFile& file) const {
    // offset is checked before the subtraction, so dataSize_ - offset cannot wrap. Example:
    // dataSize_ 100, offset 90 and size 20 give 20 > 10, so the result is empty.
    if (!file.readable() || file.offset > dataSize_ || file.size > dataSize_ - file.offset)
        return {};
    return {data_.data() + file.offset, static_cast<std::size_t>(file.size)};
}

void Container::adoptData(std::vector<uint8_t> data) {
    data_ = std::move(data);
    dataSize_ = data_.size();
}

std::vector<uint8_t> Container::releaseData() {
    std::vector<uint8_t> data = std::move(data_);
    // The moved-from vector is reset to a known empty state, and the size is zeroed to match it.
    data_ = {};
    dataSize_ = 0;
    return data;
}

} // namespace tarnwick
