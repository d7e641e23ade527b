/*
 * Converts packed YUY2 pairs to opaque ARGB, placing each row through placedRow in the wanted
 * order.
 */
#include "imaging/Yuy2Decode.h"

#include "assets/ByteReader.h"

#include <algorithm>

namespace tarnwick {

namespace {

uint32_t clampByte(int value) {
    return uint32_t(std::clamp(value, 0, 255));
}

uint32_t rgbOf(int y, int u, int v) {
    // Fixed point scaled by 256, with 128 added to round before the shift; results outside 0..255
    // are clamped. With neutral chroma, Y 16 gives 0 and Y 235 gives 255.
    const int c = 298 * (y - 16), d = u - 128, e = v - 128;
    return 0xFF000000u | clampByte((c + 409 * e + 128) >> 8) << 16 |
           clampByte((c - 100 * d - 208 * e + 128) >> 8) << 8 | clampByte((c + 516 * d + 128) >> 8);
}

} // namespace

LoadedImage decodeYuy2Image(std::span<const uint8_t> data, int width, int height, RowOrder order) {
    // A width of 3 still needs two whole pairs, so 8 bytes a row.
    const std::size_t rowBytes = std::size_t(width + 1) / 2 * 4;
    if (data.size() < rowBytes * std::size_t(height))
        return {ArgbImage(), ImageProblem::truncated};
    LoadedImage loaded{ArgbImage(width, height), ImageProblem::none};
    ByteReader in(data);
    for (int y = 0; y < height; ++y) {
        const std::span<const uint8_t> row = in.readBytes(rowBytes);
        uint32_t* target = &loaded.image.at(0, placedRow(y, height, order));
        for (int x = 0; x < width; ++x) {
            const std::size_t pair = std::size_t(x / 2) * 4;
            // Even x reads the pair's first Y and odd x its second; both share U at byte 1 and V
            // at byte 3.
            target[x] = rgbOf(row[pair + std::size_t(x % 2) * 2], row[pair + 1], row[pair + 3]);
        }
    }
    return loaded;
}

} // namespace tarnwick
