#pragma once

#include <cstdint>
#include <span>

namespace tarnwick {

// Reads the bits of a 16-byte block from the lowest bit of byte 0 upwards, as BC6H and BC7 store
// their fields.
class BitReader128 {
  public:
    explicit BitReader128(std::span<const uint8_t, 16> block) {
        for (int i = 7; i >= 0; --i) {
            low_ = low_ << 8 | block[std::size_t(i)];
            high_ = high_ << 8 | block[std::size_t(i) + 8];
        }
    }

    // The next `count` bits (0 to 32), the first of them in the lowest bit; 0 past the end.
    uint32_t read(int count) {
        const int at = position_;
        position_ += count;
        if (count == 0 || at >= 128)
            return 0;
        const uint64_t window = at >= 64  ? high_ >> (at - 64)
                                : at == 0 ? low_
                                          : low_ >> at | high_ << (64 - at);
        return uint32_t(window & ((uint64_t(1) << count) - 1));
    }

    uint32_t bit() { return read(1); }

    int position() const { return position_; }

  private:
    uint64_t low_ = 0;
    uint64_t high_ = 0;
    int position_ = 0;
};

} // namespace tarnwick
