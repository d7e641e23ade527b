#pragma once

#include "imaging/DdsImage.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// The block footprint and profile of ASTC data.
struct AstcLayout {
    int blockWidth;
    int blockHeight;
    bool hdr; // HDR blocks allowed; the picture shows channels clamped to 0..1
};

// Decodes the full-size level of ASTC data into a picture of `width` x `height` (each 1 to
// maxImageSide) through the ASTC reference codec; truncated when `data` is shorter than the
// level, unknownFormat when the codec refuses the footprint or the data.
LoadedImage decodeAstcImage(std::span<const uint8_t> data, const AstcLayout& layout, int width,
                            int height, RowOrder order);

} // namespace tarnwick
