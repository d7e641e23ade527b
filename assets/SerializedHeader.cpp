#include "assets/SerializedHeader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace tarnwick {

namespace {

constexpr std::size_t headerLength = 20;
// No Unity release has written a format version near this; a number beyond it is other data.
constexpr int32_t highestPossibleFormatVersion = 99;
// From this format on the sizes live in a longer header and the first four fields hold zeros.
constexpr int32_t wideHeaderFormatVersion = 22;
// From this format on the version string follows the 20-byte header.
constexpr int32_t versionStringAfterHeader = 9;

// Signatures of the bundle containers, which hold serialized files but are none themselves.
constexpr std::array<std::string_view, 4> bundleSignatures{"UnityFS", "UnityWeb", "UnityRaw",
                                                           "UnityArchive"};

std::string number(long long value) {
    return std::to_string(value);
}

std::string hexByte(uint8_t value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", value);
    return text.data();
}

bool startsWith(std::span<const uint8_t> image, std::string_view signature) {
    return image.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), image.begin(),
                      [](char c, uint8_t byte) { return static_cast<uint8_t>(c) == byte; });
}

// Sizes no serialized file can have, damaged or not. The file size is left out of the comparisons:
// a copy cut short and then rebuilt by an import gets a file size smaller than its metadata size
// or its data offset, and is still a serialized file.
std::string sizesProblem(const AssetsHeader& header) {
    if (header.metadataSize < 0)
        return "its header gives a negative metadata size (" + number(header.metadataSize) + ")";
    if (header.fileSize < 0)
        return "its header gives a negative file size (" + number(header.fileSize) + ")";
    if (header.dataOffset < 0)
        return "its header gives a negative data offset (" + number(header.dataOffset) + ")";
    const bool metadataBeforeData =
        header.formatVersion >= versionStringAfterHeader && header.dataOffset != 0;
    if (metadataBeforeData && int64_t(headerLength) + header.metadataSize > header.dataOffset)
        return "its metadata of " + number(header.metadataSize) +
               " bytes after the header runs past its data offset " + number(header.dataOffset);
    return {};
}

// The version string ("4.6.1f1", "2018.1.6f1") is printable ASCII up to its zero byte.
std::string versionStringProblem(std::span<const uint8_t> image) {
    for (std::size_t position = headerLength; position < image.size(); ++position) {
        const uint8_t byte = image[position];
        if (byte == 0)
            return {};
        if (byte < 0x20 || byte > 0x7E)
            return "it has no version string at position 20 (byte " + hexByte(byte) +
                   " at position " + number(static_cast<long long>(position)) + ")";
    }
    return {};
}

} // namespace

std::string notSerializedReason(std::span<const uint8_t> image, const AssetsHeader& header) {
    if (image.size() < headerLength)
        return "the file is too short for an assets header (" + number(image.size()) +
               " bytes, at least 20 needed)";
    for (std::string_view signature : bundleSignatures)
        if (startsWith(image, signature))
            return "it is a Unity bundle (\"" + std::string(signature) +
                   "\"), a container of serialized files";
    if (header.formatVersion < 1 || header.formatVersion > highestPossibleFormatVersion)
        return "its format version " + number(header.formatVersion) +
               " is not one that Unity writes (1 to " + number(highestPossibleFormatVersion) + ")";
    if (header.formatVersion >= wideHeaderFormatVersion)
        return {};
    if (std::string sizes = sizesProblem(header); !sizes.empty())
        return sizes;
    if (header.formatVersion >= versionStringAfterHeader)
        return versionStringProblem(image);
    return {};
}

std::string truncationProblem(std::size_t imageSize, const AssetsHeader& header) {
    if (header.formatVersion >= wideHeaderFormatVersion || header.fileSize < 0 ||
        static_cast<std::size_t>(header.fileSize) <= imageSize)
        return {};
    return "the header gives a file size of " + number(header.fileSize) +
           " bytes, but the file has " + number(static_cast<long long>(imageSize)) +
           ": it was cut short";
}

} // namespace tarnwick
