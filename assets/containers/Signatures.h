/*
 * Byte signatures that open the container formats, each one ending in its terminating zero byte,
 * and a prefix test that matches one against raw file bytes.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarnwick::containers {

// Signatures with their terminating zero.
inline constexpr std::string_view unityFsSignature{"UnityFS\0", 8};
inline constexpr std::string_view webDataSignature{"UnityWebData1.0\0", 16};
inline constexpr std::string_view unityWebSignature{"UnityWeb\0", 9};
inline constexpr std::string_view unityRawSignature{"UnityRaw\0", 9};

// Returns false when there are fewer bytes than the signature; each char is compared as an
// unsigned byte.
inline bool startsWith(std::span<const uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

} // namespace tarnwick::containers
