#include "export/PixelReorder.h"

#include <algorithm>
#include <array>

namespace tarnwick {

namespace {

// Rearranges `count` bytes (whole units) from `from` into `to`.
void reorderUnits(const uint8_t* from, uint8_t* to, std::size_t count, PixelOrder order) {
    switch (order) {
    case PixelOrder::RgbToBgr:
        for (std::size_t i = 0; i < count; i += 3) {
            to[i] = from[i + 2];
            to[i + 1] = from[i + 1];
            to[i + 2] = from[i];
        }
        break;
    case PixelOrder::RgbaToBgra:
        for (std::size_t i = 0; i < count; i += 4) {
            to[i] = from[i + 2];
            to[i + 1] = from[i + 1];
            to[i + 2] = from[i];
            to[i + 3] = from[i + 3];
        }
        break;
    case PixelOrder::ArgbToBgra:
        for (std::size_t i = 0; i < count; i += 4) {
            to[i] = from[i + 3];
            to[i + 1] = from[i + 2];
            to[i + 2] = from[i + 1];
            to[i + 3] = from[i];
        }
        break;
    case PixelOrder::RotateRight4:
        for (std::size_t i = 0; i < count; i += 2) {
            const unsigned value = from[i] | unsigned(from[i + 1]) << 8;
            const unsigned rotated = (value >> 4) | (value & 0xF) << 12;
            to[i] = static_cast<uint8_t>(rotated);
            to[i + 1] = static_cast<uint8_t>(rotated >> 8);
        }
        break;
    case PixelOrder::Unchanged:
        std::copy(from, from + count, to);
        break;
    }
}

} // namespace

void appendReordered(std::vector<uint8_t>& out, std::span<const uint8_t> pixels, PixelOrder order) {
    const std::size_t unit = static_cast<std::size_t>(unitSize(order));
    const std::size_t whole = order == PixelOrder::Unchanged ? 0 : pixels.size() / unit * unit;
    // Units are rearranged through a small buffer that stays in the cache, so the output is
    // written once, without first being filled with zeros.
    std::array<uint8_t, 12 * 1024> chunk; // a multiple of every unit size
    for (std::size_t done = 0; done < whole;) {
        const std::size_t count = std::min(chunk.size(), whole - done);
        reorderUnits(pixels.data() + done, chunk.data(), count, order);
        out.insert(out.end(), chunk.data(), chunk.data() + count);
        done += count;
    }
    out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(whole), pixels.end());
}

} // namespace tarnwick
