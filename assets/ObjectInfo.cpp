/*
 * Extracts names, sizes and where the data lies for textures, text assets, audio clips, fonts and
 * other named objects, from one object's bytes. Each public reader checks ObjectContext::tree.
 * With a tree it reads fields by path through ObjectFields; without one, LayoutReader follows the
 * release layout the Unity version implies. Both paths fill the same info structs, with positions
 * counted from the object's first byte, so callers can later find or rewrite those fields. A
 * mismatch between the bytes and the layout raises DamagedFileError. A layout that is not known
 * raises UnsupportedFormatError.
 */
#include "assets/ObjectInfo.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/ClassIds.h"

#include <algorithm>

namespace tarnwick {

namespace {

// Reads a release (stripped) layout field by field; positions in messages count from the
// object's first byte.
class LayoutReader {
  public:
    LayoutReader(std::span<const uint8_t> object, bool bigEndian) : reader_(object) {
        reader_.setBigEndian(bigEndian);
    }

    std::size_t position() const { return reader_.position(); }
    // Reads an unsigned number of `width` bytes (4 or 8) and notes where it lies.
    uint64_t number(std::size_t width, ByteRange& place) {
        place = {reader_.position(), width};
        // Any width other than 8 is read as 4 bytes.
        return width == 8 ? reader_.readU64() : reader_.readU32();
    }
    int32_t i32() { return reader_.readI32(); }
    uint32_t u32() { return reader_.readU32(); }
    void skip(std::size_t count) { reader_.skip(count); }
    void align() { reader_.alignTo4(); }

    // A length-prefixed block followed by alignment; returns where its bytes lie.
    ByteRange block() {
        const std::size_t position = reader_.position();
        const int32_t length = reader_.readI32();
        // The length is checked against the bytes left after the prefix. A negative length is
        // damage, not a large size.
        if (length < 0 || static_cast<std::size_t>(length) > reader_.remaining())
            throw DamagedFileError("object field at +" + std::to_string(position) +
                                   ": the length " + std::to_string(length) + " does not fit the " +
                                   std::to_string(reader_.remaining()) + " bytes left");
        // For example, a length of 5 at position 0 gives range {4, 5}. The reader then moves to 9
        // and aligns to 12.
        const ByteRange range{reader_.position(), static_cast<uint64_t>(length)};
        reader_.skip(static_cast<std::size_t>(length));
        reader_.alignTo4();
        return range;
    }
    std::string text() {
        const ByteRange range = block();
        const auto bytes = reader_.bytesAt(range.offset, range.size);
        return std::string(bytes.begin(), bytes.end());
    }

  private:
    ByteReader reader_;
};

// Names and stored paths without zero bytes: bundles keep a streamed path's terminating zero.
std::string withoutZeros(std::string name) {
    // Every zero byte is removed, not only a trailing one.
    std::erase(name, '\0');
    return name;
}

ObjectFields fieldsOf(std::span<const uint8_t> object, const ObjectContext& context) {
    return ObjectFields::read(*context.tree, object, context.bigEndian);
}

int32_t fieldInt(const ObjectFields& fields, std::string_view path) {
    // A missing or unreadable field reads as 0, and a value is cut to 32 bits.
    return static_cast<int32_t>(fields.integer(path).value_or(0));
}

ByteRange placeOf(const ObjectFields& fields, const std::string& path) {
    const FieldPlace* place = fields.find(path);
    return place ? ByteRange{place->start, place->end - place->start} : ByteRange{};
}

StreamedRange streamedFromTree(const ObjectFields& fields, const std::string& prefix,
                               const char* pathField, const char* offsetField,
                               const char* sizeField) {
    StreamedRange range;
    range.path = withoutZeros(fields.text(prefix + pathField).value_or(""));
    range.offset = static_cast<uint64_t>(fields.integer(prefix + offsetField).value_or(0));
    range.size = static_cast<uint64_t>(fields.integer(prefix + sizeField).value_or(0));
    return range;
}

Texture2DInfo textureFromTree(std::span<const uint8_t> object, const ObjectContext& context) {
    const ObjectFields fields = fieldsOf(object, context);
    Texture2DInfo info;
    info.name = withoutZeros(fields.text("m_Name").value_or(""));
    info.width = fieldInt(fields, "m_Width");
    info.height = fieldInt(fields, "m_Height");
    info.completeImageSize = static_cast<uint32_t>(fieldInt(fields, "m_CompleteImageSize"));
    info.textureFormat = fieldInt(fields, "m_TextureFormat");
    // A missing m_MipCount means one level, not zero.
    info.mipCount = static_cast<int32_t>(fields.integer("m_MipCount").value_or(1));
    const auto startOf = [&](const char* path) {
        const FieldPlace* place = fields.find(path);
        // A field that is missing reports position 0.
        return place ? place->start : 0;
    };
    info.places = {startOf("m_Width"), startOf("m_Height"), startOf("m_CompleteImageSize"),
                   startOf("m_MipCount")};
    info.imageData = fields.content("image data").value_or(ByteRange{});
    info.streamData = streamedFromTree(fields, "m_StreamData.", "path", "offset", "size");
    info.streamFields = {placeOf(fields, "m_StreamData.offset"),
                         placeOf(fields, "m_StreamData.size")};
    info.end = fields.end();
    return info;
}

// Release layout of Texture2D from Unity 5 to 2022.
Texture2DInfo strippedTexture(std::span<const uint8_t> object, const ObjectContext& context) {
    const UnityVersion& v = context.unityVersion;
    LayoutReader in(object, context.bigEndian);
    Texture2DInfo info;
    info.name = withoutZeros(in.text());
    // Each version check adds the fields that version adds, in stored order. Skipping one shifts
    // every later position.
    if (v.atLeast(2017, 3)) {
        in.skip(4 + 1); // m_ForcedFallbackFormat, m_DownscaleFallback
        if (v.atLeast(2020, 2))
            in.skip(1); // m_IsAlphaChannelOptional
        in.align();
    }
    info.places.width = in.position();
    info.width = in.i32();
    info.places.height = in.position();
    info.height = in.i32();
    info.places.completeImageSize = in.position();
    info.completeImageSize = in.u32();
    if (v.atLeast(2020, 2))
        in.skip(4); // m_MipsStripped
    info.textureFormat = in.i32();
    if (v.atLeast(5, 2)) {
        info.places.mipCount = in.position();
        info.mipCount = in.i32();
    }
    // Up to four flags share one aligned word (m_MipMap before 5.2, m_IsReadable, m_ReadAllowed,
    // m_IgnoreMasterTextureLimit, m_IsPreProcessed, m_StreamingMipmaps from 2018.2).
    in.skip(4);
    if (v.atLeast(2022, 2)) {
        in.text();  // m_MipmapLimitGroupName
        in.skip(4); // m_StreamingMipmaps, aligned
    }
    if (v.atLeast(2018, 2))
        in.skip(4);                                     // m_StreamingMipmapsPriority
    in.skip(4 + 4);                                     // m_ImageCount, m_TextureDimension
    // m_TextureSettings is three 4-byte values and then 12 bytes from 2017.1, or 4 bytes before
    // it.
    in.skip(4 + 4 + 4 + (v.atLeast(2017, 1) ? 12 : 4)); // m_TextureSettings
    in.skip(4 + 4);                                     // m_LightmapFormat, m_ColorSpace
    if (v.atLeast(2020, 2))
        in.block(); // m_PlatformBlob
    info.imageData = in.block();
    if (v.atLeast(5, 3)) {
        // The stream offset is 8 bytes wide from 2020.1 and 4 bytes before. The size is always 4
        // bytes. Before 5.3 the stream fields stay at their defaults.
        info.streamData.offset = in.number(v.atLeast(2020, 1) ? 8 : 4, info.streamFields.offset);
        info.streamData.size = in.number(4, info.streamFields.size);
        info.streamData.path = withoutZeros(in.text());
    }
    // Where the layout ends. An intact object ends at its size.
    info.end = in.position();
    return info;
}

TextAssetInfo textFromTree(std::span<const uint8_t> object, const ObjectContext& context) {
    const ObjectFields fields = fieldsOf(object, context);
    TextAssetInfo info;
    info.name = withoutZeros(fields.text("m_Name").value_or(""));
    info.script = fields.content("m_Script").value_or(ByteRange{});
    info.end = fields.end();
    return info;
}

AudioClipInfo audioFromTree(std::span<const uint8_t> object, const ObjectContext& context) {
    const ObjectFields fields = fieldsOf(object, context);
    AudioClipInfo info;
    info.name = withoutZeros(fields.text("m_Name").value_or(""));
    info.channels = fieldInt(fields, "m_Channels");
    info.frequency = fieldInt(fields, "m_Frequency");
    // AudioClip keeps its streamed data under m_Resource, with field names that differ from
    // Texture2D's m_StreamData.
    info.resource = streamedFromTree(fields, "m_Resource.", "m_Source", "m_Offset", "m_Size");
    info.resourceFields = {placeOf(fields, "m_Resource.m_Offset"),
                           placeOf(fields, "m_Resource.m_Size")};
    info.compressionFormat = fieldInt(fields, "m_CompressionFormat");
    info.end = fields.end();
    return info;
}

// Release layout of AudioClip from Unity 5 on.
AudioClipInfo strippedAudio(std::span<const uint8_t> object, const ObjectContext& context) {
    // Release layouts older than Unity 5 are refused rather than guessed.
    if (!context.unityVersion.atLeast(5))
        throw UnsupportedFormatError("the AudioClip layout of Unity " +
                                     std::to_string(context.unityVersion.major) +
                                     " is not known without a type tree");
    LayoutReader in(object, context.bigEndian);
    AudioClipInfo info;
    info.name = withoutZeros(in.text());
    in.skip(4); // m_LoadType
    info.channels = in.i32();
    info.frequency = in.i32();
    in.skip(4 + 4); // m_BitsPerSample, m_Length
    in.skip(4);     // m_IsTrackerFormat, m_Ambisonic, aligned
    in.skip(4);     // m_SubsoundIndex
    in.skip(4);     // m_PreloadAudioData, m_LoadInBackground, m_Legacy3D, aligned
    info.resource.path = withoutZeros(in.text());
    // Unlike the texture's stream fields, both the offset and the size are 8 bytes here.
    info.resource.offset = in.number(8, info.resourceFields.offset);
    info.resource.size = in.number(8, info.resourceFields.size);
    info.compressionFormat = in.i32();
    info.end = in.position();
    return info;
}

std::optional<std::string> nameFromTree(std::span<const uint8_t> object,
                                        const ObjectContext& context) {
    // Release trees put the name first: read it without walking the whole object.
    const auto& nodes = context.tree->nodes;
    // The quick path applies only when the root's first child is a string named m_Name. Every
    // other tree is walked in full.
    if (nodes.size() > 1 && nodes[1].name == "m_Name" && nodes[1].type == "string")
        return withoutZeros(LayoutReader(object, context.bigEndian).text());
    const auto name = fieldsOf(object, context).text("m_Name");
    // A tree without m_Name gives nullopt rather than an empty name.
    return name ? std::optional(withoutZeros(*name)) : std::nullopt;
}

// The pointer to another object: file index and path id (64-bit from format 14).
std::size_t pointerSize(const ObjectContext& context) {
    // A 4-byte file index plus an 8-byte path id from format 14 on, or 4 + 4 before it.
    return context.formatVersion >= 14 ? 12 : 8;
}

std::string gameObjectName(std::span<const uint8_t> object, const ObjectContext& context) {
    LayoutReader in(object, context.bigEndian);
    const std::size_t position = in.position();
    const int32_t components = in.i32();
    // Up to 5.4 each component is a pair of class id and pointer.
    const std::size_t each = pointerSize(context) + (context.unityVersion.atLeast(5, 5) ? 0 : 4);
    // The count is bounded by the whole object's size over each component's size, so the
    // multiplication below cannot overflow.
    if (components < 0 || static_cast<std::size_t>(components) > object.size() / each)
        throw DamagedFileError("object field at +" + std::to_string(position) +
                               ": the component count " + std::to_string(components) +
                               " does not fit the object");
    in.skip(static_cast<std::size_t>(components) * each);
    in.skip(4); // m_Layer
    return withoutZeros(in.text());
}

std::string monoBehaviourName(std::span<const uint8_t> object, const ObjectContext& context) {
    LayoutReader in(object, context.bigEndian);
    in.skip(pointerSize(context)); // m_GameObject
    in.skip(4);                    // m_Enabled, aligned
    in.skip(pointerSize(context)); // m_Script
    // With format 14 or later, the name's length prefix sits at 12 + 4 + 12 = 28.
    return withoutZeros(in.text());
}

} // namespace

ObjectContext contextOf(const SerializedFile& file, const ObjectEntry& object) {
    // The tree is whatever treeOf returns for the object. When it is null, every reader here
    // follows a release layout.
    return {file.unityVersion, file.header.formatVersion, file.header.bigEndian,
            file.treeOf(object)};
}

Texture2DInfo readTexture2D(std::span<const uint8_t> object, const ObjectContext& context) {
    return context.tree ? textureFromTree(object, context) : strippedTexture(object, context);
}

TextAssetInfo readTextAsset(std::span<const uint8_t> object, const ObjectContext& context) {
    if (context.tree)
        return textFromTree(object, context);
    LayoutReader in(object, context.bigEndian);
    TextAssetInfo info;
    info.name = withoutZeros(in.text());
    info.script = in.block();
    // Text assets before 2017.1 also store a path after the script. It is read only so that `end`
    // lands after it.
    if (!context.unityVersion.atLeast(2017, 1))
        in.text(); // m_PathName
    info.end = in.position();
    return info;
}

AudioClipInfo readAudioClip(std::span<const uint8_t> object, const ObjectContext& context) {
    return context.tree ? audioFromTree(object, context) : strippedAudio(object, context);
}

FontInfo readFont(std::span<const uint8_t> object, const ObjectContext& context) {
    FontInfo info;
    if (context.tree) {
        const ObjectFields fields = fieldsOf(object, context);
        info.name = withoutZeros(fields.text("m_Name").value_or(""));
        // fontData stays nullopt when there is no m_FontData field. In a release layout only the
        // name is read.
        info.fontData = fields.content("m_FontData");
        return info;
    }
    info.name = withoutZeros(LayoutReader(object, context.bigEndian).text());
    return info;
}

bool startsWithName(int32_t classId) {
    static constexpr int32_t named[] = {21,  28,  43,  48,  49,  62,  74,  83,       84,  89,
                                        90,  91,  115, 117, 128, 134, 142, 150,      152, 156,
                                        187, 188, 200, 213, 221, 238, 240, 241,      242, 243,
                                        244, 245, 258, 290, 319, 329, 363, 687078895};
    // This is a linear search, so the list's order does not matter.
    return std::find(std::begin(named), std::end(named), classId) != std::end(named);
}

std::optional<std::string> readObjectName(int32_t classId, std::span<const uint8_t> object,
                                          const ObjectContext& context) {
    // Order of checks: a tree first, then classes that start with their name, then GameObject and
    // MonoBehaviour, which keep their name after other fields. Any other class without a tree has
    // no name.
    if (context.tree)
        return nameFromTree(object, context);
    if (startsWithName(classId))
        return withoutZeros(LayoutReader(object, context.bigEndian).text());
    if (classId == ClassId::gameObject)
        return gameObjectName(object, context);
    if (classId == ClassId::monoBehaviour)
        return monoBehaviourName(object, context);
    return std::nullopt;
}

} // namespace tarnwick
