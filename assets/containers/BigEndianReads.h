#pragma once

// Container headers are big-endian and hold 16- and 64-bit fields and NUL-terminated strings;
// these reads build them from ByteReader's bounds-checked primitives.

#include "assets/ByteReader.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace tarnwick::containers {

inline uint16_t readU16BE(ByteReader& reader) {
    const auto bytes = reader.readBytes(2);
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline uint64_t readU64BE(ByteReader& reader) {
    const uint64_t high = reader.readU32BE();
    return high << 32 | reader.readU32BE();
}

// Bytes up to the next zero byte, which is consumed. A string longer than `maxLength` or without
// its zero is damage.
inline std::string readCString(ByteReader& reader, std::size_t maxLength, const char* what) {
    const std::size_t start = reader.position();
    const std::size_t window = std::min(reader.remaining(), maxLength + 1);
    const auto bytes = reader.readBytes(window);
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    if (end == bytes.end())
        throw DamagedFileError(std::string(what) + " at position " + std::to_string(start) +
                               " has no terminating zero within " + std::to_string(maxLength) +
                               " bytes");
    reader.seek(start + static_cast<std::size_t>(end - bytes.begin()) + 1);
    return std::string(bytes.begin(), end);
}

} // namespace tarnwick::containers
