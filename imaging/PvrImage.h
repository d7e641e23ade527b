#pragma once

#include "imaging/DdsImage.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// Loads the full-size level of a PVR version 3 file image into 32-bit ARGB, its rows in
// `order`: ETC1, ETC2, EAC, ASTC (LDR and HDR) and the uncompressed RGB layouts the texture
// converter writes. Other pixel formats (PVRTC among them) come back as pvrFile; damaged files
// with the problem found, nothing read outside `file`.
LoadedImage loadPvrImage(std::span<const uint8_t> file, RowOrder order = RowOrder::asStored);

// A DDS or PVR version 3 file image, told apart by its first bytes.
LoadedImage loadTextureFile(std::span<const uint8_t> file, RowOrder order = RowOrder::asStored);

} // namespace tarnwick
