#pragma once

#include "imaging/ArgbImage.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// Why a preview file gives no picture.
enum class ImageProblem {
    none,
    pvrFile,       // a PVR version 3 file of a format not decoded (PVRTC): recognised only
    notDds,        // neither DDS nor PVR
    badHeader,     // DDS magic, but header or pixel-format sizes or flags are wrong
    emptyImage,    // width or height zero: a texture without pixels
    badDimensions, // width or height negative or above maxImageSide
    unknownFormat, // a pixel format this loader does not decode
    truncated,     // fewer bytes than the full-size level needs
};

// Largest width or height accepted, so a damaged header cannot ask for an unbounded picture.
inline constexpr int maxImageSide = 16384;

struct LoadedImage {
    ArgbImage image; // the full-size level
    ImageProblem problem = ImageProblem::none;
    bool decoded() const { return problem == ImageProblem::none; }
};

// Loads the full-size level of a DDS file image into 32-bit ARGB, its rows in `order`. Decodes
// the layouts of the format table's rows (textureFormatRows): the uncompressed ones by their
// channel masks (Alpha8, ARGB4444 in either channel order the converter writes, RGB24 as B, G, R,
// ARGB32 as B, G, R, A, RGB565), those named by a FourCC (DXT1, DXT3, DXT5, YUY2), and, with the
// DX10 header, those of a DXGI format (imageLayoutOf). Everything else, damaged files
// included, comes back with a problem and an empty image; nothing is read outside `file`, and the
// picture is allocated only once the file is known to hold all its pixels.
LoadedImage loadDdsImage(std::span<const uint8_t> file, RowOrder order = RowOrder::asStored);

} // namespace tarnwick
