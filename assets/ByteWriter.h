#pragma once

#include "assets/AssetsErrors.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Writes the low `width` bytes of `value` over `target` at `position`, in either byte order (a
// width beyond eight bytes is filled with zeros). A field that does not lie wholly inside `target`
// is refused before any byte is written. Every integer the system writes ends up here: the
// in-place writers call it on the buffer they change, ByteWriter on the bytes it appends.
inline void putValue(std::span<uint8_t> target, std::size_t position, uint64_t value,
                     std::size_t width, bool bigEndian) {
    if (position > target.size() || width > target.size() - position)
        throw DamagedFileError("the field at position " + std::to_string(position) +
                               " lies outside the file (" + std::to_string(target.size()) +
                               " bytes)");
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        target[position + i] = shift < 64 ? static_cast<uint8_t>(value >> shift) : 0;
    }
}

// Appends values to a growing byte buffer in either byte order: the counterpart of ByteReader for
// everything the system writes.
class ByteWriter {
  public:
    ByteWriter() = default;
    explicit ByteWriter(std::vector<uint8_t> start) : bytes_(std::move(start)) {}

    std::size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }
    void reserve(std::size_t capacity) { bytes_.reserve(capacity); }

    ByteWriter& u8(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    ByteWriter& u16LE(uint16_t value) { return append(value, 2, false); }
    ByteWriter& u32LE(uint32_t value) { return append(value, 4, false); }
    ByteWriter& u64LE(uint64_t value) { return append(value, 8, false); }
    ByteWriter& i16LE(int16_t value) { return u16LE(static_cast<uint16_t>(value)); }
    ByteWriter& i32LE(int32_t value) { return u32LE(static_cast<uint32_t>(value)); }
    ByteWriter& i64LE(int64_t value) { return u64LE(static_cast<uint64_t>(value)); }
    ByteWriter& u16BE(uint16_t value) { return append(value, 2, true); }
    ByteWriter& u32BE(uint32_t value) { return append(value, 4, true); }
    ByteWriter& u64BE(uint64_t value) { return append(value, 8, true); }
    ByteWriter& i32BE(int32_t value) { return u32BE(static_cast<uint32_t>(value)); }
    ByteWriter& i64BE(int64_t value) { return u64BE(static_cast<uint64_t>(value)); }

    ByteWriter& bytes(std::span<const uint8_t> data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    ByteWriter& text(std::string_view data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    ByteWriter& zeroTerminated(std::string_view data) { return text(data).u8(0); }
    ByteWriter& zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    // Writes in the byte order chosen with setBigEndian (little-endian unless chosen).
    void setBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }
    ByteWriter& u16(uint16_t value) { return append(value, 2, bigEndian_); }
    ByteWriter& i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }
    ByteWriter& u32(uint32_t value) { return append(value, 4, bigEndian_); }
    ByteWriter& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
    ByteWriter& u64(uint64_t value) { return append(value, 8, bigEndian_); }
    ByteWriter& i64(int64_t value) { return u64(static_cast<uint64_t>(value)); }
    void putU32(std::size_t position, uint32_t value) {
        putValue(bytes_, position, value, 4, bigEndian_);
    }
    void putU64(std::size_t position, uint64_t value) {
        putValue(bytes_, position, value, 8, bigEndian_);
    }

    // Zero bytes up to the next multiple of four counted from `base`.
    ByteWriter& alignTo4(std::size_t base = 0) {
        return zeros((4 - (bytes_.size() - base) % 4) % 4);
    }
    // Zero bytes up to the next multiple of sixteen counted from the first byte.
    ByteWriter& alignTo16() { return zeros((16 - bytes_.size() % 16) % 16); }

    // Overwrites bytes already written, at `position`.
    void putU32LE(std::size_t position, uint32_t value) {
        putValue(bytes_, position, value, 4, false);
    }
    void putU32BE(std::size_t position, uint32_t value) {
        putValue(bytes_, position, value, 4, true);
    }
    void putU64LE(std::size_t position, uint64_t value) {
        putValue(bytes_, position, value, 8, false);
    }
    void putU64BE(std::size_t position, uint64_t value) {
        putValue(bytes_, position, value, 8, true);
    }

  private:
    ByteWriter& append(uint64_t value, std::size_t width, bool bigEndian) {
        const std::size_t position = bytes_.size();
        bytes_.resize(position + width);
        putValue(bytes_, position, value, width, bigEndian);
        return *this;
    }

    std::vector<uint8_t> bytes_;
    bool bigEndian_ = false;
};

} // namespace tarnwick
