#pragma once

#include <cstdint>
#include <vector>

namespace tarnwick::bench {

// A version-15 assets file with `objectCount` objects of about 100 bytes each: unnamed
// components, named materials, text assets and small textures, in a repeating mix.
std::vector<uint8_t> syntheticAssetsFile(int objectCount);

} // namespace tarnwick::bench
