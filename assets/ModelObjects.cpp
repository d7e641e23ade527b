/*
 * Produces what extraction writes for one entry of a file read through its model: its own bytes,
 * converted side files for textures and fonts, and its streamed range. modelObjectFiles looks up
 * the entry, cuts out its object bytes and context, and then branches by class. An AudioClip takes
 * either its whole object or the sound bank read from its companion. Every other class takes a
 * window of its object, after which a texture or font may add a conversion. A failed conversion or
 * companion read is recorded in problem or unsupportedTexture instead of being thrown, while a bad
 * entry number or a field range outside the object throws DamagedFileError. modelTextureFile and
 * streamedRangeOf reuse the same lookups to convert one texture and to serve the companion scan.
 */
#include "assets/ModelObjects.h"

#include "assets/AssetsErrors.h"
#include "assets/ClassIds.h"
#include "assets/ModelRows.h"
#include "assets/ObjectInfo.h"

#include <stdexcept>

namespace tarnwick {

namespace {

// entryNumber is 1-based; 0, a negative number or one past the count throws, and the message names
// the entry count.
const ObjectEntry& entryOf(const SerializedFile& file, int32_t entryNumber) {
    if (entryNumber < 1 || static_cast<std::size_t>(entryNumber) > file.objects.size())
        throw DamagedFileError("the file has no entry " + std::to_string(entryNumber) + " (" +
                               std::to_string(file.objects.size()) + " entries)");
    return file.objects[static_cast<std::size_t>(entryNumber) - 1];
}

std::vector<uint8_t> bytesOf(std::span<const uint8_t> object, ByteRange range) {
    // Compares size with the room left after offset instead of adding the two, so a huge size
    // cannot wrap around. Example: a 100-byte object with offset 90 and size 20 throws, because 20
    // > 10.
    if (range.offset > object.size() || range.size > object.size() - range.offset)
        throw DamagedFileError("the field at " + std::to_string(range.offset) + " (" +
                               std::to_string(range.size) + " bytes) reaches past the object (" +
                               std::to_string(object.size()) + " bytes)");
    const auto first = object.begin() + static_cast<std::ptrdiff_t>(range.offset);
    return {first, first + static_cast<std::ptrdiff_t>(range.size)};
}

ConvertedTexture textureFileOf(std::span<const uint8_t> object, const Texture2DInfo& texture,
                               CompanionSource& companions) {
    // The pixels come from the companion when the stream data points into one, otherwise from the
    // image data field inside the object.
    const std::vector<uint8_t> pixels = texture.streamData.inCompanion()
                                            ? companions.read(texture.streamData)
                                            : bytesOf(object, texture.imageData);
    return convertTextureImage(
        {texture.width, texture.height, texture.textureFormat, texture.mipCount, pixels});
}

// Files before Unity 5.5 (formats up to 15) left codes 14 to 29 unused or gave them to Wii
// formats; the converter reads codes in the later numbering, where they mean other formats.
bool codeMeansOtherFormat(const ObjectContext& context, int32_t code) {
    // Example: code 20 in a format-15 file gives true; the same code in a format-17 file gives
    // false.
    return context.formatVersion < 16 && code >= 14 && code <= 29;
}

void addTextureFile(std::span<const uint8_t> object, const ObjectContext& context,
                    CompanionSource& companions, ModelObjectFiles& files) {
    const Texture2DInfo texture = readTexture2D(object, context);
    // Such a texture is only marked unsupported, with no conversion attempted, because the
    // converter would read its code as a different format.
    if (codeMeansOtherFormat(context, texture.textureFormat)) {
        files.unsupportedTexture = true;
        return;
    }
    try {
        ConvertedTexture converted = textureFileOf(object, texture, companions);
        files.converted.push_back({converted.extension, std::move(converted.bytes)});
    } catch (const UnsupportedFormatError&) {
        files.unsupportedTexture = true;
    } catch (const FileIoError& error) {
        files.problem = error.what();
    }
}

void addFontFile(std::span<const uint8_t> object, const ObjectContext& context,
                 ModelObjectFiles& files) {
    const FontInfo info = readFont(object, context);
    // A font with no data field, or an empty one, adds no side file.
    if (!info.fontData || info.fontData->size == 0)
        return;
    std::vector<uint8_t> data = bytesOf(object, *info.fontData);
    files.converted.push_back({fontExtension(data), std::move(data)});
}

// The sound bank of a streamed clip; the raw object of a clip kept whole in the file.
void setAudioData(std::span<const uint8_t> object, const ObjectEntry& entry,
                  const ObjectContext& context, CompanionSource& companions,
                  ModelObjectFiles& files) {
    const AudioClipInfo clip = readAudioClip(object, context);
    // For a clip kept whole in the file, data is the entire object and dataOffset is the entry's
    // offset in the serialized file.
    if (!clip.resource.inCompanion()) {
        files.data = std::vector<uint8_t>(object.begin(), object.end());
        files.dataOffset = entry.offset;
        return;
    }
    // For a streamed clip, dataOffset is set to the offset inside the companion before the read,
    // so it is kept even when the read fails and data stays empty.
    files.dataOffset = clip.resource.offset;
    try {
        files.data = companions.read(clip.resource);
    } catch (const FileIoError& error) {
        files.problem = error.what();
    } catch (const DamagedFileError& error) {
        files.problem = error.what();
    }
}

} // namespace

ModelObjectFiles modelObjectFiles(std::span<const uint8_t> image, const SerializedFile& file,
                                  int32_t entryNumber, CompanionSource& companions,
                                  ModelConversions conversions) {
    const ObjectEntry& entry = entryOf(file, entryNumber);
    const std::span<const uint8_t> object = file.objectBytes(image, entry);
    const ObjectContext context = contextOf(file, entry);
    ModelObjectFiles files;
    files.classId = entry.classId;
    if (entry.classId == ClassId::audioClip) {
        setAudioData(object, entry, context, companions, files);
        return files;
    }
    // For a TextAsset the window is its script field; for every other class it is the window the
    // listing shows for that class.
    const ByteRange window = entry.classId == ClassId::textAsset
                                 ? readTextAsset(object, context).script
                                 : listedObjectWindow(object, entry.classId, context);
    files.data = bytesOf(object, window);
    // window.offset counts from the start of the object, so adding entry.offset gives its place in
    // the serialized file.
    files.dataOffset = entry.offset + window.offset;
    // data is already filled at this point, so a runtime_error from a conversion leaves it in
    // place and only records the problem.
    try {
        if (entry.classId == ClassId::texture2D && conversions.textures)
            addTextureFile(object, context, companions, files);
        if (entry.classId == ClassId::font && conversions.fonts)
            addFontFile(object, context, files);
    } catch (const std::runtime_error& error) {
        files.problem = error.what();
    }
    return files;
}

ConvertedTexture modelTextureFile(std::span<const uint8_t> image, const SerializedFile& file,
                                  int32_t entryNumber, CompanionSource& companions) {
    const ObjectEntry& entry = entryOf(file, entryNumber);
    const std::span<const uint8_t> object = file.objectBytes(image, entry);
    const ObjectContext context = contextOf(file, entry);
    const Texture2DInfo texture = readTexture2D(object, context);
    // This caller asks for the converted texture alone, so the renumbered-code case is thrown
    // instead of being flagged.
    if (codeMeansOtherFormat(context, texture.textureFormat))
        throw UnsupportedFormatError("texture format " + std::to_string(texture.textureFormat) +
                                     " of a file before Unity 5.5");
    return textureFileOf(object, texture, companions);
}

std::optional<StreamedRange> streamedRangeOf(std::span<const uint8_t> image,
                                             const SerializedFile& file, int32_t entryNumber) {
    const ObjectEntry& entry = entryOf(file, entryNumber);
    const std::span<const uint8_t> object = file.objectBytes(image, entry);
    // Any class other than Texture2D and AudioClip leaves the range default-constructed and falls
    // through to the inCompanion check.
    StreamedRange range;
    if (entry.classId == ClassId::texture2D)
        range = readTexture2D(object, contextOf(file, entry)).streamData;
    else if (entry.classId == ClassId::audioClip)
        range = readAudioClip(object, contextOf(file, entry)).resource;
    if (!range.inCompanion())
        return std::nullopt;
    return range;
}

std::string fontExtension(std::span<const uint8_t> fontData) {
    // Only the first four bytes are checked; data shorter than four bytes gives ".ttf".
    const bool openType = fontData.size() >= 4 && fontData[0] == 'O' && fontData[1] == 'T' &&
                          fontData[2] == 'T' && fontData[3] == 'O';
    return openType ? ".otf" : ".ttf";
}

} // namespace tarnwick
