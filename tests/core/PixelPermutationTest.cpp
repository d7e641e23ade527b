/*
 * Checks the byte rearrangements used on texture pixels. Each permutation works on fixed-size
 * units of bytes and leaves any bytes past the last whole unit as they were. permutePixels writes
 * into a caller-sized buffer, appendPermuted adds to the end of a vector, and inverseOf gives the
 * permutation that undoes another on the same unit size.
 */
#include "assets/textures/PixelPermutation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace tarnwick;

namespace {

// The round-trip test only covers permutations listed here, so a new enumerator needs adding to
// this list.
constexpr PixelPermutation everyPermutation[] = {
    PixelPermutation::Unchanged, PixelPermutation::SwapRedBlue3, PixelPermutation::SwapRedBlue4,
    PixelPermutation::Reverse4,  PixelPermutation::RotateRight4, PixelPermutation::RotateLeft4,
};

// permutePixels writes through a raw pointer, so the output is sized to the input before the call.
std::vector<uint8_t> permuted(const std::vector<uint8_t>& pixels, PixelPermutation permutation) {
    std::vector<uint8_t> out(pixels.size());
    permutePixels(pixels, out.data(), permutation);
    return out;
}

} // namespace

TEST(PixelPermutation, RearrangesWholeUnitsAndKeepsTheBytesOfAPartialOne) {
    struct Case {
        PixelPermutation permutation;
        std::vector<uint8_t> expected;
    };
    // Seven bytes: two 3-byte units and one left over, one 4-byte unit and three left over, three
    // 16-bit values and one left over.
    const std::vector<uint8_t> pixels = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD};
    // For example, SwapRedBlue4 swaps bytes 0 and 2 of the single four-byte unit, 01 23 45 67 to
    // 45 23 01 67, and leaves the trailing three bytes alone.
    const Case cases[] = {
        {PixelPermutation::Unchanged, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD}},
        {PixelPermutation::SwapRedBlue3, {0x45, 0x23, 0x01, 0xAB, 0x89, 0x67, 0xCD}},
        {PixelPermutation::SwapRedBlue4, {0x45, 0x23, 0x01, 0x67, 0x89, 0xAB, 0xCD}},
        {PixelPermutation::Reverse4, {0x67, 0x45, 0x23, 0x01, 0x89, 0xAB, 0xCD}},
        // 0x2301 becomes 0x1230, 0x6745 becomes 0x5674, 0xAB89 becomes 0x9AB8.
        {PixelPermutation::RotateRight4, {0x30, 0x12, 0x74, 0x56, 0xB8, 0x9A, 0xCD}},
        // 0x2301 becomes 0x3012, 0x6745 becomes 0x7456, 0xAB89 becomes 0xB89A.
        {PixelPermutation::RotateLeft4, {0x12, 0x30, 0x56, 0x74, 0x9A, 0xB8, 0xCD}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(permuted(pixels, c.permutation), c.expected)
            << "permutation " << int(c.permutation);
        // Appending keeps what the output held.
        std::vector<uint8_t> appended = {0xEE};
        // The existing 0xEE must stay first, with the permuted bytes after it.
        appendPermuted(appended, pixels, c.permutation);
        std::vector<uint8_t> expected = {0xEE};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(appended, expected) << "appended, permutation " << int(c.permutation);
    }
}

TEST(PixelPermutation, TheInverseRestoresEveryByteOfEveryLength) {
    for (const PixelPermutation permutation : everyPermutation) {
        const PixelPermutation inverse = inverseOf(permutation);
        // An inverse that used a different unit size would regroup the bytes and could not undo
        // the permutation.
        EXPECT_EQ(unitSize(inverse), unitSize(permutation));
        // The lengths include empty, shorter than one unit, exact multiples of both 3 and 4, one
        // byte over, and a large length with a remainder.
        for (std::size_t length : {0u, 1u, 5u, 12u, 13u, 12u * 1024u + 7u}) {
            std::vector<uint8_t> pixels(length);
            for (std::size_t i = 0; i < length; ++i)
                pixels[i] = static_cast<uint8_t>(i * 37 + i / 256);
            EXPECT_EQ(permuted(permuted(pixels, permutation), inverse), pixels)
                << "permutation " << int(permutation) << ", " << length << " bytes";
        }
    }
}
