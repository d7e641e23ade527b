#pragma once

#include "assets/containers/ContainerTypes.h"

#include <span>

namespace tarnwick {

// What a file's first bytes say it is. `wrapper` is gzip or brotli for a compressed WebGL data
// file, else none.
struct ContainerSignature {
    ContainerKind kind = ContainerKind::NotAContainer;
    Compression wrapper = Compression::None;
};

// Recognises a container by its signature alone: "UnityFS", "UnityWebData1.0" (plain, or the
// start of a gzip or brotli stream unpacking to it), "UnityWeb", "UnityRaw".
ContainerSignature detectContainer(std::span<const uint8_t> bytes);

} // namespace tarnwick
