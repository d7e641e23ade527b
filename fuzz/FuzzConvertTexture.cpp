// Any byte string as Texture2D data: the current converter in each version layout, the legacy
// converter, and the preview's DDS loader on what they write.
#include "FuzzInput.h"

#include "assets/AssetsErrors.h"
#include "assets/textures/TextureConverter.h"
#include "export/LegacyTextureConverter.h"
#include "imaging/DdsImage.h"

#include <optional>

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

// Bits 0 to 5 of the mode's low three bits pick a fixed entry of textureVersions; 6 and 7 read the
// digits from the data itself, and data too damaged for that yields no digits, so only the legacy
// converter runs on it.
std::optional<VersionDigits> versionFor(uint8_t mode, std::span<const uint8_t> texture) {
    const std::size_t choice = mode & convertVersionBits;
    if (choice < textureVersions.size())
        return textureVersions[choice];
    try {
        return textureVersionDigits("Version: ", texture);
    } catch (const DamagedFileError&) {
        return std::nullopt;
    }
}

// Bytes the preview needs for the full-size level of a format it decodes; 0 for the others.
std::size_t decodableLevelSize(const TextureHeader& header) {
    const auto width = static_cast<std::size_t>(header.width);
    const auto height = static_cast<std::size_t>(header.height);
    // Counts 4×4 blocks, rounding each side up: a 5×3 texture has 2 × 1 = 2 blocks, so 16 bytes
    // for format 10 and 32 for format 12.
    const std::size_t blocks = (width + 3) / 4 * ((height + 3) / 4);
    switch (header.format) {
    case 1:
        return width * height;
    case 2:
    case 7:
    case 13:
        return width * height * 2;
    case 3:
        return width * height * 3;
    case 4:
    case 5:
        return width * height * 4;
    case 10:
        return blocks * 8;
    case 12:
        return blocks * 16;
    default:
        return 0;
    }
}

// The preview decodes a converted texture of a format it knows whenever all its pixels are there.
void checkPreview(const ConvertedTexture& converted, const TextureHeader& header, RowOrder order) {
    const LoadedImage loaded = loadDdsImage(converted.bytes, order);
    if (converted.extension == ".pvr") {
        require(loaded.problem == ImageProblem::pvrFile, "a converted PVR file is seen as PVR");
        return;
    }
    // Sides outside 1 to maxImageSide demand no decode; this also keeps a negative side from
    // reaching decodableLevelSize, where its cast to size_t would give a huge size.
    const bool sidesAccepted = header.width >= 1 && header.width <= maxImageSide &&
                               header.height >= 1 && header.height <= maxImageSide;
    const std::size_t needed = sidesAccepted ? decodableLevelSize(header) : 0;
    // A decode is demanded only when the declared pixel bytes cover the whole full-size level; the
    // positive test comes first so a negative size is never cast.
    if (needed > 0 && header.pixelDataSize > 0 &&
        static_cast<std::size_t>(header.pixelDataSize) >= needed)
        require(loaded.decoded(), "a complete converted texture of a known format is decoded");
    // Whether demanded or not, any picture that is decoded must have the texture's sides.
    if (loaded.decoded())
        require(loaded.image.width == header.width && loaded.image.height == header.height &&
                    loaded.image.pixels.size() ==
                        static_cast<std::size_t>(header.width) * std::size_t(header.height),
                "the decoded picture has the texture's sides");
}

void checkCurrentConverter(std::span<const uint8_t> texture, VersionDigits digits, RowOrder order) {
    ConvertedTexture converted;
    try {
        converted = convertTexture(texture, digits);
    } catch (const DamagedFileError&) {
        return;
    } catch (const UnsupportedFormatError&) {
        return;
    }
    const TextureHeader header = readTextureHeader(texture, digits);
    const bool asPvr = converted.extension == ".pvr";
    require(asPvr || converted.extension == ".dds", "the extension is .dds or .pvr");
    // A negative declared size counts as no pixel bytes, so the file is then the header alone.
    const std::size_t pixels = header.pixelDataSize > 0 ? std::size_t(header.pixelDataSize) : 0;
    require(converted.bytes.size() == (asPvr ? pvr::headerSize : dds::headerSize) + pixels,
            "every declared pixel byte is written after the header");

    // A kept buffer that held another file converts to exactly the same bytes.
    ConvertedTexture kept{std::vector<uint8_t>(texture.rbegin(), texture.rend()), ".old"};
    // The kept buffer starts as the reversed texture plus 300 bytes of 0xCD, so both its contents
    // and its length differ from the result; equality shows the conversion replaces the old bytes
    // and extension instead of keeping a stale tail.
    kept.bytes.resize(kept.bytes.size() + 300, 0xCD);
    // Outside the try, since the same data and digits already converted once.
    convertTexture(texture, digits, kept);
    require(kept.bytes == converted.bytes && kept.extension == converted.extension,
            "converting into a kept buffer gives the same file");
    checkPreview(converted, header, order);
}

void checkLegacyConverter(std::span<const uint8_t> texture, RowOrder order) {
    std::vector<uint8_t> dds;
    try {
        dds = TEXtoDDS(texture);
    } catch (const DamagedFileError&) {
        // Any DamagedFileError from the legacy converter must come from data under 17 bytes.
        require(texture.size() < 17, "the legacy converter refuses only data shorter than 17");
        return;
    }
    // Everything from byte 56 on follows the header: 100 bytes of data give 44 pixel bytes, and 17
    // to 56 bytes give the header alone.
    const std::size_t pixels = texture.size() > 56 ? texture.size() - 56 : 0;
    require(dds.size() == dds::headerSize + pixels,
            "the legacy converter keeps every byte from 56");
    const LoadedImage loaded = loadDdsImage(dds, order);
    require(loaded.decoded() == !loaded.image.empty(), "only a decoded file has a picture");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    InputReader input({data, size});
    // An empty input reads as mode 0 with empty texture data: the first of textureVersions and
    // rows as stored.
    const uint8_t mode = input.u8();
    const std::span<const uint8_t> texture = input.rest();
    const RowOrder order = mode & convertFlipBit ? RowOrder::upsideDown : RowOrder::asStored;
    if (const std::optional<VersionDigits> digits = versionFor(mode, texture))
        checkCurrentConverter(texture, *digits, order);
    // The legacy converter runs on every input, whether or not digits were found.
    checkLegacyConverter(texture, order);
    return 0;
}
