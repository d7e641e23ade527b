#pragma once

#include "assets/containers/ContainerWriter.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick::containers {

// A WebGL "UnityWebData1.0" file holding `entries` in their order, each right after the header
// or the one before it, wrapped in gzip or brotli when `wrapper` says so (none: plain).
std::vector<uint8_t> writeWebData(std::span<const ContainerEntry> entries, Compression wrapper);

} // namespace tarnwick::containers
