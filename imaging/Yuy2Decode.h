#pragma once

#include "imaging/DdsImage.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// YUY2: two pixels in four bytes Y0, U, Y1, V, converted with the integer BT.601 formulas of
// studio-range video (Y 16 to 235). Rows hold (width + 1) / 2 pairs. Truncated when `data` is
// shorter than the picture.
LoadedImage decodeYuy2Image(std::span<const uint8_t> data, int width, int height, RowOrder order);

} // namespace tarnwick
