#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick {

// A picture of 32-bit pixels 0xAARRGGBB, rows from the top, no padding between rows.
// On a little-endian machine the pixel vector has the memory layout of QImage::Format_ARGB32.
struct ArgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    ArgbImage() = default;
    ArgbImage(int w, int h, uint32_t fill = 0)
        : width(w), height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    bool empty() const { return pixels.empty(); }
    uint32_t at(int x, int y) const { return pixels[index(x, y)]; }
    uint32_t& at(int x, int y) { return pixels[index(x, y)]; }

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
};

// Order in which the stored rows of a file fill a picture: as stored, or upside down (the
// preview's "Flip", done while decoding instead of by a pass over the whole picture after it).
enum class RowOrder { asStored, upsideDown };

// The picture row that receives stored row `row` of a picture `height` rows high.
inline int placedRow(int row, int height, RowOrder order) {
    return order == RowOrder::upsideDown ? height - 1 - row : row;
}

} // namespace tarnwick
