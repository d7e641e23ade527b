/*
 * Rearranges the bytes of pixel data by fixed-size units: red/blue swaps of 3- or 4-byte pixels,
 * reversal of 4-byte units, and 4-bit rotations of 16-bit units. unitSize gives each permutation's
 * unit. Both permutePixels and appendPermuted transform only whole units and copy any trailing
 * partial unit unchanged. inverseOf maps each permutation to the one that undoes it, so data can
 * be converted and converted back.
 */
#include "assets/textures/PixelPermutation.h"

#include <algorithm>
#include <array>

namespace tarnwick {

namespace {

// Treats each byte pair as a little-endian 16-bit value and rotates it left by `left` bits.
// Rotating left by 12 equals rotating right by 4: 0x1234 becomes 0x4123, while a left rotation by
// 4 gives 0x2341.
void rotateUnits(const uint8_t* from, uint8_t* to, std::size_t count, int left) {
    for (std::size_t i = 0; i < count; i += 2) {
        const unsigned value = from[i] | unsigned(from[i + 1]) << 8;
        const unsigned rotated = (value << left | value >> (16 - left)) & 0xFFFF;
        to[i] = static_cast<uint8_t>(rotated);
        to[i + 1] = static_cast<uint8_t>(rotated >> 8);
    }
}

// Rearranges `count` bytes (whole units) from `from` into `to`.
void permuteUnits(const uint8_t* from, uint8_t* to, std::size_t count,
                  PixelPermutation permutation) {
    switch (permutation) {
    case PixelPermutation::SwapRedBlue3:
    case PixelPermutation::SwapRedBlue4: {
        // The unit is 3 or 4 bytes. Bytes 0 and 2 swap, and any fourth byte stays in place.
        const std::size_t step = unitSize(permutation);
        for (std::size_t i = 0; i < count; i += step) {
            to[i] = from[i + 2];
            to[i + 1] = from[i + 1];
            to[i + 2] = from[i];
            if (step == 4)
                to[i + 3] = from[i + 3];
        }
        return;
    }
    case PixelPermutation::Reverse4:
        // Reverses each 4-byte unit: bytes A B C D become D C B A.
        for (std::size_t i = 0; i < count; i += 4) {
            to[i] = from[i + 3];
            to[i + 1] = from[i + 2];
            to[i + 2] = from[i + 1];
            to[i + 3] = from[i];
        }
        return;
    case PixelPermutation::RotateRight4:
        return rotateUnits(from, to, count, 12);
    case PixelPermutation::RotateLeft4:
        return rotateUnits(from, to, count, 4);
    case PixelPermutation::Unchanged:
        break;
    }
    // Unchanged leaves the switch and is a plain copy.
    std::copy(from, from + count, to);
}

std::size_t wholeUnitBytes(std::size_t size, PixelPermutation permutation) {
    // Rounds down to whole units. With 10 bytes and 3-byte units, 9 bytes are permuted and 1 is
    // copied as-is.
    return size / unitSize(permutation) * unitSize(permutation);
}

} // namespace

// 3 bytes for a 3-byte swap, 2 for the rotations, and 4 for all the others.
std::size_t unitSize(PixelPermutation permutation) {
    switch (permutation) {
    case PixelPermutation::SwapRedBlue3:
        return 3;
    case PixelPermutation::RotateRight4:
    case PixelPermutation::RotateLeft4:
        return 2;
    case PixelPermutation::Unchanged:
    case PixelPermutation::SwapRedBlue4:
    case PixelPermutation::Reverse4:
        break;
    }
    return 4;
}

// The rotations undo each other. Swapping and reversing are their own inverses, and so is
// Unchanged.
PixelPermutation inverseOf(PixelPermutation permutation) {
    switch (permutation) {
    case PixelPermutation::RotateRight4:
        return PixelPermutation::RotateLeft4;
    case PixelPermutation::RotateLeft4:
        return PixelPermutation::RotateRight4;
    case PixelPermutation::Unchanged:
    case PixelPermutation::SwapRedBlue3:
    case PixelPermutation::SwapRedBlue4:
    case PixelPermutation::Reverse4:
        break;
    }
    return permutation;
}

// `to` must have room for pixels.size() bytes; the trailing bytes after the last whole unit are
// copied unchanged.
void permutePixels(std::span<const uint8_t> pixels, uint8_t* to, PixelPermutation permutation) {
    const std::size_t whole = wholeUnitBytes(pixels.size(), permutation);
    permuteUnits(pixels.data(), to, whole, permutation);
    std::copy(pixels.begin() + static_cast<std::ptrdiff_t>(whole), pixels.end(), to + whole);
}

void appendPermuted(std::vector<uint8_t>& out, std::span<const uint8_t> pixels,
                    PixelPermutation permutation) {
    // For Unchanged, no units are processed, so the final insert appends the whole input directly.
    const std::size_t whole =
        permutation == PixelPermutation::Unchanged ? 0 : wholeUnitBytes(pixels.size(), permutation);
    // Units are rearranged through a small buffer that stays in the cache, so the output is
    // written once, without first being filled with zeros.
    std::array<uint8_t, 12 * 1024> chunk; // a multiple of every unit size
    for (std::size_t done = 0; done < whole;) {
        // The chunk size is a multiple of every unit size, so each chunk ends on a unit boundary
        // and no unit is split.
        const std::size_t count = std::min(chunk.size(), whole - done);
        permuteUnits(pixels.data() + done, chunk.data(), count, permutation);
        out.insert(out.end(), chunk.data(), chunk.data() + count);
        done += count;
    }
    // Appends any trailing partial unit, or everything for Unchanged.
    out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(whole), pixels.end());
}

} // namespace tarnwick
