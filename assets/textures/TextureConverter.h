#pragma once

#include "assets/textures/DdsHeader.h"
#include "assets/textures/PvrHeader.h"
#include "assets/textures/TextureFormats.h"
#include "assets/textures/TextureLayout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Levels of a full mip chain down to 1 × 1: floor(log2(larger side)) + 1; 1 when no side is
// positive.
int32_t fullMipChainLength(int32_t width, int32_t height);

struct ConvertedTexture {
    std::vector<uint8_t> bytes; // the whole DDS or PVR file
    std::string extension;      // ".dds" or ".pvr"
};

// Builds the DDS (or, for the PVRTC formats, PVR version 3) file of Texture2D data. Every pixel
// byte is written: whole units are reordered by the format, trailing bytes copied unchanged. The
// masks of an ARGB4444 texture describe `argb4444`, the order its file stores (argb4444OrderFor).
// Throws UnsupportedFormatError for a format code without a row in the format table, and
// DamagedFileError when the data is shorter than its header fields or its declared pixel bytes.
ConvertedTexture convertTexture(std::span<const uint8_t> textureData, VersionDigits digits,
                                Argb4444Order argb4444 = Argb4444Order::Argb);

// The same into `out`, reusing the memory it holds: a caller that converts again and again (the
// preview) keeps one buffer instead of allocating a fresh one per texture.
void convertTexture(std::span<const uint8_t> textureData, VersionDigits digits,
                    ConvertedTexture& out, Argb4444Order argb4444 = Argb4444Order::Argb);

// A texture as typed values, as the object fields of files from Unity 5.5 on give it: the format
// code in Unity 5.5's numbering, the number of mip levels and the pixel bytes of all levels.
struct TextureImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t mipCount = 1;
    std::span<const uint8_t> pixels;
};

// Builds the file of a typed texture, pixels copied in full:
// - the older DDS layout, as convertTexture writes it, for Alpha8, ARGB4444, RGB24, RGBA32,
//   ARGB32, RGB565, DXT1, DXT5, RGBA4444, BGRA32 and YUY2 (a mip chain when mipCount > 1);
// - a DDS with the DX10 header for R16, R8, RG16, RG32, RGBA64, the half and float formats,
//   RGB9e5Float, BC4, BC5, BC6H, BC7 and the signed formats DXGI has;
// - PVR version 3 for PVRTC, ETC, ETC2, EAC, ASTC (LDR and HDR), RGB48 and the signed RGB
//   formats.
// Throws UnsupportedFormatError for the rest (the crunched formats, ATC, the 3DS ETC formats).
ConvertedTexture convertTextureImage(const TextureImage& image);
void convertTextureImage(const TextureImage& image, ConvertedTexture& out);

// The message shown when a texture's format has no converter.
inline constexpr std::string_view unsupportedTypeMessage = "Error! Unsupport type!";

} // namespace tarnwick
