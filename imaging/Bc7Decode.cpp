/*
 * Decodes one BC7 block to sixteen 0xAARRGGBB pixels. decodeBc7Block counts bits up to the first 1
 * to find the mode. decodeMode then reads, from the same BitReader128 in stored order, the mode's
 * partition, rotation and selector fields, the endpoints with their P-bits, and one or two sets of
 * per-pixel indices. The endpoints are widened to 8 bits. Each pixel interpolates between its
 * subset's two endpoints with bptc weights, and colour and alpha may come from different index
 * sets. A rotation then swaps alpha with one colour channel.
 */
#include "imaging/Bc7Decode.h"

#include "imaging/BitReader128.h"
#include "imaging/BptcTables.h"

#include <utility>

namespace tarnwick {

namespace {

// Field widths in bits for each mode. Only modes 4 and 5 have rotation bits and a second index
// set, and only mode 4 has a selector bit.
struct Mode {
    int subsets;
    int partitionBits;
    int rotationBits;
    int selectorBits;
    int colourBits;
    int alphaBits;
    int endpointPBits; // one P-bit per endpoint
    int sharedPBits;   // one P-bit per subset
    int indexBits;
    int secondaryIndexBits;
};

// Indexed by mode number; modes 0 to 3 store no alpha (alphaBits 0).
constexpr Mode modes[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// Endpoints as [subset * 2 + end][channel R, G, B, A].
using Endpoints = std::array<std::array<int, 4>, 6>;

// Widens a value of `bits` bits to 8 by repeating its top bits below it.
int widen(int value, int bits) {
    // With 5 bits, 0x1F becomes 0xF8 | 0x07 = 0xFF and 0x10 becomes 0x80 | 0x04 = 0x84.
    value <<= 8 - bits;
    return value | value >> bits;
}

// partitions2 holds one bit per pixel, partitions3 two bits per pixel.
int subsetOf(const Mode& mode, uint32_t partition, int pixel) {
    if (mode.subsets == 2)
        return (bptc::partitions2[partition] >> pixel) & 1;
    if (mode.subsets == 3)
        return int(bptc::partitions3[partition] >> (2 * pixel)) & 3;
    return 0;
}

// Pixel 0 is always an anchor; two- and three-subset partitions add one or two more from the
// anchor tables.
bool isAnchor(const Mode& mode, uint32_t partition, int pixel) {
    if (pixel == 0)
        return true;
    if (mode.subsets == 2)
        return pixel == bptc::anchors2[partition];
    if (mode.subsets == 3)
        return pixel == bptc::anchors3a[partition] || pixel == bptc::anchors3b[partition];
    return false;
}

Endpoints readEndpoints(const Mode& mode, BitReader128& bits) {
    Endpoints ends{};
    const int count = 2 * mode.subsets;
    // Stored channel by channel: R of every endpoint, then G, then B, then alpha.
    for (int channel = 0; channel < 3; ++channel)
        for (int e = 0; e < count; ++e)
            ends[std::size_t(e)][std::size_t(channel)] = int(bits.read(mode.colourBits));
    // Without alpha bits the value is 255, and the widening loop skips it because stored is 0.
    for (int e = 0; e < count; ++e)
        ends[std::size_t(e)][3] = mode.alphaBits ? int(bits.read(mode.alphaBits)) : 255;

    int pBits[6] = {};
    if (mode.endpointPBits)
        for (int e = 0; e < count; ++e)
            pBits[e] = int(bits.bit());
    // A shared P-bit goes to both endpoints of its subset.
    if (mode.sharedPBits)
        for (int s = 0; s < mode.subsets; ++s)
            pBits[2 * s] = pBits[2 * s + 1] = int(bits.bit());

    const bool withP = mode.endpointPBits || mode.sharedPBits;
    for (int e = 0; e < count; ++e) {
        auto& end = ends[std::size_t(e)];
        for (int channel = 0; channel < 4; ++channel) {
            const int stored = channel < 3 ? mode.colourBits : mode.alphaBits;
            if (stored == 0)
                continue;
            // The P-bit is appended below the stored bits and the value is widened from stored + 1
            // bits; in mode 6, 0x7F with P-bit 1 gives 0xFF.
            const int value =
                withP ? end[std::size_t(channel)] << 1 | pBits[e] : end[std::size_t(channel)];
            end[std::size_t(channel)] = widen(value, stored + (withP ? 1 : 0));
        }
    }
    return ends;
}

std::array<int, 16> readIndices(const Mode& mode, uint32_t partition, int indexBits,
                                BitReader128& bits) {
    std::array<int, 16> indices{};
    // Anchor pixels store one bit fewer.
    for (int pixel = 0; pixel < 16; ++pixel)
        indices[std::size_t(pixel)] =
            int(bits.read(isAnchor(mode, partition, pixel) ? indexBits - 1 : indexBits));
    return indices;
}

// Only the first index set has anchors of every subset; the second one (modes 4 and 5, a
// single subset) has its anchor at pixel 0 as well.
ArgbBlock decodeMode(int modeNumber, BitReader128& bits) {
    // Fields are read in this fixed order; read(0) returns 0 for fields the mode lacks.
    const Mode& mode = modes[modeNumber];
    const uint32_t partition = bits.read(mode.partitionBits);
    const uint32_t rotation = bits.read(mode.rotationBits);
    const uint32_t selector = bits.read(mode.selectorBits);
    const Endpoints ends = readEndpoints(mode, bits);
    const std::array<int, 16> primary = readIndices(mode, partition, mode.indexBits, bits);
    // Without a second set, the primary indices serve both colour and alpha.
    const std::array<int, 16> secondary =
        mode.secondaryIndexBits ? readIndices(mode, partition, mode.secondaryIndexBits, bits)
                                : primary;

    // Selector 1, possible only in mode 4, swaps roles: colour uses the 3-bit second set and alpha
    // the 2-bit primary set.
    const bool swapSets = selector == 1;
    const int colourBits = swapSets ? mode.secondaryIndexBits : mode.indexBits;
    const int alphaBits =
        mode.secondaryIndexBits && !swapSets ? mode.secondaryIndexBits : mode.indexBits;
    const uint8_t* colourWeights = bptc::weightsOf(colourBits);
    const uint8_t* alphaWeights = bptc::weightsOf(alphaBits);

    ArgbBlock out;
    for (int pixel = 0; pixel < 16; ++pixel) {
        const std::size_t p = std::size_t(pixel);
        const int subset = subsetOf(mode, partition, pixel);
        const auto& e0 = ends[std::size_t(2 * subset)];
        const auto& e1 = ends[std::size_t(2 * subset + 1)];
        const int colourIndex = swapSets ? secondary[p] : primary[p];
        const int alphaIndex = mode.secondaryIndexBits && !swapSets ? secondary[p] : primary[p];
        int rgba[4];
        for (std::size_t c = 0; c < 3; ++c)
            rgba[c] = bptc::interpolate(e0[c], e1[c], colourWeights[colourIndex]);
        rgba[3] = bptc::interpolate(e0[3], e1[3], alphaWeights[alphaIndex]);
        // Rotation 1, 2 or 3 swaps alpha with R, G or B after interpolation.
        if (rotation != 0)
            std::swap(rgba[3], rgba[rotation - 1]);
        out[p] = uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 |
                 uint32_t(rgba[2]);
    }
    return out;
}

} // namespace

ArgbBlock decodeBc7Block(std::span<const uint8_t, 16> block) {
    BitReader128 bits(block);
    // The mode is the number of zero bits before the first set bit, so if the first set bit is bit
    // k, the mode is k.
    for (int mode = 0; mode < 8; ++mode)
        if (bits.bit() == 1)
            return decodeMode(mode, bits);
    return ArgbBlock{};
}

} // namespace tarnwick
