#pragma once

#include "imaging/BlockDecode.h"
#include "imaging/DdsImage.h"
#include "imaging/PixelDecode.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// How the full-size level of a texture decodes: 4 x 4 blocks of `blockBytes` through
// `decodeBlock`, or, when that is null, uncompressed pixels of `pixels`.
struct ImageLayout {
    int blockBytes = 0;
    ArgbBlock (*decodeBlock)(std::span<const uint8_t> block) = nullptr;
    PixelLayout pixels{ChannelType::unorm8, 0};
};

// The layout of a DXGI format (DDS with the DX10 header), or nullptr for one not decoded.
const ImageLayout* dxgiImageLayout(uint32_t dxgiFormat);

// The layout of a PVR version 3 pixel format and channel type: ETC1, ETC2, EAC and the
// uncompressed RGB layouts; nullptr for others (PVRTC, ASTC, ...).
const ImageLayout* pvrImageLayout(uint64_t pixelFormat, uint32_t channelType);

// Decodes the full-size level at the start of `data` into a picture of `width` x `height`
// (each 1 to maxImageSide) in `order`; truncated when `data` is shorter than the level.
LoadedImage decodeImage(std::span<const uint8_t> data, const ImageLayout& layout, int width,
                        int height, RowOrder order);

} // namespace tarnwick
