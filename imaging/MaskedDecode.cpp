/*
 * Decodes uncompressed pixels whose channels are located by bit masks into ARGB. Each Channel
 * precomputes the 8-bit value of everything its mask can hold. decodeMaskedPixels reads each row,
 * assembles every pixel little-endian and looks up each channel.
 */
#include "imaging/MaskedDecode.h"

#include "assets/ByteReader.h"

#include <array>

namespace tarnwick {

namespace {

// Widens one channel to 8 bits through a table of its possible values, rounding to nearest.
class Channel {
  public:
    // A mask of 0 maps every pixel to absentValue.
    Channel(uint32_t mask, uint32_t absentValue) : mask_(mask), shift_(0) {
        if (mask == 0) {
            table_.fill(absentValue);
            return;
        }
        shift_ = std::countr_zero(mask);
        const uint32_t max = mask >> shift_;
        // For mask 0x0F00: shift 8, max 15; v = 8 gives (2040 + 7) / 15 = 136 and v = 15 gives
        // 255.
        for (uint32_t v = 0; v <= max; ++v)
            table_[v] = (v * 255 + max / 2) / max;
    }

    uint32_t operator()(uint32_t pixel) const { return table_[(pixel & mask_) >> shift_]; }

  private:
    uint32_t mask_;
    int shift_;
    std::array<uint32_t, 256> table_{};
};

// Little-endian: byte 0 supplies the lowest 8 bits.
uint32_t readPixel(std::span<const uint8_t> row, std::size_t at, std::size_t bytesPerPixel) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < bytesPerPixel; ++i)
        value |= uint32_t(row[at + i]) << (8 * i);
    return value;
}

} // namespace

void decodeMaskedPixels(std::span<const uint8_t> pixels, const PixelMasks& masks, RowOrder order,
                        ArgbImage& out) {
    const Channel red(masks.red, 0), green(masks.green, 0), blue(masks.blue, 0);
    // A missing alpha mask makes every pixel opaque; missing colour channels read as 0.
    const Channel alpha(masks.alpha, 255);
    const std::size_t bytesPerPixel = masks.bitCount / 8;
    const std::size_t rowBytes = bytesPerPixel * static_cast<std::size_t>(out.width);

    ByteReader reader(pixels);
    for (int y = 0; y < out.height; ++y) {
        const std::span<const uint8_t> row = reader.readBytes(rowBytes);
        uint32_t* target = &out.at(0, placedRow(y, out.height, order));
        for (int x = 0; x < out.width; ++x) {
            const uint32_t p =
                readPixel(row, static_cast<std::size_t>(x) * bytesPerPixel, bytesPerPixel);
            target[x] = alpha(p) << 24 | red(p) << 16 | green(p) << 8 | blue(p);
        }
    }
}

} // namespace tarnwick
