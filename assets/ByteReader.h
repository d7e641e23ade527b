#pragma once

#include "assets/AssetsErrors.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarnwick {

// Bounds-checked sequential reads over a byte span. Every read of the image goes through here:
// a read that would pass the end throws DamagedFileError instead of touching foreign memory.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes, std::size_t position = 0)
        : bytes_(bytes), position_(position) {}

    std::size_t position() const { return position_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t remaining() const {
        return position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    }
    bool canRead(std::size_t count) const { return count <= remaining(); }

    void seek(std::size_t position) { position_ = position; }
    void skip(std::size_t count) {
        require(count);
        position_ += count;
    }

    uint8_t readU8() {
        require(1);
        return bytes_[position_++];
    }

    uint32_t readU32LE() {
        require(4);
        const uint8_t* p = bytes_.data() + position_;
        position_ += 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t readI32LE() { return static_cast<int32_t>(readU32LE()); }

    uint32_t readU32BE() {
        require(4);
        const uint8_t* p = bytes_.data() + position_;
        position_ += 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
    int32_t readI32BE() { return static_cast<int32_t>(readU32BE()); }

    float readF32LE() {
        const uint32_t bits = readU32LE();
        float value;
        static_assert(sizeof value == sizeof bits);
        __builtin_memcpy(&value, &bits, sizeof value);
        return value;
    }

    std::span<const uint8_t> readBytes(std::size_t count) {
        require(count);
        auto out = bytes_.subspan(position_, count);
        position_ += count;
        return out;
    }

  private:
    void require(std::size_t count) const {
        if (!canRead(count))
            throw DamagedFileError("read of " + std::to_string(count) + " bytes at position " +
                                   std::to_string(position_) + " passes the end of the data (" +
                                   std::to_string(bytes_.size()) + " bytes)");
    }

    std::span<const uint8_t> bytes_;
    std::size_t position_;
};

// Reverses the byte order of a 32-bit value.
constexpr uint32_t swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

} // namespace tarnwick
