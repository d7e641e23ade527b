#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// How the bytes of each pixel unit are rearranged: on the way into a DDS or PVR file, and by the
// inverse on the way back from one.
enum class PixelPermutation {
    Unchanged,    // copied as they are
    SwapRedBlue3, // 3-byte units b0 b1 b2 become b2 b1 b0 (R, G, B written as B, G, R)
    SwapRedBlue4, // 4-byte units b0 b1 b2 b3 become b2 b1 b0 b3 (R, G, B, A as B, G, R, A)
    Reverse4,     // 4-byte units b0 b1 b2 b3 become b3 b2 b1 b0 (A, R, G, B as B, G, R, A)
    RotateRight4, // 16-bit little-endian values rotated right by 4 bits (0x1234 becomes 0x4123)
    RotateLeft4,  // 16-bit little-endian values rotated left by 4 bits (0x4123 becomes 0x1234)
};

// Bytes per unit: 3, 2 for the rotations, else 4.
std::size_t unitSize(PixelPermutation permutation);

// The permutation that undoes `permutation`: the swaps and the reversal undo themselves, the two
// rotations each other.
PixelPermutation inverseOf(PixelPermutation permutation);

// Writes `pixels` into `to`, which has room for pixels.size() bytes: whole units are rearranged,
// the bytes of a last partial unit are copied unchanged, so every byte arrives.
void permutePixels(std::span<const uint8_t> pixels, uint8_t* to, PixelPermutation permutation);

// Appends `pixels` to `out` in the same way.
void appendPermuted(std::vector<uint8_t>& out, std::span<const uint8_t> pixels,
                    PixelPermutation permutation);

} // namespace tarnwick
