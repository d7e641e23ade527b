#include "assets/textures/TextureFormats.h"

#include "assets/textures/DdsHeader.h"

#include <array>

namespace tarnwick {

namespace {

constexpr uint32_t alphaOnly = dds::pixelsAlphaOnly, withFourCC = dds::pixelsFourCC,
                   rgb = dds::pixelsRgb, rgbAlpha = dds::pixelsRgbAlpha;
using dds::fourCC;

using enum TextureFileKind;
using enum PixelPermutation;
using enum LinearSize;

constexpr std::array<TextureFormat, 14> formats = {{
    // code file flags fourCC bits red green blue alpha order linear pvr
    {1, Dds, alphaOnly, 0, 8, 0, 0, 0, 0xFF, Unchanged, None, 0},                  // Alpha8
    {2, Dds, rgbAlpha, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, Unchanged, None, 0}, // ARGB4444
    {3, Dds, rgb, 0, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, SwapRedBlue3, None, 0},  // RGB24
    {4, Dds, rgbAlpha, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, SwapRedBlue4, None,
     0}, // RGBA32
    {5, Dds, rgbAlpha, 0, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, Reverse4, None,
     0},                                                                               // ARGB32
    {7, Dds, rgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0, Unchanged, None, 0},               // RGB565
    {10, Dds, withFourCC, fourCC("DXT1"), 0, 0, 0, 0, 0, Unchanged, HalfArea, 0},      // DXT1
    {12, Dds, withFourCC, fourCC("DXT5"), 0, 0, 0, 0, 0, Unchanged, Area, 0},          // DXT5
    {13, Dds, rgbAlpha, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, RotateRight4, None, 0}, // RGBA4444
    {30, Pvr, 0, 0, 0, 0, 0, 0, 0, Unchanged, None, 0},                                // PVRTC_RGB2
    {31, Pvr, 0, 0, 0, 0, 0, 0, 0, Unchanged, None, 1}, // PVRTC_RGBA2
    {32, Pvr, 0, 0, 0, 0, 0, 0, 0, Unchanged, None, 2}, // PVRTC_RGB4
    {33, Pvr, 0, 0, 0, 0, 0, 0, 0, Unchanged, None, 3}, // PVRTC_RGBA4
    // The ARGB4444 row for files that store red in the high nibble and alpha in the low one; a
    // search by code finds the row above first.
    {2, Dds, rgbAlpha, 0, 16, 0xF000, 0x0F00, 0x00F0, 0x000F, Unchanged, None, 0},
}};
constexpr const TextureFormat& rgbaFirst4444 = formats.back();

// The platform field of files built for iOS.
constexpr int32_t iosPlatform = 9;

} // namespace

Argb4444Order argb4444OrderFor(int32_t targetPlatform) {
    return targetPlatform == iosPlatform ? Argb4444Order::Rgba : Argb4444Order::Argb;
}

ChannelMasks argb4444Masks(Argb4444Order order) {
    const TextureFormat& row = *findTextureFormat(2, order);
    return {row.redMask, row.greenMask, row.blueMask, row.alphaMask};
}

std::span<const TextureFormat> textureFormatRows() {
    return formats;
}

const TextureFormat* findTextureFormat(int32_t code, Argb4444Order argb4444) {
    if (code == rgbaFirst4444.code && argb4444 == Argb4444Order::Rgba)
        return &rgbaFirst4444;
    for (const TextureFormat& format : formats)
        if (format.code == code)
            return &format;
    return nullptr;
}

} // namespace tarnwick
