#pragma once

#include <cstdint>
#include <vector>

namespace tarnwick::bench {

// A version-15 assets file with `objectCount` objects of about 100 bytes each: unnamed
// components, named materials, text assets and small textures, in a repeating mix.
std::vector<uint8_t> syntheticAssetsFile(int objectCount);

// Texture2D data (56-byte layout) of a `side` × `side` DXT5 texture with random blocks, which
// exercise both alpha modes and every index pattern, with or without its mip chain.
std::vector<uint8_t> dxt5TextureData(int side, bool mipChain, unsigned seed);

} // namespace tarnwick::bench
