#pragma once

#include "assets/ObjectFields.h"
#include "assets/SerializedFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarnwick {

// What reading one object needs besides its bytes: the layout is the type tree when the file
// keeps it, otherwise the layout of the engine version that wrote the file.
struct ObjectContext {
    UnityVersion unityVersion;
    int32_t formatVersion = 0;
    bool bigEndian = false;
    const TypeTree* tree = nullptr;
};

ObjectContext contextOf(const SerializedFile& file, const ObjectEntry& object);

// Data kept in a file beside the serialized file (`.resS`, `.resource`, or a bundle's node),
// named by `path` as the object stores it.
struct StreamedRange {
    std::string path;
    uint64_t offset = 0;
    uint64_t size = 0;
    bool inCompanion() const { return size > 0 && !path.empty(); }
};

// Where the offset and size fields of a streamed range lie inside the object, so an import can
// point them at new data; size 0 where the layout has no such field.
struct StreamedFields {
    ByteRange offset;
    ByteRange size;
};

// Where a texture's size fields lie inside the object (4-byte integers), so an import of a
// picture of another size can rewrite them; 0 for a field the layout does not have.
struct TextureFieldPlaces {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t completeImageSize = 0;
    std::size_t mipCount = 0;
};

// Every `end` below is the position after the last field read: for an intact object whose
// layout is known, its size.
struct Texture2DInfo {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t completeImageSize = 0;
    int32_t textureFormat = 0;
    int32_t mipCount = 1;
    ByteRange imageData; // the pixels inside the object (size 0 when streamed)
    StreamedRange streamData;
    StreamedFields streamFields;
    TextureFieldPlaces places;
    std::size_t end = 0;
};

struct TextAssetInfo {
    std::string name;
    ByteRange script;
    std::size_t end = 0;
};

struct AudioClipInfo {
    std::string name;
    int32_t channels = 0;
    int32_t frequency = 0;
    StreamedRange resource;
    StreamedFields resourceFields;
    int32_t compressionFormat = 0;
    std::size_t end = 0;
};

struct FontInfo {
    std::string name;
    std::optional<ByteRange> fontData; // only where the file keeps the type tree
};

// The readers throw DamagedFileError naming the position inside the object when its bytes do
// not hold the layout, and UnsupportedFormatError for an engine version whose layout of the
// class is not known (AudioClip before Unity 5).
Texture2DInfo readTexture2D(std::span<const uint8_t> object, const ObjectContext& context);
TextAssetInfo readTextAsset(std::span<const uint8_t> object, const ObjectContext& context);
AudioClipInfo readAudioClip(std::span<const uint8_t> object, const ObjectContext& context);
FontInfo readFont(std::span<const uint8_t> object, const ObjectContext& context);

// Whether objects of the class start with their name in release files.
bool startsWithName(int32_t classId);
// The object's name for the classes whose name is known: those starting with it, GameObject
// (after its components and layer) and MonoBehaviour (after its game object, enabled flag and
// script); with a type tree, any class with an m_Name field. Zero bytes are dropped.
std::optional<std::string> readObjectName(int32_t classId, std::span<const uint8_t> object,
                                          const ObjectContext& context);

} // namespace tarnwick
