#pragma once

#include "assets/NameTables.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// What classification finds out about one object. Starts as the entry's whole data window;
// the classifier narrows it and fills the rest.
struct EntryClassification {
    int32_t entryOffset =
        0;                 // start of the data window (for a .resS clip: offset in the .resS file)
    int32_t entrySize = 0; // size of the data window
    std::string entryName; // raw name bytes (UTF-8 in real files), zero bytes dropped
    std::string entryExt;  // with leading dot, or empty
    bool entryInResS = false;       // the data window lies in a companion file
    std::string companion = "resS"; // which one, as the OFFSET cell names it
    std::string entryInfo;          // audio type name of a .resS clip
    int32_t textureFormat = 0;      // class 28 only
    TextureFormatNumbering textureNumbering = TextureFormatNumbering::upToUnity5_4;
    uint32_t textMagic = 0; // class 49 only: first four text bytes, little-endian
};

// Extension of a text asset by the first four bytes of its text, read as a little-endian value.
std::string_view textExtension(uint32_t magic);

// Classifies the object of class `classId` whose data is `state.entryOffset`/`state.entrySize`
// inside `image`. Reads only inside that object. On damaged object data it throws
// DamagedFileError; `state` then holds what was found before the damage.
void distTYPE(std::span<const uint8_t> image, int32_t classId, EntryClassification& state);

} // namespace tarnwick
