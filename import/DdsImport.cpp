/*
 * Copies the pixels of an edited DDS file back over a texture in the opened image. ImportFromDDS
 * asks ddsTargetStart where the pixels belong, judging only by the lengths of the raw texture file
 * and the DDS file. It then picks a byte permutation from the format code, the options and the DDS
 * header. It bounds the write with checkTarget and only then permutes the pixels into place. A
 * length mismatch returns WrongSize and an overrun throws, both before any image byte changes.
 */
#include "import/DdsImport.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/textures/DdsHeader.h"
#include "assets/textures/TextureFormats.h"
#include "assets/textures/TextureLayout.h"

#include <string>

namespace tarnwick {

namespace {

// The pixels must stay inside the texture's data window and the image.
void checkTarget(std::span<const uint8_t> image, TextureWindow window, std::size_t targetStart,
                 std::size_t count) {
    // Sums in 64 bits so that an OFFSET near the int32 limit plus a large count cannot wrap.
    // Example: OFFSET 1000, SIZE 500, target 56 and 512 pixel bytes end at 1568, past 1500, and
    // throw.
    const int64_t start = int64_t{window.offset} + static_cast<int64_t>(targetStart);
    const int64_t end = start + static_cast<int64_t>(count);
    const int64_t windowEnd = int64_t{window.offset} + window.size;
    if (window.offset < 0 || end > windowEnd || end > static_cast<int64_t>(image.size()))
        throw DamagedFileError(
            "the DDS file's " + std::to_string(count) + " pixel bytes would run from position " +
            std::to_string(start) + " to " + std::to_string(end) +
            ", past the end of the texture's data at " + std::to_string(windowEnd) + " (OFFSET " +
            std::to_string(window.offset) + " + SIZE " + std::to_string(window.size) +
            "); the raw texture and DDS files do not belong to this texture");
}

} // namespace

bool hasCurrentConverterPixelFormat(std::span<const uint8_t> dds, int32_t formatCode) {
    const TextureFormat* format = findTextureFormat(formatCode);
    // An unknown code, or a format written as some other file kind, counts as not the current
    // converter's file, which sends choosePixelCopy to the legacy order.
    if (!format || format->fileKind != TextureFileKind::Dds || dds.size() < dds::headerSize)
        return false;
    const DdsHeader header = readDdsHeader(dds).fields;
    // All seven header fields must match the format's template; one differing mask is enough to
    // treat the file as a legacy one.
    return header.pixelFormatFlags == format->pixelFormatFlags && header.fourCC == format->fourCC &&
           header.rgbBitCount == format->rgbBitCount && header.redMask == format->redMask &&
           header.greenMask == format->greenMask && header.blueMask == format->blueMask &&
           header.alphaMask == format->alphaMask;
}

PixelPermutation choosePixelCopy(int32_t formatCode, bool currentConverterFile,
                                 DdsReverseOptions options) {
    // Codes 3 and 4 are tested before the manual option, so the radio buttons cannot change their
    // copy.
    if (formatCode == 3)
        return PixelPermutation::SwapRedBlue3;
    if (formatCode == 4)
        return PixelPermutation::SwapRedBlue4;
    if (options.manual)
        return options.reverse ? PixelPermutation::Reverse4 : PixelPermutation::Unchanged;
    const TextureFormat* format = findTextureFormat(formatCode);
    if (currentConverterFile && format)
        return inverseOf(format->order);
    return formatCode == 1 || formatCode == 5 ? PixelPermutation::Reverse4
                                              : PixelPermutation::Unchanged;
}

PixelPermutation argb4444Copy(std::span<const uint8_t> dds, Argb4444Order fileOrder) {
    if (dds.size() < dds::headerSize)
        return PixelPermutation::Unchanged;
    const DdsHeader header = readDdsHeader(dds).fields;
    const ChannelMasks masks{header.redMask, header.greenMask, header.blueMask, header.alphaMask};
    if (fileOrder == Argb4444Order::Argb && masks == argb4444Masks(Argb4444Order::Rgba))
        return PixelPermutation::RotateRight4; // R, G, B, A to A, R, G, B
    if (fileOrder == Argb4444Order::Rgba && masks == argb4444Masks(Argb4444Order::Argb))
        return PixelPermutation::RotateLeft4; // A, R, G, B to R, G, B, A
    return PixelPermutation::Unchanged;
}

std::optional<std::size_t> ddsTargetStart(std::span<const uint8_t> tex, std::size_t ddsLength,
                                          std::size_t layoutPixelStart) {
    if (ddsLength <= dds::headerSize)
        return std::nullopt;
    // The raw file must reach both the pixel start and textureFormatAt + 4 bytes before the
    // declared pixel size is read from it.
    if (tex.size() >= layoutPixelStart && tex.size() >= textureFormatAt + 4) {
        const int32_t declared = ByteReader(tex, texturePixelSizeAt).readI32LE();
        const std::size_t held = tex.size() - layoutPixelStart;
        // Example: with layout start 52, a raw file of 1100 bytes declaring 1024 pixel bytes holds
        // 1048 from there. A DDS file of 128 + 1024 = 1152 bytes then goes to 52, and the 24 bytes
        // after its pixels stay.
        if (declared > 0 && static_cast<std::size_t>(declared) <= held &&
            ddsLength == dds::headerSize + static_cast<std::size_t>(declared))
            return layoutPixelStart;
    }
    // Example: a raw file of 1000 bytes takes a DDS file of 1072 bytes here whatever the layout,
    // which is why this is tried before the older layouts' lengths.
    if (ddsLength == tex.size() + dds::headerSize - pixelStartFrom3_5)
        return pixelStartFrom3_5;
    // Only layouts that start before pixelStartFrom3_5 get this test; at pixelStartFrom3_5 it
    // would repeat the test above, and later starts are refused.
    if (layoutPixelStart < pixelStartFrom3_5 &&
        ddsLength == tex.size() + dds::headerSize - layoutPixelStart)
        return layoutPixelStart;
    return std::nullopt;
}

DdsImportResult ImportFromDDS(std::span<uint8_t> image, std::span<const uint8_t> tex,
                              std::span<const uint8_t> dds, TextureWindow window,
                              DdsReverseOptions options, std::size_t layoutPixelStart,
                              Argb4444Order argb4444) {
    const std::optional<std::size_t> target = ddsTargetStart(tex, dds.size(), layoutPixelStart);
    if (!target)
        return DdsImportResult::WrongSize;
    const uint8_t formatCode = tex[textureFormatAt]; // the raw file is at least 48 bytes long here
    // Code 2 decides by the DDS masks and the file's ARGB4444 order unless the manual option is
    // set; every other code, and code 2 under the manual option, goes through choosePixelCopy.
    const PixelPermutation copy =
        formatCode == 2 && !options.manual
            ? argb4444Copy(dds, argb4444)
            : choosePixelCopy(formatCode, hasCurrentConverterPixelFormat(dds, formatCode), options);
    const std::span<const uint8_t> pixels = dds.subspan(dds::headerSize);
    // Runs before the copy and throws, so a DDS file that does not belong to this texture leaves
    // the image untouched.
    checkTarget(image, window, *target, pixels.size());
    // The converters write the bytes of a last partial unit unchanged; so they come back.
    permutePixels(pixels, image.data() + static_cast<std::size_t>(window.offset) + *target, copy);
    return DdsImportResult::Done;
}

} // namespace tarnwick
