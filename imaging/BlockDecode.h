#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tarnwick {

// The 16 pixels of one 4 x 4 block as 0xAARRGGBB, row by row from the top left.
using ArgbBlock = std::array<uint32_t, 16>;

// DXT1 (BC1): two RGB565 end colours and 2-bit indices. When the first colour is not greater
// than the second the block has three colours and index 3 is transparent black.
ArgbBlock decodeDxt1Block(std::span<const uint8_t, 8> block);

// DXT3 (BC2): 4-bit explicit alpha per pixel, then a four-colour DXT1 colour block.
ArgbBlock decodeDxt3Block(std::span<const uint8_t, 16> block);

// DXT5 (BC3): two alpha end values with 3-bit indices into 8 interpolated alphas (or 6 plus 0
// and 255 when the first is not greater), then a four-colour DXT1 colour block.
ArgbBlock decodeDxt5Block(std::span<const uint8_t, 16> block);

// BC4: one channel block (the alpha half of DXT5) decoded into red; green and blue 0, opaque.
ArgbBlock decodeBc4Block(std::span<const uint8_t, 8> block);

// BC5: a BC4 block for red, then one for green; blue 0, opaque.
ArgbBlock decodeBc5Block(std::span<const uint8_t, 16> block);

} // namespace tarnwick
