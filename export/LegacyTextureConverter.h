#pragma once

#include "assets/textures/TextureFormats.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// The older converter: a fixed 128-byte DDS header per format code (the byte at offset 12; for
// DXT1 also by whether the byte at 16 is set) with the texture's height and width patched in,
// then the bytes from offset 56 to the end in 4-byte units, each unit reversed for Alpha8 and
// ARGB32. Codes without a template of their own get the DXT5 one. Every byte is kept: a last
// partial unit is appended unchanged. The ARGB4444 template's masks describe `argb4444`, the order
// the texture's file stores. DamagedFileError when the data is shorter than 17 bytes.
std::vector<uint8_t> TEXtoDDS(std::span<const uint8_t> textureData,
                              Argb4444Order argb4444 = Argb4444Order::Argb);

} // namespace tarnwick
