#pragma once

#include "assets/Companions.h"
#include "assets/SerializedFile.h"
#include "assets/textures/TextureConverter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// A file written beside an object's own file, named by the object's path and `extension`.
struct SideFile {
    std::string extension;
    std::vector<uint8_t> bytes;
};

// What extraction writes for one object of a file read through its model.
struct ModelObjectFiles {
    int32_t classId = 0;
    // The object's own file, written at the row's FILENAME: a Texture2D's object (.tex), a
    // TextAsset's script, a streamed AudioClip's sound bank from its companion, the raw object
    // of every other class (from after the name where the row shows it so). None when the bytes
    // lie in a companion that cannot be read; `problem` then says why.
    std::optional<std::vector<uint8_t>> data;
    uint64_t dataOffset = 0; // where `data` starts: in the serialized file, or in the companion
    // Conversions: a texture's DDS or PVR, a font's TrueType or OpenType file.
    std::vector<SideFile> converted;
    bool unsupportedTexture = false; // the texture's format has no converter
    std::string problem;             // why `data` or a conversion is missing
};

struct ModelConversions {
    bool textures = true;
    bool fonts = true;
};

// The files of entry `entryNumber` (1-based) of `file`, whose bytes are `image`. Companion bytes
// come from `companions`; a companion that cannot be read is a `problem`, not an exception.
// Throws DamagedFileError when the object's own bytes do not hold its class's layout.
ModelObjectFiles modelObjectFiles(std::span<const uint8_t> image, const SerializedFile& file,
                                  int32_t entryNumber, CompanionSource& companions,
                                  ModelConversions conversions = {});

// The DDS or PVR file of the Texture2D entry `entryNumber`, its pixels from the object or from
// its companion. Throws UnsupportedFormatError for a format without a converter (codes 14 to 29
// of files before format 16 among them: Unity 5.5 renumbered them), and the
// companion's FileIoError or DamagedFileError.
ConvertedTexture modelTextureFile(std::span<const uint8_t> image, const SerializedFile& file,
                                  int32_t entryNumber, CompanionSource& companions);

// The range of a streamed Texture2D or AudioClip entry; none for every other entry.
std::optional<StreamedRange> streamedRangeOf(std::span<const uint8_t> image,
                                             const SerializedFile& file, int32_t entryNumber);

// ".otf" for font data that starts with "OTTO", ".ttf" for any other.
std::string fontExtension(std::span<const uint8_t> fontData);

} // namespace tarnwick
