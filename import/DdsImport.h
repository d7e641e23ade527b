#pragma once

#include "assets/textures/TextureFormats.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarnwick {

inline constexpr std::string_view wrongSizeDdsMessage = "ERROR! Wrong size dds!";

// "Manual DDS reverse" (chk1) and its radio buttons "On" (rb1) / "Off" (rb2).
struct DdsReverseOptions {
    bool manual = false;  // chk1 checked: the radio buttons decide instead of the format code
    bool reverse = false; // rb1 "On" chosen
};

// True when the DDS header's pixel format is the one the current converter writes for the
// format code, so the pixels are in that converter's order. The legacy converter's templates
// differ for the codes where the two orders differ (Alpha8, RGBA4444).
bool hasCurrentConverterPixelFormat(std::span<const uint8_t> dds, int32_t formatCode);

// The copy for a texture of the format code. RGB24 and RGBA32 always exchange red and blue.
// Otherwise the manual choice decides when "Manual DDS reverse" is checked; without it the copy
// undoes exactly what the converter that wrote the file did: the current converter's order when
// the header shows its pixel format (Alpha8 unchanged, ARGB32 reversed, RGBA4444 rotated back),
// else the legacy order (Alpha8 and ARGB32 reversed, everything else unchanged).
PixelPermutation choosePixelCopy(int32_t formatCode, bool currentConverterFile,
                                 DdsReverseOptions options);

// The copy of ARGB4444 pixels into a file that stores `fileOrder`, unless "Manual DDS reverse"
// decides: a DDS file whose masks describe the other order (an editor that saved the picture in
// its own ARGB4444 layout) is rotated into the file's order; masks of the file's own order, and any
// others, are copied unchanged.
PixelPermutation argb4444Copy(std::span<const uint8_t> dds, Argb4444Order fileOrder);

// The texture's data window as the row shows it: OFFSET and SIZE.
struct TextureWindow {
    int32_t offset = 0;
    int32_t size = 0;
};

enum class DdsImportResult { Done, WrongSize };

// Where the DDS pixels go inside the texture's data, or nothing when the DDS file does not fit
// the raw texture file `tex`. Three lengths fit, tried in this order:
// - the file the current converter writes for the texture: the 128-byte header and exactly the
//   pixel size the texture declares at offset 8, when the raw file holds that many bytes from
//   `layoutPixelStart` (48, 52 or 56 by the texture's layout) on. Its pixels replace the bytes from
//   there on, and the alignment bytes after them stay as they are;
// - a file exactly 72 bytes longer than the raw file: its pixels replace the bytes from
//   pixelStartFrom3_5 to the end (the legacy converter, which reads from there in every layout);
// - in the older layouts, a file 80 or 76 bytes longer: the bytes from 48 or 52 to the end.
// Every other length is refused, the header alone too.
std::optional<std::size_t> ddsTargetStart(std::span<const uint8_t> tex, std::size_t ddsLength,
                                          std::size_t layoutPixelStart);

// Copies the pixel data of an edited DDS file back over a texture's image data inside the
// texture's data window. `tex` is the raw texture file extraction wrote (its length, its declared
// pixel size and the format code at offset 12 are used), `dds` the DDS file, `layoutPixelStart`
// where the converter found the pixels in the texture's layout (see ddsTargetStart). WrongSize,
// with nothing copied, when the lengths do not fit. The bytes of a last partial unit are copied
// unchanged, as the converters wrote them. Throws DamagedFileError, with nothing copied, when the
// pixels would not end inside the texture's window and the image: such files do not belong to the
// row's texture.
DdsImportResult ImportFromDDS(std::span<uint8_t> image, std::span<const uint8_t> tex,
                              std::span<const uint8_t> dds, TextureWindow window,
                              DdsReverseOptions options, std::size_t layoutPixelStart,
                              Argb4444Order argb4444 = Argb4444Order::Argb);

} // namespace tarnwick
