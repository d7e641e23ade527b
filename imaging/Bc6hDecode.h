#pragma once

#include "imaging/BlockDecode.h"

namespace tarnwick {

// BC6H, unsigned (BC6H_UF16): one of 14 modes with one or two subsets of RGB half-float
// endpoints, bit-exact to the half floats. The preview shows each channel clamped to 0..1 and
// scaled to 8 bits, alpha opaque. Reserved modes decode to opaque black.
ArgbBlock decodeBc6hBlock(std::span<const uint8_t, 16> block);

// The 16 decoded pixels as half-float bit patterns R, G, B, pixel after pixel.
std::array<uint16_t, 48> decodeBc6hHalves(std::span<const uint8_t, 16> block);

} // namespace tarnwick
