#pragma once

#include "assets/containers/ContainerTypes.h"

#include <cstddef>
#include <span>

namespace tarnwick {

// What a file's first bytes say it is. `wrapper` is gzip or brotli for a compressed WebGL data
// file, else none.
struct ContainerSignature {
    ContainerKind kind = ContainerKind::NotAContainer;
    Compression wrapper = Compression::None;
};

// The first bytes of a file that decide what it is: a wrapped stream is unpacked from these only.
inline constexpr std::size_t containerSignatureProbe = 4096;

// Recognises a container by its signature alone: "UnityFS", "UnityWebData1.0" (plain, or the
// start of a gzip or brotli stream unpacking to it), "UnityWeb", "UnityRaw".
ContainerSignature detectContainer(std::span<const uint8_t> bytes);

} // namespace tarnwick
