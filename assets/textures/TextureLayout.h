#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarnwick {

// The Texture2D data of the files read at fixed positions (formats up to 15): the fields after the
// object's name, at these positions from the end of the name.
inline constexpr std::size_t textureWidthAt = 0;
inline constexpr std::size_t textureHeightAt = 4;
inline constexpr std::size_t texturePixelSizeAt = 8; // the declared pixel byte count
inline constexpr std::size_t textureFormatAt = 12;
inline constexpr std::size_t textureMipMapFlagAt = 16; // one byte; exactly 1 means a mip chain
inline constexpr std::size_t textureFieldsEnd = 17;    // the end of the fields above

// Where the pixels start in each layout: before version 3, from 3.0 to 3.4, from 3.5 on. The
// field right before the pixels repeats the pixel size (the stored data size).
inline constexpr std::size_t pixelStartBefore3_0 = 48;
inline constexpr std::size_t pixelStartBefore3_5 = 52;
inline constexpr std::size_t pixelStartFrom3_5 = 56;
constexpr std::size_t storedSizeAt(std::size_t pixelStart) {
    return pixelStart - 4;
}

// Major and minor number of the assets file's version string ("4.6.1f1" gives 4 and 6).
struct VersionDigits {
    int major = 0;
    int minor = 0;
};

// Reads the numbers from the caption of the version label, "Version: " and the version string.
// Both are read whole ("Version: 2017.4.1f1" gives 2017 and 4). A caption without them throws
// DamagedFileError naming the caption.
VersionDigits versionDigitsFromCaption(std::string_view label4Caption);

// The digits the converters use for one texture: those of the caption; when the caption holds
// none (files of format 8 and older keep their version string at the end, so the caption shows
// "Version: " alone), those of the layout whose stored data size, the field right before the
// pixels, repeats the declared pixel size: 4.1 for 56, 3.0 for 52, 2.0 for 48. DamagedFileError
// naming the caption when neither gives digits.
VersionDigits textureVersionDigits(std::string_view label4Caption,
                                   std::span<const uint8_t> textureData);

// Position of the first pixel byte in Texture2D data: 48 before version 3, 52 for 3.0 to 3.4,
// 56 from 3.5 on.
std::size_t pixelDataStart(VersionDigits digits);

// The fields of Texture2D data that the converters read.
struct TextureHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelDataSize = 0;
    int32_t format = 0;
    uint8_t mipMapFlag = 0; // exactly 1 means a mip chain
    std::size_t pixelStart = 0;
};

// Reads the header fields; DamagedFileError when the data is shorter than they are.
TextureHeader readTextureHeader(std::span<const uint8_t> textureData, VersionDigits digits);

} // namespace tarnwick
