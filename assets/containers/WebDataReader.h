#pragma once

#include "assets/containers/ContainerTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick::containers {

// A WebGL "UnityWebData1.0" file: u32 LE header size, then entries {u32 offset, u32 size,
// u32 name length, name} up to that size, offsets counted from the file start. `unpacked` is the
// file itself (plain) or the gzip/brotli stream unpacked; the container takes it over.
Container openWebData(std::vector<uint8_t> unpacked, Compression wrapper);

} // namespace tarnwick::containers
