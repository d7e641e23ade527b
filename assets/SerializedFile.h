#pragma once

#include "assets/TypeTree.h"
#include "assets/UnityVersion.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// The newest serialized-file format whose layout is known.
constexpr int32_t newestModelFormatVersion = 22;
// The oldest format the model reads: from 9 on the metadata follows the header.
constexpr int32_t oldestModelFormatVersion = 9;

using Hash16 = std::array<uint8_t, 16>;

struct SerializedHeader {
    uint32_t metadataSize = 0;
    uint64_t fileSize = 0;
    int32_t formatVersion = 0;
    uint64_t dataOffset = 0;
    bool bigEndian = false; // byte order of the metadata and the objects
    std::size_t size = 20;  // 20 bytes, 48 from format 22
};

// One entry of the type list (or of the reference types from format 20).
struct SerializedType {
    int32_t classId = 0;
    bool stripped = false;
    int16_t scriptTypeIndex = -1;
    Hash16 scriptId{};
    Hash16 typeHash{};
    std::optional<TypeTree> tree;
    std::vector<int32_t> dependencies; // format 21 on, ordinary types
    std::string className;             // format 21 on, reference types
    std::string classNamespace;
    std::string assemblyName;
};

struct ObjectEntry {
    int64_t pathId = 0;
    uint64_t offset = 0; // absolute: the data offset plus the stored offset
    uint32_t size = 0;
    int32_t typeId = 0;  // index into the type list from format 16, the type's class id before
    int32_t classId = 0; // the object's class; 114 for every script object
    std::size_t tablePosition = 0;
};

struct ScriptType {
    int32_t fileIndex = 0;
    int64_t localId = 0;
};

struct ExternalFile {
    std::string assetPath;
    Hash16 guid{};
    int32_t type = 0;
    std::string path;
};

// A Unity serialized file of formats 9 to 22 as read once at open: header, metadata, object
// entries. Offsets and sizes are 64-bit; no cell text or row is involved.
struct SerializedFile {
    SerializedHeader header;
    std::string unityVersionText;
    UnityVersion unityVersion;
    int32_t targetPlatform = 0;
    bool typeTreeEnabled = false;
    std::vector<SerializedType> types;
    bool bigIds = false;
    std::vector<ObjectEntry> objects;
    std::vector<ScriptType> scriptTypes;
    std::vector<ExternalFile> externals;
    std::vector<SerializedType> refTypes;
    std::string userInformation;
    std::size_t metadataEnd = 0;
    // Damage found after the header, in plain words naming the position. The parts read before
    // the damage are kept: objects listed before a damaged entry stay.
    std::vector<std::string> problems;

    // Whether some type of the list carries its tree: editor files, bundles, web players.
    bool hasTypeTrees() const;
    // The type of an object, or null when its type id names none.
    const SerializedType* typeOf(const ObjectEntry& object) const;
    // The tree an object's fields are read with, or null when the file strips them.
    const TypeTree* treeOf(const ObjectEntry& object) const;
    // The object's bytes; DamagedFileError when they lie outside `image`.
    std::span<const uint8_t> objectBytes(std::span<const uint8_t> image,
                                         const ObjectEntry& object) const;
};

// Reads header and metadata. Throws DamagedFileError when the header cannot be read or the
// format is outside 9 to 22 (a newer format is refused with its number); later damage is listed
// in `problems`.
SerializedFile readSerializedFile(std::span<const uint8_t> image);

// Header and metadata up to the type list, without the object entries: enough to tell whether a
// file carries type trees. Throws as readSerializedFile.
SerializedFile readSerializedTypes(std::span<const uint8_t> image);

// The header alone (formats 9 to 22, the 48-byte header of format 22 included). Throws
// DamagedFileError.
SerializedHeader readSerializedHeader(std::span<const uint8_t> image);

} // namespace tarnwick
