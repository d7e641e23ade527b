/*
 * Reads integers of either byte order, floats, strings and spans at a moving position over a
 * borrowed span. Each advancing read calls require first, so a read past the end throws and leaves
 * the position where it was. Copies of a reader are independent cursors over the same bytes.
 */
#pragma once

#include "assets/AssetsErrors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarnwick {

// Bounds-checked sequential reads over a byte span. Every read of the image goes through here:
// a read that would pass the end throws DamagedFileError instead of touching foreign memory.
class ByteReader {
  public:
    // The start position is not checked; a position past the end simply leaves nothing to read.
    explicit ByteReader(std::span<const uint8_t> bytes, std::size_t position = 0)
        : bytes_(bytes), position_(position) {}

    std::size_t position() const { return position_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t remaining() const {
        // The guard keeps an unchecked seek past the end from underflowing the subtraction.
        return position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    }
    bool canRead(std::size_t count) const { return count <= remaining(); }

    // Any position is accepted here; the next read past the end throws.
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
        // The value is built from single bytes, so the result does not depend on host byte order
        // or alignment: 01 02 03 04 gives 0x04030201.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t readI32LE() { return static_cast<int32_t>(readU32LE()); }

    uint32_t readU32BE() {
        require(4);
        const uint8_t* p = bytes_.data() + position_;
        position_ += 4;
        // The same bytes 01 02 03 04 give 0x01020304 here.
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
    int32_t readI32BE() { return static_cast<int32_t>(readU32BE()); }

    float readF32LE() {
        const uint32_t bits = readU32LE();
        float value;
        static_assert(sizeof value == sizeof bits);
        // The bit pattern is copied rather than cast, which avoids reading a uint32_t through a
        // float pointer.
        __builtin_memcpy(&value, &bits, sizeof value);
        return value;
    }

    uint16_t readU16LE() {
        require(2);
        const uint8_t* p = bytes_.data() + position_;
        position_ += 2;
        return static_cast<uint16_t>(p[0] | p[1] << 8);
    }
    uint16_t readU16BE() {
        require(2);
        const uint8_t* p = bytes_.data() + position_;
        position_ += 2;
        return static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    uint64_t readU64LE() {
        const uint64_t low = readU32LE();
        // The low dword is held in a local first, so the two reads happen in file order.
        return low | uint64_t(readU32LE()) << 32;
    }
    uint64_t readU64BE() {
        const uint64_t high = readU32BE();
        // The high dword comes first in the file, so it is read into a local before the low one.
        return high << 32 | readU32BE();
    }
    int64_t readI64LE() { return static_cast<int64_t>(readU64LE()); }
    int64_t readI64BE() { return static_cast<int64_t>(readU64BE()); }

    // Reads in the byte order chosen with setBigEndian (little-endian unless chosen).
    void setBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }
    bool bigEndian() const { return bigEndian_; }
    uint16_t readU16() { return bigEndian_ ? readU16BE() : readU16LE(); }
    int16_t readI16() { return static_cast<int16_t>(readU16()); }
    uint32_t readU32() { return bigEndian_ ? readU32BE() : readU32LE(); }
    int32_t readI32() { return static_cast<int32_t>(readU32()); }
    uint64_t readU64() { return bigEndian_ ? readU64BE() : readU64LE(); }
    int64_t readI64() { return static_cast<int64_t>(readU64()); }

    // Moves to the next multiple of four counted from `base` (a no-op when already there).
    void alignTo4(std::size_t base = 0) {
        // The count is taken from `base`, which must not exceed the position. For example, base 2
        // and position 7 give 1, so three bytes are skipped to reach 10.
        const std::size_t misalignment = (position_ - base) % 4;
        if (misalignment != 0)
            skip(4 - misalignment);
    }

    // Bytes up to a zero byte, which is consumed and not kept. Throws when no zero byte follows
    // within `maxLength` bytes or before the end.
    std::string readZeroTerminated(std::size_t maxLength) {
        const std::size_t start = position_;
        // One byte past maxLength is searched, so a text of exactly maxLength bytes still finds
        // its zero. With maxLength 3, "abc" followed by a zero is read, while "abcd" is too long.
        const std::size_t limit = std::min(remaining(), maxLength + 1);
        for (std::size_t i = 0; i < limit; ++i) {
            if (bytes_[start + i] == 0) {
                position_ = start + i + 1;
                return std::string(reinterpret_cast<const char*>(bytes_.data() + start), i);
            }
        }
        // On a throw the position stays at the start of the text.
        throw DamagedFileError("the text at position " + std::to_string(start) +
                               (limit > maxLength
                                    ? " is longer than " + std::to_string(maxLength) + " bytes"
                                    : " has no terminating zero byte"));
    }

    // `count` bytes at `position`, without moving the read position.
    std::span<const uint8_t> bytesAt(std::size_t position, std::size_t count) const {
        // Written as a subtraction so that position plus count cannot overflow.
        if (position > bytes_.size() || count > bytes_.size() - position)
            throw DamagedFileError("the " + std::to_string(count) + " bytes at position " +
                                   std::to_string(position) + " pass the end of the data (" +
                                   std::to_string(bytes_.size()) + " bytes)");
        return bytes_.subspan(position, count);
    }

    std::span<const uint8_t> readBytes(std::size_t count) {
        require(count);
        auto out = bytes_.subspan(position_, count);
        position_ += count;
        return out;
    }

  private:
    void require(std::size_t count) const {
        // The check comes before any move, so a failed read never changes the position.
        if (!canRead(count))
            throw DamagedFileError("read of " + std::to_string(count) + " bytes at position " +
                                   std::to_string(position_) + " passes the end of the data (" +
                                   std::to_string(bytes_.size()) + " bytes)");
    }

    std::span<const uint8_t> bytes_;
    std::size_t position_;
    bool bigEndian_ = false;
};

} // namespace tarnwick
