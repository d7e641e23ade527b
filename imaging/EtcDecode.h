#pragma once

#include "imaging/BlockDecode.h"

namespace tarnwick {

// ETC1: two half-blocks (2 x 4 side by side, or 4 x 2 when flipped) with base colours stored
// individually (4 bits) or differentially (5 bits plus a 3-bit offset) and one of eight
// modifier tables each.
ArgbBlock decodeEtc1Block(std::span<const uint8_t, 8> block);

// ETC2 RGB: ETC1 plus the modes a differential block whose offset leaves the 5-bit range
// selects: T (red), H (green) and planar (blue).
ArgbBlock decodeEtc2RgbBlock(std::span<const uint8_t, 8> block);

// ETC2 RGB with punch-through alpha: always differential; the ETC1 difference bit tells opaque
// blocks from blocks whose index 2 is transparent black.
ArgbBlock decodeEtc2RgbA1Block(std::span<const uint8_t, 8> block);

// ETC2 RGBA8: an EAC alpha block, then an ETC2 RGB block.
ArgbBlock decodeEtc2RgbaBlock(std::span<const uint8_t, 16> block);

// EAC R11 (unsigned or signed) into red; green and blue 0, opaque.
ArgbBlock decodeEacR11Block(std::span<const uint8_t, 8> block, bool isSigned);

// EAC RG11: an R11 block for red, then one for green.
ArgbBlock decodeEacRg11Block(std::span<const uint8_t, 16> block, bool isSigned);

} // namespace tarnwick
