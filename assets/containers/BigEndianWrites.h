/*
 * Collects bytes in one growing vector. The u16, u32 and u64 methods append values most
 * significant byte first and return the writer for chaining; cString, raw and zeros append bytes
 * as given. patchU32 and patchU64 overwrite bytes already written, so a field can be reserved and
 * filled in once its value is known. The position passed to them must leave 4 or 8 written bytes.
 */
#pragma once

// Container headers are big-endian; this builds them field by field.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick::containers {

class BigEndianWriter {
  public:
    BigEndianWriter& u16(uint16_t value) { return put(value, 2); }
    BigEndianWriter& u32(uint32_t value) { return put(value, 4); }
    BigEndianWriter& u64(uint64_t value) { return put(value, 8); }
    // The text and its terminating zero.
    BigEndianWriter& cString(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return *this;
    }
    BigEndianWriter& raw(std::span<const uint8_t> part) {
        bytes_.insert(bytes_.end(), part.begin(), part.end());
        return *this;
    }
    BigEndianWriter& zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    // At size 37, 37%16 is 5, giving 11 zeros. At size 48 the outer %16 turns 16 into 0.
    BigEndianWriter& alignTo16() { return zeros((16 - bytes_.size() % 16) % 16); }
    void patchU64(std::size_t position, uint64_t value) {
        for (int i = 0; i < 8; ++i)
            bytes_[position + i] = static_cast<uint8_t>(value >> (56 - 8 * i));
    }
    void patchU32(std::size_t position, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes_[position + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
    std::size_t size() const { return bytes_.size(); }
    void reserve(std::size_t size) { bytes_.reserve(size); }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    BigEndianWriter& put(uint64_t value, int width) {
        // Shifting from the top byte down means u32(0x01020304) appends 01 02 03 04.
        for (int i = width - 1; i >= 0; --i)
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

} // namespace tarnwick::containers
