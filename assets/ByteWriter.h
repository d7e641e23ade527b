#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick {

// Appends values to a growing byte buffer in either byte order: the counterpart of ByteReader for
// everything the system writes.
class ByteWriter {
  public:
    ByteWriter() = default;
    explicit ByteWriter(std::vector<uint8_t> start) : bytes_(std::move(start)) {}

    std::size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

    ByteWriter& u8(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    ByteWriter& u16LE(uint16_t value) { return little(value, 2); }
    ByteWriter& u32LE(uint32_t value) { return little(value, 4); }
    ByteWriter& u64LE(uint64_t value) { return little(value, 8); }
    ByteWriter& i16LE(int16_t value) { return little(static_cast<uint16_t>(value), 2); }
    ByteWriter& i32LE(int32_t value) { return little(static_cast<uint32_t>(value), 4); }
    ByteWriter& i64LE(int64_t value) { return little(static_cast<uint64_t>(value), 8); }
    ByteWriter& u16BE(uint16_t value) { return big(value, 2); }
    ByteWriter& u32BE(uint32_t value) { return big(value, 4); }
    ByteWriter& u64BE(uint64_t value) { return big(value, 8); }
    ByteWriter& i32BE(int32_t value) { return big(static_cast<uint32_t>(value), 4); }
    ByteWriter& i64BE(int64_t value) { return big(static_cast<uint64_t>(value), 8); }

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
    ByteWriter& u16(uint16_t value) { return bigEndian_ ? u16BE(value) : u16LE(value); }
    ByteWriter& i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }
    ByteWriter& u32(uint32_t value) { return bigEndian_ ? u32BE(value) : u32LE(value); }
    ByteWriter& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
    ByteWriter& u64(uint64_t value) { return bigEndian_ ? u64BE(value) : u64LE(value); }
    ByteWriter& i64(int64_t value) { return u64(static_cast<uint64_t>(value)); }
    void putU32(std::size_t position, uint32_t value) {
        bigEndian_ ? putU32BE(position, value) : putU32LE(position, value);
    }
    void putU64(std::size_t position, uint64_t value) {
        bigEndian_ ? putU64BE(position, value) : putU64LE(position, value);
    }

    // Zero bytes up to the next multiple of four counted from `base`.
    ByteWriter& alignTo4(std::size_t base = 0) {
        return zeros((4 - (bytes_.size() - base) % 4) % 4);
    }

    // Overwrites bytes already written, at `position`.
    void putU32LE(std::size_t position, uint32_t value) { putLittle(position, value, 4); }
    void putU32BE(std::size_t position, uint32_t value) { putBig(position, value, 4); }
    void putU64LE(std::size_t position, uint64_t value) { putLittle(position, value, 8); }
    void putU64BE(std::size_t position, uint64_t value) { putBig(position, value, 8); }

  private:
    ByteWriter& little(uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    ByteWriter& big(uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    void putLittle(std::size_t position, uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes_.at(position + static_cast<std::size_t>(i)) =
                static_cast<uint8_t>(value >> (8 * i));
    }
    void putBig(std::size_t position, uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes_.at(position + static_cast<std::size_t>(i)) =
                static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    }

    std::vector<uint8_t> bytes_;
    bool bigEndian_ = false;
};

} // namespace tarnwick
