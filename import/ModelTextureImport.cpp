/*
 * Imports a DDS or PVR file into a texture entry of the model. importTextureIntoModel reads the
 * texture's current pixels, from the object or its companion, and has the converter build the file
 * extraction would write; a file of exactly that length has its pixels put back into stored order
 * and written over the old ones, in the model bytes or in the companion. A file of any other
 * length goes to importResizedTexture, which reads the size from the file's own header, requires
 * the converter's pixel format and exact byte count, rebuilds the object, checks it reads back and
 * appends it. Streamed pixels reach the companion only after the rebuilt object has been appended.
 */
#include "assets/AssetsErrors.h"
#include "assets/FieldRewrite.h"
#include "assets/textures/DdsHeader.h"
#include "assets/textures/PixelPermutation.h"
#include "assets/textures/PvrHeader.h"
#include "assets/textures/TextureConverter.h"
#include "assets/textures/TextureFormats.h"
#include "import/ModelImport.h"
#include "import/ModelObjectEdit.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tarnwick {

namespace {

// The texture's own bytes from the pixel bytes of a file the converter writes for a texture of
// `format`: its row's reordering undone.
std::vector<uint8_t> storedOrder(int32_t format, std::span<const uint8_t> written) {
    // The converter writes pixels in the row order of unityPixelOrder; applying its inverse
    // restores the order the texture stores, with the same length.
    std::vector<uint8_t> stored(written.size());
    permutePixels(written, stored.data(), inverseOf(unityPixelOrder(format)));
    return stored;
}

// Width, height and levels a DDS or PVR header names; none for a file too short for its header.
std::optional<TextureImage> sizeInHeader(std::span<const uint8_t> file, int32_t format) {
    TextureImage size;
    // The format always comes from the texture, never from the file's header.
    size.format = format;
    // Each header is read only when the file is long enough to hold it; a file that starts like
    // neither kind gives no size.
    if (startsPvrFile(file) && file.size() >= pvr::headerSize) {
        const PvrHeader header = readPvrHeader(file);
        size.height = static_cast<int32_t>(header.height);
        size.width = static_cast<int32_t>(header.width);
        size.mipCount = static_cast<int32_t>(header.mipMapCount);
    } else if (startsDdsFile(file) && file.size() >= dds::headerSize) {
        const DdsHeader header = readDdsHeader(file).fields;
        size.height = static_cast<int32_t>(header.height);
        size.width = static_cast<int32_t>(header.width);
        size.mipCount = static_cast<int32_t>(header.mipMapCount);
    } else {
        return std::nullopt;
    }
    // A header naming zero levels counts as one level.
    size.mipCount = std::max(size.mipCount, 1);
    return size;
}

// Whether the header names the same pixel format as the converter's header `ours`: the DDS pixel
// format (and the DX10 format number), or the PVR pixel format.
bool samePixelFormat(std::span<const uint8_t> file, std::span<const uint8_t> ours) {
    // The converter's header decides which kind is expected, so a PVR file for a DDS texture, or
    // the reverse, never matches.
    if (startsPvrFile(ours))
        return startsPvrFile(file) && file.size() >= pvr::headerSize &&
               readPvrHeader(file).pixelFormat == readPvrHeader(ours).pixelFormat;
    if (!startsDdsFile(file) || file.size() < dds::headerSize)
        return false;
    // The DX10 format number is compared only when the converter's header names a DX10 extension.
    const DdsFileHeader theirs = readDdsHeader(file), converted = readDdsHeader(ours);
    return theirs.pixelFormatSize == converted.pixelFormatSize &&
           samePixelFormat(theirs.fields, converted.fields) &&
           (!namesDx10Header(converted.fields) || readDxgiFormat(file) == readDxgiFormat(ours));
}

// The bytes of every level of a texture of that size and format.
std::optional<uint64_t> dataSizeOf(const TextureImage& size) {
    const std::optional<TextureBlocks> blocks = unityTextureBlocks(size.format);
    // More than 32 levels is refused, which keeps the shifts below within the width of an int.
    if (!blocks || size.width < 1 || size.height < 1 || size.mipCount > 32)
        return std::nullopt;
    const uint64_t blockWidth = static_cast<uint64_t>(blocks->width);
    const uint64_t blockHeight = static_cast<uint64_t>(blocks->height);
    uint64_t total = 0;
    for (int32_t level = 0; level < size.mipCount; ++level) {
        // Each level halves both sides, never below one pixel, and is rounded up to whole blocks:
        // with 4x4 blocks of 8 bytes, a 10x6 texture of two levels takes 3*2*8 = 48 bytes, then
        // 5x3 takes 2*1*8 = 16, 64 in all.
        const uint64_t width = std::max(size.width >> level, 1);
        const uint64_t height = std::max(size.height >> level, 1);
        total += (width + blockWidth - 1) / blockWidth *
                 ((height + blockHeight - 1) / blockHeight) * static_cast<uint64_t>(blocks->bytes);
    }
    return total;
}

std::string describe(const TextureImage& texture) {
    return std::to_string(texture.width) + "x" + std::to_string(texture.height) + ", format " +
           std::to_string(texture.format) + ", " + std::to_string(texture.mipCount) +
           (texture.mipCount == 1 ? " level" : " levels");
}

// The object with the size fields, levels and pixels of another picture: the pixels inside it,
// or (for a streamed texture) appended to the companion at `streamedOffset`.
std::vector<uint8_t> resizedObject(const EntryObject& entry, const Texture2DInfo& info,
                                   const TextureImage& size, std::span<const uint8_t> stored,
                                   std::optional<uint64_t> streamedOffset) {
    const bool bigEndian = entry.context.bigEndian;
    std::vector<uint8_t> object(entry.object.begin(), entry.object.end());
    // A place of 0 means the reader found no such field, and it is left alone; each field is
    // written as 4 bytes and a value too large for it throws.
    const auto put = [&](std::size_t place, uint64_t value) {
        if (place != 0)
            writeNumberField(object, {place, 4}, value, bigEndian);
    };
    put(info.places.width, static_cast<uint64_t>(size.width));
    put(info.places.height, static_cast<uint64_t>(size.height));
    put(info.places.completeImageSize, stored.size());
    put(info.places.mipCount, static_cast<uint64_t>(size.mipCount));
    // A streamed texture keeps no pixels inside the object, so its image data becomes empty.
    const std::span<const uint8_t> inside = streamedOffset ? std::span<const uint8_t>() : stored;
    // With a type tree the field named "image data" is rewritten through the tree; without one the
    // length-prefixed block is replaced in release layout.
    object = entry.context.tree
                 ? rewriteField(*entry.context.tree, object, bigEndian, "image data", inside)
                 : withBlockReplaced(object, info.imageData, inside, bigEndian);
    if (streamedOffset) {
        // Rewriting the image data can move every field after it, so the object is read again to
        // find where the stream fields now lie.
        const Texture2DInfo moved = readTexture2D(object, entry.context);
        writeStreamedRange(object, moved.streamFields, *streamedOffset, stored.size(), bigEndian);
    }
    return object;
}

// A picture of another size: the texture is rebuilt with its width, height, levels and pixels.
ModelEdit importResizedTexture(ModelTarget target, const EntryObject& entry,
                               const Texture2DInfo& info, std::span<const uint8_t> textureFile,
                               const std::string& refusal) {
    const std::optional<TextureImage> size = sizeInHeader(textureFile, info.textureFormat);
    const std::optional<uint64_t> dataSize = size ? dataSizeOf(*size) : std::nullopt;
    if (!dataSize)
        throw UnsupportedFormatError(refusal);
    // `size` carries no pixels, so the converter's bytes are taken as the header alone; its length
    // is where the pixels start in the file.
    const std::vector<uint8_t> header = convertTextureImage(*size).bytes;
    const std::size_t headerSize = header.size();
    if (!samePixelFormat(textureFile, header))
        throw UnsupportedFormatError(refusal + "; its pixel format is not the texture's");
    // The file must hold exactly the header and every level, nothing more or less.
    if (textureFile.size() != headerSize + *dataSize)
        throw UnsupportedFormatError(refusal + "; a file of " + describe(*size) + " would have " +
                                     std::to_string(headerSize + *dataSize) + " bytes");
    const std::vector<uint8_t> stored = storedOrder(size->format, textureFile.subspan(headerSize));
    const bool streamed = info.streamData.inCompanion();
    std::optional<uint64_t> streamedOffset;
    // The companion offset is taken before anything is appended, and the pixels are appended only
    // after the object has been accepted, so a refused rebuild leaves the companion as it was.
    if (streamed)
        streamedOffset = target.companions.appendOffset(info.streamData.path);
    std::vector<uint8_t> rebuilt = resizedObject(entry, info, *size, stored, streamedOffset);
    // The rebuilt object must give back the new pixels (or a stream range at the reserved offset
    // and of their length), the header's size and levels, and the unchanged format.
    checkReadsBack(entry, rebuilt, [&](const EntryObject& again) {
        const Texture2DInfo now = readTexture2D(again.object, again.context);
        const bool pixels =
            streamed
                ? now.streamData.offset == *streamedOffset && now.streamData.size == stored.size()
                : std::ranges::equal(again.object.subspan(now.imageData.offset, now.imageData.size),
                                     stored);
        return pixels && now.width == size->width && now.height == size->height &&
               now.mipCount == size->mipCount && now.textureFormat == info.textureFormat;
    });
    appendRebuiltObject(target, entry.number, std::move(rebuilt));
    if (streamed)
        target.companions.append(info.streamData.path, stored);
    return ModelEdit::Rebuilt;
}

} // namespace

ModelEdit importTextureIntoModel(ModelTarget target, int32_t entryNumber,
                                 std::span<const uint8_t> textureFile) {
    const EntryObject entry = entryObject(target, entryNumber);
    const std::string label = "entry " + std::to_string(entryNumber);
    // Only objects of class 28 are taken as textures; any other class is refused with its number.
    if (entry.entry.classId != 28)
        throw UnsupportedFormatError(label + " is not a texture (class " +
                                     std::to_string(entry.entry.classId) + ")");
    const Texture2DInfo info = readTexture2D(entry.object, entry.context);
    const bool streamed = info.streamData.inCompanion();
    // The current pixels let the converter build the exact file extraction writes, whose length
    // decides between overwriting and rebuilding.
    const std::vector<uint8_t> pixels =
        streamed ? target.companions.read(info.streamData)
                 : std::vector<uint8_t>(entry.object.begin() + info.imageData.offset,
                                        entry.object.begin() + info.imageData.offset +
                                            info.imageData.size);
    const TextureImage texture{info.width, info.height, info.textureFormat, info.mipCount, pixels};
    const ConvertedTexture expected = convertTextureImage(texture);
    if (textureFile.size() != expected.bytes.size())
        return importResizedTexture(
            target, entry, info, textureFile,
            label + ": the texture file has " + std::to_string(textureFile.size()) +
                " bytes, but the " + expected.extension.substr(1) + " file of this texture (" +
                describe(texture) + ") has " + std::to_string(expected.bytes.size()) +
                ", and it is no " + expected.extension.substr(1) +
                " file of the same format in another size");
    // The file has the expected length, so its header is as long as the converter's: with 128
    // header bytes and 4096 pixel bytes a 4224-byte file has its pixels from position 128.
    const std::size_t headerSize = expected.bytes.size() - pixels.size();
    const std::vector<uint8_t> stored =
        storedOrder(texture.format, textureFile.subspan(headerSize));
    if (streamed) {
        // The pixels go back to their old offset in the companion; the model's bytes stay
        // unchanged.
        target.companions.replace(info.streamData.path, info.streamData.offset, stored);
        return ModelEdit::InCompanion;
    }
    // The stored pixels are as long as the old ones, so they overwrite the image data exactly, at
    // the entry's offset plus the block's offset inside the object.
    std::copy(stored.begin(), stored.end(),
              target.bytes.begin() +
                  static_cast<std::ptrdiff_t>(entry.entry.offset + info.imageData.offset));
    return ModelEdit::InPlace;
}

} // namespace tarnwick
