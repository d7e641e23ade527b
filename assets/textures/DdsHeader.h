#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarnwick {

// The DDS file header: the magic "DDS ", the 124-byte header with its 32-byte pixel format, and
// for the DXGI formats the 20-byte DX10 header after it.
namespace dds {

inline constexpr uint32_t magic = 0x20534444; // "DDS "
inline constexpr uint32_t headerFieldsSize = 124;
inline constexpr uint32_t pixelFormatSize = 32;
inline constexpr std::size_t headerSize = 4 + headerFieldsSize; // where the pixels start
inline constexpr std::size_t dx10HeaderSize = headerSize + 20;  // where they start after a DX10

// Positions in the file.
inline constexpr std::size_t flagsAt = 8;
inline constexpr std::size_t pixelFormatAt = 76; // its size, then its flags
inline constexpr std::size_t pixelFormatFlagsAt = 80;
inline constexpr std::size_t masksAt = 92; // red, green, blue, alpha

// Header flags: which fields hold values.
inline constexpr uint32_t flagCaps = 0x1, flagHeight = 0x2, flagWidth = 0x4, flagPitch = 0x8,
                          flagPixelFormat = 0x1000, flagMipMapCount = 0x20000,
                          flagLinearSize = 0x80000;
// Pixel format flags.
inline constexpr uint32_t pixelsAlpha = 0x1, pixelsAlphaOnly = 0x2, pixelsFourCC = 0x4,
                          pixelsRgb = 0x40, pixelsRgbAlpha = pixelsRgb | pixelsAlpha;
// Caps: a texture, and one of several surfaces that is a mip chain.
inline constexpr uint32_t capsComplex = 0x8, capsTexture = 0x1000, capsMipMap = 0x400000;

constexpr uint32_t fourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

inline constexpr uint32_t dx10FourCC = fourCC("DX10"); // a DX10 header follows the DDS header
inline constexpr uint32_t dx10Texture2D = 3;           // its resource dimension

} // namespace dds

// The header fields after the magic that vary; the constant ones (sizes, depth, reserved words,
// caps3, caps4) are written as DDS files hold them.
struct DdsHeader {
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t pitchOrLinearSize = 0;
    uint32_t mipMapCount = 0;
    uint32_t pixelFormatFlags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint32_t caps = 0;
    uint32_t caps2 = 0;
};

// Appends the dds::headerSize bytes of "DDS " and the header.
void writeDDSheader(std::vector<uint8_t>& out, const DdsHeader& header);

// A header as a file holds it, with the two size fields a reader checks.
struct DdsFileHeader {
    uint32_t magic = 0;
    uint32_t headerFieldsSize = 0;
    uint32_t pixelFormatSize = 0;
    DdsHeader fields;
};

// Reads the first dds::headerSize bytes of `file`; DamagedFileError when it is shorter.
DdsFileHeader readDdsHeader(std::span<const uint8_t> file);

// Whether `file` starts with the DDS magic.
bool startsDdsFile(std::span<const uint8_t> file);

// Whether the header's pixel format fields (flags, FourCC, bit count, masks) are the same.
bool samePixelFormat(const DdsHeader& a, const DdsHeader& b);

// Whether the pixel format names a DX10 header after the DDS header.
bool namesDx10Header(const DdsHeader& header);

// Appends the 20-byte DX10 header of a 2D texture of `dxgiFormat` (one array element, flags and
// alpha mode zero).
void writeDx10Header(std::vector<uint8_t>& out, uint32_t dxgiFormat);

// The DXGI format of the DX10 header that follows the DDS header; none when `file` is shorter
// than both.
std::optional<uint32_t> readDxgiFormat(std::span<const uint8_t> file);

} // namespace tarnwick
