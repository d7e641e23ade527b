/*
 * Decodes one unsigned BC6H block to half-float RGB and, from that, to 0xAARRGGBB. The mode number
 * is read first. The mode's layout string, parsed once into runs of field bits, then scatters the
 * following bits into twelve endpoint channel values. Transformed modes store every endpoint after
 * the first as a delta, which is sign-extended and added back. All endpoints are unquantized to 16
 * bits, each pixel's index picks a weight between its subset's two endpoints, and the result is
 * scaled to a half-float bit pattern.
 */
#include "imaging/Bc6hDecode.h"

#include "imaging/BitReader128.h"
#include "imaging/BptcTables.h"
#include "imaging/PixelDecode.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tarnwick {

namespace {

// number is the value of the mode bits that findMode matches. endpointBits is the width of
// endpoint 0, and of every endpoint once deltas are resolved. deltaBits gives the per-channel
// widths of the stored deltas.
struct Mode {
    int number;
    bool transformed;
    int partitionBits; // 5 for two subsets, 0 for one
    int endpointBits;
    int deltaBits[3];
    // Where each field bit comes from, from the first bit after the mode bits on, in the
    // notation v[a:b]: bits a down to b of value v (a < b lists them upwards).
    std::string_view layout;
};

// Ten two-subset modes (partitionBits 5, four endpoints) come before four one-subset modes;
// layoutOf indexes its parsed layouts by position in this array.
constexpr Mode modes[] = {
    {0,
     true,
     5,
     10,
     {5, 5, 5},
     "g2[4],b2[4],b3[4],r0[9:0],g0[9:0],b0[9:0],r1[4:0],g3[4],g2[3:0],g1[4:0],b3[0],g3[3:0],"
     "b1[4:0],b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {1,
     true,
     5,
     7,
     {6, 6, 6},
     "g2[5],g3[4],g3[5],r0[6:0],b3[0],b3[1],b2[4],g0[6:0],b2[5],b3[2],g2[4],b0[6:0],b3[3],"
     "b3[5],b3[4],r1[5:0],g2[3:0],g1[5:0],g3[3:0],b1[5:0],b2[3:0],r2[5:0],r3[5:0]"},
    {2,
     true,
     5,
     11,
     {5, 4, 4},
     "r0[9:0],g0[9:0],b0[9:0],r1[4:0],r0[10],g2[3:0],g1[3:0],g0[10],b3[0],g3[3:0],b1[3:0],"
     "b0[10],b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {6,
     true,
     5,
     11,
     {4, 5, 4},
     "r0[9:0],g0[9:0],b0[9:0],r1[3:0],r0[10],g3[4],g2[3:0],g1[4:0],g0[10],g3[3:0],b1[3:0],"
     "b0[10],b3[1],b2[3:0],r2[3:0],b3[0],b3[2],r3[3:0],g2[4],b3[3]"},
    {10,
     true,
     5,
     11,
     {4, 4, 5},
     "r0[9:0],g0[9:0],b0[9:0],r1[3:0],r0[10],b2[4],g2[3:0],g1[3:0],g0[10],b3[0],g3[3:0],"
     "b1[4:0],b0[10],b2[3:0],r2[3:0],b3[1],b3[2],r3[3:0],b3[4],b3[3]"},
    {14,
     true,
     5,
     9,
     {5, 5, 5},
     "r0[8:0],b2[4],g0[8:0],g2[4],b0[8:0],b3[4],r1[4:0],g3[4],g2[3:0],g1[4:0],b3[0],g3[3:0],"
     "b1[4:0],b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {18,
     true,
     5,
     8,
     {6, 5, 5},
     "r0[7:0],g3[4],b2[4],g0[7:0],b3[2],g2[4],b0[7:0],b3[3],b3[4],r1[5:0],g2[3:0],g1[4:0],"
     "b3[0],g3[3:0],b1[4:0],b3[1],b2[3:0],r2[5:0],r3[5:0]"},
    {22,
     true,
     5,
     8,
     {5, 6, 5},
     "r0[7:0],b3[0],b2[4],g0[7:0],g2[5],g2[4],b0[7:0],g3[5],b3[4],r1[4:0],g3[4],g2[3:0],"
     "g1[5:0],g3[3:0],b1[4:0],b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {26,
     true,
     5,
     8,
     {5, 5, 6},
     "r0[7:0],b3[1],b2[4],g0[7:0],b2[5],g2[4],b0[7:0],b3[5],b3[4],r1[4:0],g3[4],g2[3:0],"
     "g1[4:0],b3[0],g3[3:0],b1[5:0],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {30,
     false,
     5,
     6,
     {6, 6, 6},
     "r0[5:0],g3[4],b3[0],b3[1],b2[4],g0[5:0],g2[5],b2[5],b3[2],g2[4],b0[5:0],g3[5],b3[3],"
     "b3[5],b3[4],r1[5:0],g2[3:0],g1[5:0],g3[3:0],b1[5:0],b2[3:0],r2[5:0],r3[5:0]"},
    {3, false, 0, 10, {10, 10, 10}, "r0[9:0],g0[9:0],b0[9:0],r1[9:0],g1[9:0],b1[9:0]"},
    {7,
     true,
     0,
     11,
     {9, 9, 9},
     "r0[9:0],g0[9:0],b0[9:0],r1[8:0],r0[10],g1[8:0],g0[10],b1[8:0],b0[10]"},
    {11,
     true,
     0,
     12,
     {8, 8, 8},
     "r0[9:0],g0[9:0],b0[9:0],r1[7:0],r0[10:11],g1[7:0],g0[10:11],b1[7:0],b0[10:11]"},
    {15,
     true,
     0,
     16,
     {4, 4, 4},
     "r0[9:0],g0[9:0],b0[9:0],r1[3:0],r0[10:15],g1[3:0],g0[10:15],b1[3:0],b0[10:15]"},
};

// A run of field bits: `count` bits of one value (endpoint * 3 + channel) from bit `low` up, or,
// when `reversed`, from bit low + count - 1 down.
struct FieldRun {
    // Index into values[]: endpoint times 3 plus channel (r 0, g 1, b 2), so g2 gives 7.
    uint8_t value;
    uint8_t low;
    uint8_t count;
    bool reversed;
};

// Reads decimal digits from `at` on and leaves `at` on the first non-digit; it returns 0 when
// there are none.
int number(std::string_view text, std::size_t& at) {
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        value = value * 10 + (text[at++] - '0');
    return value;
}

// Turns a layout into its runs of field bits in the order they are stored.
std::vector<FieldRun> fieldRuns(std::string_view layout) {
    std::vector<FieldRun> runs;
    std::size_t at = 0;
    while (at < layout.size()) {
        // Any letter other than r or g is taken as b.
        const int channel = layout[at] == 'r' ? 0 : layout[at] == 'g' ? 1 : 2;
        const int endpoint = layout[at + 1] - '0';
        at += 3; // "r0["
        const int first = number(layout, at);
        int last = first;
        if (layout[at] == ':')
            last = number(layout, ++at);
        at += 2; // "]," (or "]" at the end)
        // b3[4] gives low 4 and count 1, and r0[9:0] gives low 0 and count 10, read at once with
        // the first stored bit at bit 0. r0[10:15] is reversed: its first stored bit lands at bit
        // 15 and its last at bit 10.
        runs.push_back({uint8_t(endpoint * 3 + channel), uint8_t(std::min(first, last)),
                        uint8_t(std::abs(first - last) + 1), first < last});
    }
    return runs;
}

// Linear search over the table; an unlisted mode number gives null, which the caller treats as
// reserved.
const Mode* findMode(uint32_t number) {
    for (const Mode& mode : modes)
        if (uint32_t(mode.number) == number)
            return &mode;
    return nullptr;
}

const std::vector<FieldRun>& layoutOf(const Mode& mode) {
    // Built once, on the first call, with one parsed layout per modes[] element.
    static const std::vector<std::vector<FieldRun>> layouts = [] {
        std::vector<std::vector<FieldRun>> all;
        for (const Mode& m : modes)
            all.push_back(fieldRuns(m.layout));
        return all;
    }();
    // mode must be an element of modes[], because its offset from the array start is the index.
    return layouts[std::size_t(&mode - modes)];
}

// Reads the low `bits` bits as two's complement: with 5 bits, 0x1F gives -1 and 0x0F gives 15.
int signExtend(int value, int bits) {
    const int sign = 1 << (bits - 1);
    return (value & (sign - 1)) - (value & sign);
}

// Maps 0 to 0 and the top value to 0xFFFF, and spreads the others in between; with 10 bits, 512
// gives ((512 << 15) + 0x4000) >> 9 = 32800. Widths of 15 or more pass unchanged.
int unquantize(int value, int bits) {
    if (bits >= 15)
        return value;
    if (value == 0)
        return 0;
    if (value == (1 << bits) - 1)
        return 0xFFFF;
    return ((value << 15) + 0x4000) >> (bits - 1);
}

} // namespace

std::array<uint16_t, 48> decodeBc6hHalves(std::span<const uint8_t, 16> block) {
    BitReader128 bits(block);
    // Mode values 0 and 1 are two bits; 2 and 3 take three more bits above them, so low bits 2
    // with high bits 1 give mode 6.
    uint32_t modeNumber = bits.read(2);
    if (modeNumber >= 2)
        modeNumber |= bits.read(3) << 2;
    const Mode* mode = findMode(modeNumber);
    std::array<uint16_t, 48> out{};
    if (mode == nullptr)
        return out; // reserved: black

    // Laid out as values[endpoint * 3 + channel]; one-subset modes use only the first six.
    int values[12] = {};
    for (const FieldRun& run : layoutOf(*mode)) {
        if (!run.reversed) {
            // Bits are ORed in because one value's bits can be spread over several runs.
            values[run.value] |= int(bits.read(run.count)) << run.low;
            continue;
        }
        for (int i = run.count - 1; i >= 0; --i)
            values[run.value] |= int(bits.bit()) << (run.low + i);
    }
    // The partition index follows the endpoint fields; read(0) gives 0 for one-subset modes.
    const uint32_t partition = bits.read(mode->partitionBits);
    const int endpoints = mode->partitionBits ? 4 : 2;

    const int mask = (1 << mode->endpointBits) - 1;
    // Endpoint 0 stays absolute. In transformed modes each later endpoint is a signed delta from
    // endpoint 0 of the same channel, wrapped by the mask: with 10 bits, 1020 plus delta 7 gives
    // 1027 & 1023 = 3.
    for (int e = 1; e < endpoints; ++e) {
        for (int c = 0; c < 3; ++c) {
            int& v = values[e * 3 + c];
            if (mode->transformed)
                v = (values[c] + signExtend(v, mode->deltaBits[c])) & mask;
        }
    }
    for (int& v : values)
        v = unquantize(v, mode->endpointBits);

    // Two-subset blocks use 3-bit indices and one-subset blocks 4-bit; each anchor pixel stores
    // one bit fewer.
    const int indexBits = mode->partitionBits ? 3 : 4;
    const uint8_t* weights = bptc::weightsOf(indexBits);
    for (int pixel = 0; pixel < 16; ++pixel) {
        // partitions2 holds one bit per pixel that names its subset.
        const int subset = mode->partitionBits ? (bptc::partitions2[partition] >> pixel) & 1 : 0;
        const bool anchor =
            pixel == 0 || (mode->partitionBits && pixel == bptc::anchors2[partition]);
        const int index = int(bits.read(anchor ? indexBits - 1 : indexBits));
        for (int c = 0; c < 3; ++c) {
            // Subset s uses endpoints 2s and 2s + 1, which are values[s * 6 + c] and values[s * 6
            // + 3 + c].
            const int e0 = values[subset * 6 + c], e1 = values[subset * 6 + 3 + c];
            // Scaling by 31/64 turns 0xFFFF into 0x7BFF, the largest finite half float.
            out[std::size_t(pixel * 3 + c)] =
                uint16_t((bptc::interpolate(e0, e1, weights[index]) * 31) >> 6);
        }
    }
    return out;
}

ArgbBlock decodeBc6hBlock(std::span<const uint8_t, 16> block) {
    const std::array<uint16_t, 48> halves = decodeBc6hHalves(block);
    ArgbBlock out;
    // Alpha is forced opaque, and each channel goes through halfToUnit8 on its own.
    for (std::size_t i = 0; i < 16; ++i)
        out[i] = 0xFF000000u | halfToUnit8(halves[3 * i]) << 16 |
                 halfToUnit8(halves[3 * i + 1]) << 8 | halfToUnit8(halves[3 * i + 2]);
    return out;
}

} // namespace tarnwick
