/*
 * Finds the major and minor version that decide where a Texture2D's pixels start, then reads the
 * fixed header fields at the front of the texture data. The caption's "Version: major.minor" is
 * tried first. When it holds no numbers, each known layout is tested in turn: its pixel start is
 * accepted when the 32-bit field just before it repeats the declared pixel size. The digits found
 * then go through pixelDataStart, which readTextureHeader uses to check that the data is long
 * enough before it reads.
 */
#include "assets/textures/TextureLayout.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"

#include <charconv>
#include <optional>
#include <string>

namespace tarnwick {

namespace {

constexpr std::string_view captionPrefix = "Version: ";

// Reads a decimal number at the front of `text` and removes it; false when there is none.
bool takeNumber(std::string_view& text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A leading minus is refused, so only unsigned digits count; an overflowing number gives
    // result_out_of_range and fails as well.
    if (error != std::errc{} || end == text.data() || text.front() == '-')
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

std::optional<VersionDigits> digitsIn(std::string_view caption) {
    VersionDigits digits;
    // The comma operators strip each part before the next parse, and && stops at the first
    // failure. Anything after the minor number is ignored, so "Version: 4.6.1f1" gives 4 and 6,
    // while "Version: " alone fails at the major number.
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

// True when the field before `pixelStart` holds the declared pixel size and the pixels fit.
bool storedSizeRepeatsPixelSize(std::span<const uint8_t> data, std::size_t pixelStart) {
    // Each pixel start is at least 48, so this single length check also covers the read at offset
    // 8 and the four bytes ending at pixelStart.
    if (data.size() < pixelStart)
        return false;
    ByteReader reader(data);
    reader.seek(texturePixelSizeAt);
    const int32_t pixelDataSize = reader.readI32LE();
    reader.seek(storedSizeAt(pixelStart));
    // The declared size must be non-negative and fit in the bytes after the pixel start. For
    // example, 100 bytes of data with a pixel start of 52 allow a size of at most 48.
    return reader.readI32LE() == pixelDataSize && pixelDataSize >= 0 &&
           static_cast<std::size_t>(pixelDataSize) <= data.size() - pixelStart;
}

} // namespace

VersionDigits versionDigitsFromCaption(std::string_view label4Caption) {
    if (const std::optional<VersionDigits> digits = digitsIn(label4Caption))
        return *digits;
    throw DamagedFileError(noDigitsProblem(label4Caption));
}

VersionDigits textureVersionDigits(std::string_view label4Caption,
                                   std::span<const uint8_t> textureData) {
    if (const std::optional<VersionDigits> digits = digitsIn(label4Caption))
        return *digits;
    // The first match wins, tried from the longest header down: 4.1 maps to 56, 3.0 to 52, 2.0 to
    // 48.
    for (const VersionDigits layout :
         {VersionDigits{4, 1}, VersionDigits{3, 0}, VersionDigits{2, 0}})
        if (storedSizeRepeatsPixelSize(textureData, pixelDataStart(layout)))
            return layout;
    throw DamagedFileError(noDigitsProblem(label4Caption) +
                           ", and the texture data fits none of the layouts");
}

std::size_t pixelDataStart(VersionDigits digits) {
    if (digits.major < 3)
        return pixelStartBefore3_0;
    // For example, 3.4 gives 52, while 3.5, 4.6 and 2017.4 all give 56.
    return digits.major == 3 && digits.minor < 5 ? pixelStartBefore3_5 : pixelStartFrom3_5;
}

TextureHeader readTextureHeader(std::span<const uint8_t> textureData, VersionDigits digits) {
    TextureHeader texture;
    texture.pixelStart = pixelDataStart(digits);
    // The reader walks the offsets 0, 4, 8, 12 and 16 in order, so the fields must stay in that
    // sequence. They end at byte 17, below every pixel start.
    if (textureData.size() < texture.pixelStart)
        throw DamagedFileError("texture data of " + std::to_string(textureData.size()) +
                               " bytes is shorter than its header fields (" +
                               std::to_string(texture.pixelStart) + " bytes)");
    ByteReader reader(textureData, textureWidthAt);
    texture.width = reader.readI32LE();
    texture.height = reader.readI32LE();
    texture.pixelDataSize = reader.readI32LE();
    texture.format = reader.readI32LE();
    texture.mipMapFlag = reader.readU8();
    return texture;
}

} // namespace tarnwick
