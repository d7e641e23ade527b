#pragma once

#include "assets/textures/TextureFormats.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// Appends `pixels` to `out` in the byte order of the DDS file: whole units are rearranged as
// `order` says, the bytes of a last partial unit are appended unchanged, so every byte arrives.
void appendReordered(std::vector<uint8_t>& out, std::span<const uint8_t> pixels, PixelOrder order);

} // namespace tarnwick
