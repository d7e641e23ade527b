#pragma once

#include "assets/AssetsTable.h"
#include "assets/NameTables.h"
#include "assets/ObjectInfo.h"

#include <cstdint>
#include <optional>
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
    uint32_t textMagic = 0;    // class 49 only: first four text bytes, little-endian
    UnityVersion unityVersion; // of the file: picks the AudioClip layout
    // The companion range as the object stores it, for data a companion holds by a stored path
    // (a Unity 5 clip's sound); empty for the Unity 4 reference into the .resS file.
    StreamedRange streamed;
};

// Cells hold 32-bit numbers; larger values are shown by their low 32 bits.
inline int32_t cellNumber(uint64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Shows the data of an object in a companion file: the range, and the companion as the OFFSET
// cell names it.
void showInCompanion(EntryClassification& state, const StreamedRange& range);

// The classification's start for a table entry: the entry's whole data window.
EntryClassification entryWindowOf(const TableEntry& entry);

// Shows a clip whose sound streams from a companion file as the row does: the companion's range,
// the compression's name and the sound bank's extension. A clip without one stays as it is.
void showStreamedAudio(EntryClassification& state, const AudioClipInfo& clip);

// The range entry `entryIndex` of a file read through its object table streams from a companion:
// a Unity 5 clip's sound. None for an entry outside the table or the file, for data in the file
// and for the Unity 4 reference into the .resS file. Throws DamagedFileError when the entry
// cannot be classified.
std::optional<StreamedRange> tableStreamedRange(std::span<const uint8_t> image, int32_t entryIndex);
// The same over the table already located in `image`.
std::optional<StreamedRange> tableStreamedRange(std::span<const uint8_t> image,
                                                const TableLocation& table, int32_t entryIndex);

// Name of an AudioClip's compression format (m_CompressionFormat); empty for an unknown code.
std::string_view audioCompressionName(int32_t code);

// How a row names the companion file a streamed range lies in: the path's extension without its
// dot ("resS", "resource"), or the file name when it has none.
std::string companionName(std::string_view path);

// A text's magic: the four bytes of `bytes` at `start`, read as a little-endian value; bytes past
// the end count as zero.
uint32_t textMagicAt(std::span<const uint8_t> bytes, uint64_t start);

// Extension of a text asset by the first four bytes of its text, read as a little-endian value.
std::string_view textExtension(uint32_t magic);

// Classifies the object of class `classId` whose data is `state.entryOffset`/`state.entrySize`
// inside `image`. Reads only inside that object. An AudioClip of a Unity 5 file is read through
// the Unity 5 layout (its sound streams from a companion), unless it has the 24 bytes after its
// name of a reference into the .resS file. On damaged object data it throws
// DamagedFileError; `state` then holds what was found before the damage.
void distTYPE(std::span<const uint8_t> image, int32_t classId, EntryClassification& state);

} // namespace tarnwick
