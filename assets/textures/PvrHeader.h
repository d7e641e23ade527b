#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// The PVR version 3 file header: 13 little-endian words (the pixel format takes two), then
// `metadataSize` bytes of metadata, then the pixels.
namespace pvr {

inline constexpr uint32_t magic = 0x03525650; // "PVR" and 3
inline constexpr std::size_t headerSize = 52; // where the pixels start without metadata

// Positions in the file.
inline constexpr std::size_t pixelFormatAt = 8; // 64 bits
inline constexpr std::size_t channelTypeAt = 20;
inline constexpr std::size_t heightAt = 24;
inline constexpr std::size_t widthAt = 28;
inline constexpr std::size_t mipMapCountAt = 44;
inline constexpr std::size_t metadataSizeAt = 48;

} // namespace pvr

struct PvrHeader {
    uint32_t version = pvr::magic;
    uint32_t flags = 0;
    uint64_t pixelFormat = 0;
    uint32_t colourSpace = 0;
    uint32_t channelType = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t depth = 1;
    uint32_t surfaceCount = 1;
    uint32_t faceCount = 1;
    uint32_t mipMapCount = 1;
    uint32_t metadataSize = 0;
};

// Appends the pvr::headerSize bytes of the header.
void writePVRheader(std::vector<uint8_t>& out, const PvrHeader& header);

// Whether `file` starts with the PVR version 3 magic.
bool startsPvrFile(std::span<const uint8_t> file);

// Reads the first pvr::headerSize bytes of `file`; DamagedFileError when it is shorter.
PvrHeader readPvrHeader(std::span<const uint8_t> file);

} // namespace tarnwick
