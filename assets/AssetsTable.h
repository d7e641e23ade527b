#pragma once

#include "assets/UnityVersion.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// The platform field of a file whose format has none (before format 8) or whose field is missing.
inline constexpr int32_t noTargetPlatform = -1;

// Header values; the dwords are big-endian in the file.
struct AssetsHeader {
    int32_t metadataSize = 0;
    int32_t fileSize = 0;
    int32_t formatVersion = 0;
    int32_t dataOffset = 0;
    std::string versionString;
    // The platform the file was built for (9 for iOS): from format 8 on the 32-bit field after
    // the version string.
    int32_t targetPlatform = noTargetPlatform;
};

struct SerializedFile;

enum class TableLayout { Fixed, Trailing, TypeList };

// Where the object table lies and how much of it the file really holds.
struct TableLocation {
    AssetsHeader header;
    TableLayout layout = TableLayout::Fixed;
    int32_t objectCount = 0;      // as stored in the file
    int32_t readableCount = 0;    // entries that lie wholly inside the file
    std::size_t firstEntry = 0;   // position of entry 1
    std::size_t entryLength = 20; // 20, 24 or 28 bytes
    // Damage found while locating the table and the unsupported-version warning, in plain words.
    std::vector<std::string> problems;
    // False when the header shows the file is no serialized file at all; `problems` then holds
    // the one line that says why, and no table is located.
    bool serialized = true;
    // The parsed file when its objects are listed through it (see locateObjects), else null.
    std::shared_ptr<const SerializedFile> model;
    // The engine version the header names, which picks the layouts of classes read past the name.
    UnityVersion unityVersion;
};

struct TableEntry {
    int32_t entryIndex = 0;    // 1-based
    int32_t tablePosition = 0; // file position of the entry's first byte
    int32_t pathId = 0;        // low 32 bits
    int32_t entryOffset = 0;   // absolute: object offset + dataOffset, 32-bit arithmetic
    int32_t entrySize = 0;
    int32_t entryClassId = 0;
    UnityVersion unityVersion{}; // of the file the entry belongs to
};

// The highest format version whose layout is known.
constexpr int32_t newestKnownFormatVersion = 15;

// Reads the header and finds the object table. Never throws: damage is listed in `problems`
// and limits `readableCount` to what the bytes hold.
TableLocation locateTable(std::span<const uint8_t> image);

// Decodes entry `entryIndex` (1 to readableCount).
TableEntry decodeEntry(std::span<const uint8_t> image, const TableLocation& table,
                       int32_t entryIndex);

// Empty when the entry's object lies inside the image, otherwise what is wrong with it.
std::string objectWindowProblem(const TableEntry& entry, std::size_t imageSize);

std::size_t entryLengthForVersion(int32_t formatVersion);

// Position of the 32-bit object-offset field of the entry at `tablePosition`; the size field
// follows it.
std::size_t entryOffsetFieldPosition(int32_t formatVersion, int32_t tablePosition);

} // namespace tarnwick
