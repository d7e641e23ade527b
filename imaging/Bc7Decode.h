#pragma once

#include "imaging/BlockDecode.h"

namespace tarnwick {

// BC7 (BPTC): one of eight modes, told by the lowest set bit of byte 0, with one to three
// subsets, 2- to 4-bit indices, P-bits and a channel rotation; bit-exact. A block without a mode
// bit (byte 0 zero) decodes to transparent black.
ArgbBlock decodeBc7Block(std::span<const uint8_t, 16> block);

} // namespace tarnwick
