#pragma once

#include "assets/textures/TextureFormats.h"
#include "imaging/BlockDecode.h"
#include "imaging/DdsImage.h"
#include "imaging/PixelDecode.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tarnwick {

// How the full-size level of a texture decodes: 4 x 4 blocks of `blockBytes` through
// `decodeBlock`, or, when that is null, uncompressed pixels of `pixels`.
struct ImageLayout {
    int blockBytes = 0;
    ArgbBlock (*decodeBlock)(std::span<const uint8_t> block) = nullptr;
    PixelLayout pixels{ChannelType::unorm8, 0};
};

// The layout the preview decodes a format row's full-size level with: its block decoder or its
// uncompressed channels; none for the rows decoded otherwise (channel masks, YUY2, ASTC) or not
// at all (PVRTC).
std::optional<ImageLayout> imageLayoutOf(const TextureFormat& format);

// Decodes the full-size level at the start of `data` into a picture of `width` x `height`
// (each 1 to maxImageSide) in `order`; truncated when `data` is shorter than the level.
LoadedImage decodeImage(std::span<const uint8_t> data, const ImageLayout& layout, int width,
                        int height, RowOrder order);

} // namespace tarnwick
