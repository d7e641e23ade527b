#include "import/DdsImport.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/textures/TextureFormats.h"

#include <algorithm>
#include <string>

namespace tarnwick {

namespace {

// Inverse of the current converter's reordering. Its red/blue exchanges and the reversal are
// their own inverses; the right rotation of RGBA4444 is undone by a left rotation.
PixelCopy inverseOf(PixelOrder order) {
    switch (order) {
    case PixelOrder::RgbToBgr:
        return PixelCopy::SwapRedBlue3;
    case PixelOrder::RgbaToBgra:
        return PixelCopy::SwapRedBlue4;
    case PixelOrder::ArgbToBgra:
        return PixelCopy::Reverse4;
    case PixelOrder::RotateRight4:
        return PixelCopy::RotateLeft4;
    case PixelOrder::Unchanged:
        break;
    }
    return PixelCopy::Unchanged;
}

void copyGroups(const uint8_t* from, uint8_t* to, std::size_t count, PixelCopy copy) {
    switch (copy) {
    case PixelCopy::Unchanged:
        std::copy(from, from + count, to);
        return;
    case PixelCopy::Reverse4:
        for (std::size_t i = 0; i < count; i += 4) {
            to[i] = from[i + 3];
            to[i + 1] = from[i + 2];
            to[i + 2] = from[i + 1];
            to[i + 3] = from[i];
        }
        return;
    case PixelCopy::SwapRedBlue3:
    case PixelCopy::SwapRedBlue4: {
        const std::size_t step = groupSize(copy);
        for (std::size_t i = 0; i < count; i += step) {
            to[i] = from[i + 2];
            to[i + 1] = from[i + 1];
            to[i + 2] = from[i];
            if (step == 4)
                to[i + 3] = from[i + 3];
        }
        return;
    }
    case PixelCopy::RotateLeft4:
    case PixelCopy::RotateRight4: {
        const int left = copy == PixelCopy::RotateLeft4 ? 4 : 12;
        for (std::size_t i = 0; i < count; i += 2) {
            const unsigned value = from[i] | unsigned(from[i + 1]) << 8;
            const unsigned rotated = (value << left | value >> (16 - left)) & 0xFFFF;
            to[i] = static_cast<uint8_t>(rotated);
            to[i + 1] = static_cast<uint8_t>(rotated >> 8);
        }
        return;
    }
    }
}

// The pixels must stay inside the texture's data window and the image.
void checkTarget(std::span<const uint8_t> image, TextureWindow window, std::size_t targetStart,
                 std::size_t count) {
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

std::size_t groupSize(PixelCopy copy) {
    switch (copy) {
    case PixelCopy::SwapRedBlue3:
        return 3;
    case PixelCopy::RotateLeft4:
    case PixelCopy::RotateRight4:
        return 2;
    case PixelCopy::Unchanged:
    case PixelCopy::Reverse4:
    case PixelCopy::SwapRedBlue4:
        break;
    }
    return 4;
}

bool hasCurrentConverterPixelFormat(std::span<const uint8_t> dds, int32_t formatCode) {
    const TextureFormat* format = findTextureFormat(formatCode);
    if (!format || format->fileKind != TextureFileKind::Dds || dds.size() < ddsPixelStart)
        return false;
    ByteReader header(dds, 80);
    return header.readU32LE() == format->pixelFormatFlags && header.readU32LE() == format->fourCC &&
           header.readU32LE() == format->rgbBitCount && header.readU32LE() == format->redMask &&
           header.readU32LE() == format->greenMask && header.readU32LE() == format->blueMask &&
           header.readU32LE() == format->alphaMask;
}

PixelCopy choosePixelCopy(int32_t formatCode, bool currentConverterFile,
                          DdsReverseOptions options) {
    if (formatCode == 3)
        return PixelCopy::SwapRedBlue3;
    if (formatCode == 4)
        return PixelCopy::SwapRedBlue4;
    if (options.manual)
        return options.reverse ? PixelCopy::Reverse4 : PixelCopy::Unchanged;
    const TextureFormat* format = findTextureFormat(formatCode);
    if (currentConverterFile && format)
        return inverseOf(format->order);
    return formatCode == 1 || formatCode == 5 ? PixelCopy::Reverse4 : PixelCopy::Unchanged;
}

PixelCopy argb4444Copy(std::span<const uint8_t> dds, Argb4444Order fileOrder) {
    if (dds.size() < ddsPixelStart)
        return PixelCopy::Unchanged;
    ByteReader header(dds, 92);
    const ChannelMasks masks{header.readU32LE(), header.readU32LE(), header.readU32LE(),
                             header.readU32LE()};
    if (fileOrder == Argb4444Order::Argb && masks == argb4444Masks(Argb4444Order::Rgba))
        return PixelCopy::RotateRight4; // R, G, B, A to A, R, G, B
    if (fileOrder == Argb4444Order::Rgba && masks == argb4444Masks(Argb4444Order::Argb))
        return PixelCopy::RotateLeft4; // A, R, G, B to R, G, B, A
    return PixelCopy::Unchanged;
}

std::optional<std::size_t> ddsTargetStart(std::span<const uint8_t> tex, std::size_t ddsLength,
                                          std::size_t layoutPixelStart) {
    if (ddsLength <= ddsPixelStart)
        return std::nullopt;
    if (tex.size() >= layoutPixelStart && tex.size() >= 16) {
        const int32_t declared = ByteReader(tex, 8).readI32LE();
        const std::size_t held = tex.size() - layoutPixelStart;
        if (declared > 0 && static_cast<std::size_t>(declared) <= held &&
            ddsLength == ddsPixelStart + static_cast<std::size_t>(declared))
            return layoutPixelStart;
    }
    if (ddsLength == tex.size() + ddsPixelStart - texPixelStart)
        return texPixelStart;
    if (layoutPixelStart < texPixelStart &&
        ddsLength == tex.size() + ddsPixelStart - layoutPixelStart)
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
    const uint8_t formatCode = tex[12]; // the raw file is at least 48 bytes long here
    const PixelCopy copy =
        formatCode == 2 && !options.manual
            ? argb4444Copy(dds, argb4444)
            : choosePixelCopy(formatCode, hasCurrentConverterPixelFormat(dds, formatCode), options);
    const std::size_t count = dds.size() - ddsPixelStart;
    const std::size_t whole = count / groupSize(copy) * groupSize(copy);
    checkTarget(image, window, *target, count);
    const uint8_t* from = dds.data() + ddsPixelStart;
    uint8_t* to = image.data() + static_cast<std::size_t>(window.offset) + *target;
    copyGroups(from, to, whole, copy);
    // The converters write the bytes of a last partial group unchanged; so they come back.
    std::copy(from + whole, from + count, to + whole);
    return DdsImportResult::Done;
}

} // namespace tarnwick
