#pragma once

#include "imaging/ArgbImage.h"

#include <bit>
#include <cstdint>
#include <span>

namespace tarnwick {

// Where the channels of an uncompressed little-endian pixel sit. A zero mask means the channel is
// absent: colour reads as 0, alpha as 255. Each mask is one run of at most 8 bits.
struct PixelMasks {
    uint32_t bitCount; // 8, 16, 24 or 32
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t alpha;
};

// True when `masks` has a byte-sized pixel and channels of one run of 1 to 8 bits each, inside
// the pixel: the layouts decodeMaskedPixels handles.
constexpr bool masksDecodable(const PixelMasks& masks) {
    const uint32_t bits = masks.bitCount;
    auto usable = [bits](uint32_t mask) {
        if (mask == 0)
            return true;
        const int width = std::popcount(mask);
        const int shift = std::countr_zero(mask);
        const bool oneRun = (mask >> shift) == (uint32_t(1) << width) - 1;
        return oneRun && width <= 8 && shift + width <= int(bits);
    };
    const bool byteSized = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return byteSized && usable(masks.red) && usable(masks.green) && usable(masks.blue) &&
           usable(masks.alpha);
}

// Decodes `pixels`, row after row without padding, into `out` (whose size says how many pixels)
// in the given row order. `pixels` must hold at least out.width * out.height * bitCount / 8
// bytes; the reads are checked.
void decodeMaskedPixels(std::span<const uint8_t> pixels, const PixelMasks& masks, RowOrder order,
                        ArgbImage& out);

} // namespace tarnwick
