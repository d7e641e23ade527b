/*
 * Turns a texture object's bytes into a DDS or PVR file. The version digits, taken from a caption
 * or, failing that, found by testing which layout's stored size fits, decide where the pixels
 * start. readTextureHeader reads the fixed fields, findTextureFormat maps the format number and
 * ARGB4444 order to a TextureFormat, and convertTexture writes that format's header followed by
 * the pixels reordered by appendReordered. Both header writers emit little-endian 32-bit fields
 * through put32.
 */
#include "export/TextureConverter.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "export/PixelReorder.h"
#include "export/TextureFormats.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <optional>

namespace tarnwick {

namespace {

constexpr std::string_view captionPrefix = "Version: ";

// Reads a decimal number at the front of `text` and removes it; false when there is none.
bool takeNumber(std::string_view& text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a leading minus for int, so it is refused here; an empty text fails on
    // the error check before front() is reached.
    if (error != std::errc{} || end == text.data() || text.front() == '-')
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

std::optional<VersionDigits> digitsIn(std::string_view caption) {
    VersionDigits digits;
    // Each step removes what it has read, so "Version: 4.6.1f1" gives major 4 and minor 6, and the
    // ".1f1" that follows is ignored.
    const bool read =
        caption.starts_with(captionPrefix) &&
        (caption.remove_prefix(captionPrefix.size()), takeNumber(caption, digits.major)) &&
        caption.starts_with('.') && (caption.remove_prefix(1), takeNumber(caption, digits.minor));
    return read ? std::optional(digits) : std::nullopt;
}

std::string noDigitsProblem(std::string_view caption) {
    return "the version caption '" + std::string(caption) +
           "' does not hold a major and a minor version number (like 'Version: 4.6.1f1')";
}

// True when the field before `pixelStart` holds the pixel size at offset 8 and the pixels fit.
bool storedSizeRepeatsPixelSize(std::span<const uint8_t> data, std::size_t pixelStart) {
    // The length check guarantees both reads below, since every pixel start is at least 48 bytes.
    if (data.size() < pixelStart)
        return false;
    ByteReader reader(data);
    reader.seek(8);
    const int32_t pixelDataSize = reader.readI32LE();
    reader.seek(pixelStart - 4);
    // Both copies of the size must agree and the declared pixels must fit after `pixelStart`,
    // which rejects layouts whose offset lands on unrelated bytes.
    return reader.readI32LE() == pixelDataSize && pixelDataSize >= 0 &&
           static_cast<std::size_t>(pixelDataSize) <= data.size() - pixelStart;
}

// Writes the four bytes least significant first, whatever the host's byte order.
void put32(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

// Rounds value / 2 to the nearest integer, ties to even.
int64_t halfRoundedToEven(int64_t value) {
    int64_t half = value / 2;
    // Integer division truncates toward zero, so an odd value is moved to the even neighbour: 7
    // gives 4 and 5 gives 2, while -7 gives -4.
    if (value % 2 != 0 && half % 2 != 0)
        half += value > 0 ? 1 : -1;
    return half;
}

uint32_t linearSizeOf(const TextureFormat& format, const TextureHeader& texture) {
    // The linear size is filled in only for textures with a mip-map chain; all others write 0.
    if (texture.mipMapFlag != 1)
        return 0;
    // Widened to 64 bits so the product of two 32-bit sides cannot overflow; a 256 by 256 texture
    // gives 65536, or 32768 for HalfArea.
    const int64_t area = int64_t(texture.width) * texture.height;
    switch (format.linearSize) {
    case LinearSize::HalfArea:
        return static_cast<uint32_t>(halfRoundedToEven(area));
    case LinearSize::Area:
        return static_cast<uint32_t>(area);
    case LinearSize::None:
        break;
    }
    return 0;
}

std::span<const uint8_t> pixelBytes(std::span<const uint8_t> data, const TextureHeader& texture) {
    // A zero or negative declared size yields no pixels rather than an error.
    if (texture.pixelDataSize <= 0)
        return {};
    const std::size_t declared = static_cast<std::size_t>(texture.pixelDataSize);
    // readTextureHeader has already ensured the data reaches pixelStart, so this subtraction
    // cannot wrap.
    const std::size_t held = data.size() - texture.pixelStart;
    if (declared > held)
        throw DamagedFileError("texture data holds " + std::to_string(held) +
                               " pixel bytes after position " + std::to_string(texture.pixelStart) +
                               " but declares " + std::to_string(declared));
    // Only the declared bytes are taken; anything after them is dropped.
    return data.subspan(texture.pixelStart, declared);
}

void writeDds(std::vector<uint8_t>& out, const TextureFormat& format, const TextureHeader& texture,
              int32_t mipMapCount) {
    // Only a flag value of exactly 1 marks a chain, the same test used for the linear size and the
    // mip count.
    const bool chain = texture.mipMapFlag == 1;
    DdsHeader header;
    // The flags and caps take the chained or single-level value according to `chain`.
    header.flags = chain ? 0x21007 : 0x1007;
    header.height = static_cast<uint32_t>(texture.height);
    header.width = static_cast<uint32_t>(texture.width);
    header.pitchOrLinearSize = linearSizeOf(format, texture);
    header.mipMapCount = static_cast<uint32_t>(mipMapCount);
    header.pixelFormatFlags = format.pixelFormatFlags;
    header.fourCC = format.fourCC;
    header.rgbBitCount = format.rgbBitCount;
    header.redMask = format.redMask;
    header.greenMask = format.greenMask;
    header.blueMask = format.blueMask;
    header.alphaMask = format.alphaMask;
    header.caps = chain ? 0x401008 : 0x1000;
    writeDDSheader(out, header);
}

void writePvr(std::vector<uint8_t>& out, const TextureFormat& format, const TextureHeader& texture,
              int32_t mipMapCount) {
    PvrHeader header;
    header.pixelFormat = format.pvrPixelFormat;
    header.height = static_cast<uint32_t>(texture.height);
    header.width = static_cast<uint32_t>(texture.width);
    // The PVR header gets its pixel format, size and mip count from here; every other field keeps
    // PvrHeader's own values.
    header.mipMapCount = static_cast<uint32_t>(mipMapCount);
    writePVRheader(out, header);
}

} // namespace

VersionDigits versionDigitsFromCaption(std::string_view label4Caption) {
    // A caption without digits is an error here; no guess is made from texture data.
    if (const std::optional<VersionDigits> digits = digitsIn(label4Caption))
        return *digits;
    throw DamagedFileError(noDigitsProblem(label4Caption));
}

VersionDigits textureVersionDigits(std::string_view label4Caption,
                                   std::span<const uint8_t> textureData) {
    if (const std::optional<VersionDigits> digits = digitsIn(label4Caption))
        return *digits;
    // Tried in this order, so the 56-byte layout wins when more than one pixel start fits.
    for (const VersionDigits layout :
         {VersionDigits{4, 1}, VersionDigits{3, 0}, VersionDigits{2, 0}})
        if (storedSizeRepeatsPixelSize(textureData, pixelDataStart(layout)))
            return layout;
    throw DamagedFileError(noDigitsProblem(label4Caption) +
                           ", and the texture data fits none of the layouts");
}

std::size_t pixelDataStart(VersionDigits digits) {
    // Below 3 the pixels start at 48; from 3.0 to 3.4 at 52; 3.5 and later at 56.
    if (digits.major < 3)
        return 48;
    return digits.major == 3 && digits.minor < 5 ? 52 : 56;
}

TextureHeader readTextureHeader(std::span<const uint8_t> textureData, VersionDigits digits) {
    TextureHeader texture;
    texture.pixelStart = pixelDataStart(digits);
    if (textureData.size() < texture.pixelStart)
        throw DamagedFileError("texture data of " + std::to_string(textureData.size()) +
                               " bytes is shorter than its header fields (" +
                               std::to_string(texture.pixelStart) + " bytes)");
    // Fields are read in sequence from offset 0: width, height, pixel size, format, then the
    // mip-map flag byte at 16.
    ByteReader reader(textureData);
    texture.width = reader.readI32LE();
    texture.height = reader.readI32LE();
    texture.pixelDataSize = reader.readI32LE();
    texture.format = reader.readI32LE();
    texture.mipMapFlag = reader.readU8();
    return texture;
}

int32_t fullMipChainLength(int32_t width, int32_t height) {
    const int32_t larger = std::max(width, height);
    // bit_width gives the level count: 256 by 128 gives 9 levels, and 300 also gives 9; a
    // non-positive size counts as one level.
    return larger > 0 ? static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(larger))) : 1;
}

ConvertedTexture convertTexture(std::span<const uint8_t> textureData, VersionDigits digits,
                                Argb4444Order argb4444) {
    ConvertedTexture converted;
    // Delegates to the overload that fills an existing result.
    convertTexture(textureData, digits, converted, argb4444);
    return converted;
}

void convertTexture(std::span<const uint8_t> textureData, VersionDigits digits,
                    ConvertedTexture& out, Argb4444Order argb4444) {
    const TextureHeader texture = readTextureHeader(textureData, digits);
    // The format is looked up before the pixels are checked, so an unknown format throws
    // UnsupportedFormatError even when the pixel size is also wrong.
    const TextureFormat* format = findTextureFormat(texture.format, argb4444);
    if (format == nullptr)
        throw UnsupportedFormatError("texture format " + std::to_string(texture.format) +
                                     " is not supported");
    const std::span<const uint8_t> pixels = pixelBytes(textureData, texture);
    const int32_t mipMapCount =
        texture.mipMapFlag == 1 ? fullMipChainLength(texture.width, texture.height) : 1;

    const bool pvr = format->container == Container::Pvr;
    out.extension = pvr ? ".pvr" : ".dds";
    // Clears and reuses the caller's buffer, so an earlier result in `out` is replaced, not
    // extended.
    out.bytes.clear();
    // Space for the header plus every pixel byte is reserved once, as appendReordered writes every
    // byte.
    out.bytes.reserve((pvr ? pvrHeaderSize : ddsHeaderSize) + pixels.size());
    if (pvr)
        writePvr(out.bytes, *format, texture, mipMapCount);
    else
        writeDds(out.bytes, *format, texture, mipMapCount);
    // Must follow the header, since the pixels are appended after whatever the buffer already
    // holds.
    appendReordered(out.bytes, pixels, format->order);
}

void writeDDSheader(std::vector<uint8_t>& out, const DdsHeader& header) {
    put32(out, 0x20534444); // "DDS "
    // The DDS header always totals 128 bytes: the 4-byte magic and 31 more 32-bit fields, 11 of
    // them reserved zeros.
    put32(out, 124);
    put32(out, header.flags);
    put32(out, header.height);
    put32(out, header.width);
    put32(out, header.pitchOrLinearSize);
    put32(out, 0); // depth
    put32(out, header.mipMapCount);
    for (int i = 0; i < 11; ++i)
        put32(out, 0);
    put32(out, 32); // pixel format size
    put32(out, header.pixelFormatFlags);
    put32(out, header.fourCC);
    put32(out, header.rgbBitCount);
    put32(out, header.redMask);
    put32(out, header.greenMask);
    put32(out, header.blueMask);
    put32(out, header.alphaMask);
    put32(out, header.caps);
    put32(out, header.caps2);
    put32(out, 0); // caps3
    put32(out, 0); // caps4
    put32(out, 0); // reserved
}

void writePVRheader(std::vector<uint8_t>& out, const PvrHeader& header) {
    put32(out, header.version);
    put32(out, header.flags);
    // The 64-bit pixel format is split into two fields, low half first.
    put32(out, static_cast<uint32_t>(header.pixelFormat));
    put32(out, static_cast<uint32_t>(header.pixelFormat >> 32));
    put32(out, header.colourSpace);
    put32(out, header.channelType);
    put32(out, header.height);
    put32(out, header.width);
    put32(out, header.depth);
    put32(out, header.surfaceCount);
    put32(out, header.faceCount);
    put32(out, header.mipMapCount);
    put32(out, header.metadataSize);
}

} // namespace tarnwick
