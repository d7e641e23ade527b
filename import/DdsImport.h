#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarnwick {

inline constexpr std::string_view wrongSizeDdsMessage = "ERROR! Wrong size dds!";

// Where a texture's image data lies in the raw texture file and, from the row's OFFSET, in the
// image; and where the pixel data of a DDS file begins.
inline constexpr std::size_t texPixelStart = 56;
inline constexpr std::size_t ddsPixelStart = 128;

// "Manual DDS reverse" (chk1) and its radio buttons "On" (rb1) / "Off" (rb2).
struct DdsReverseOptions {
    bool manual = false;  // chk1 checked: the radio buttons decide instead of the format code
    bool reverse = false; // rb1 "On" chosen
};

// How the DDS pixel bytes are written back, group by group.
enum class PixelCopy {
    Unchanged,    // 4-byte groups as they are
    Reverse4,     // b0 b1 b2 b3 written as b3 b2 b1 b0
    SwapRedBlue3, // b0 b1 b2 written as b2 b1 b0
    SwapRedBlue4, // b0 b1 b2 b3 written as b2 b1 b0 b3
    RotateLeft4,  // 16-bit little-endian values rotated left by 4 bits (0x4123 becomes 0x1234)
};

std::size_t groupSize(PixelCopy copy);

// True when the DDS header's pixel format is the one the current converter writes for the
// format code, so the pixels are in that converter's order. The legacy converter's templates
// differ for the codes where the two orders differ (Alpha8, RGBA4444).
bool hasCurrentConverterPixelFormat(std::span<const uint8_t> dds, int32_t formatCode);

// The copy for a texture of the format code. RGB24 and RGBA32 always exchange red and blue.
// Otherwise the manual choice decides when "Manual DDS reverse" is checked; without it the copy
// undoes exactly what the converter that wrote the file did: the current converter's order when
// the header shows its pixel format (Alpha8 unchanged, ARGB32 reversed, RGBA4444 rotated back),
// else the legacy order (Alpha8 and ARGB32 reversed, everything else unchanged).
PixelCopy choosePixelCopy(int32_t formatCode, bool currentConverterFile, DdsReverseOptions options);

// The texture's data window as the row shows it: OFFSET and SIZE.
struct TextureWindow {
    int32_t offset = 0;
    int32_t size = 0;
};

enum class DdsImportResult { Done, WrongSize };

// Copies the pixel data of an edited DDS file back over a texture's image data, which starts
// texPixelStart bytes into the texture's data window. `tex` is the raw texture file extraction
// wrote (its length and the format code at offset 12 are used), `dds` the DDS file.
// WrongSize, with nothing copied, unless the DDS file is longer than its header and exactly 72
// bytes longer than the raw texture file. Bytes after the last whole group are not copied.
// Throws DamagedFileError, with nothing copied, when the pixels would not end inside the
// texture's window and the image: such files do not belong to the row's texture.
DdsImportResult ImportFromDDS(std::span<uint8_t> image, std::span<const uint8_t> tex,
                              std::span<const uint8_t> dds, TextureWindow window,
                              DdsReverseOptions options);

} // namespace tarnwick
