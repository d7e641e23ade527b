#include "imaging/PvrImage.h"

#include "assets/ByteReader.h"
#include "assets/textures/TextureConverter.h"
#include "assets/textures/UnityTextureFormats.h"
#include "imaging/AstcDecode.h"
#include "imaging/ImageDecode.h"

#include <optional>

namespace tarnwick {

namespace {

constexpr uint32_t pvrVersion3 = PvrHeader{}.version;

struct PvrFields {
    uint64_t pixelFormat;
    uint32_t channelType;
    uint32_t height, width, depth;
    uint32_t metadataSize;
};

PvrFields readFields(std::span<const uint8_t> file) {
    ByteReader in(file, 8);
    PvrFields f{};
    f.pixelFormat = in.readU32LE();
    f.pixelFormat |= uint64_t(in.readU32LE()) << 32;
    in.readU32LE(); // colour space
    f.channelType = in.readU32LE();
    f.height = in.readU32LE();
    f.width = in.readU32LE();
    f.depth = in.readU32LE();
    in.seek(48);
    f.metadataSize = in.readU32LE();
    return f;
}

std::optional<AstcLayout> astcLayoutOf(const PvrFields& f) {
    struct Footprint {
        uint64_t pixelFormat;
        int side;
    };
    constexpr Footprint footprints[] = {{pvr::astc4x4, 4},    {pvr::astc5x5, 5},
                                        {pvr::astc6x6, 6},    {pvr::astc8x8, 8},
                                        {pvr::astc10x10, 10}, {pvr::astc12x12, 12}};
    for (const Footprint& footprint : footprints)
        if (footprint.pixelFormat == f.pixelFormat)
            return AstcLayout{footprint.side, footprint.side, f.channelType == pvr::signedFloat};
    return std::nullopt;
}

LoadedImage failure(ImageProblem problem) {
    return {ArgbImage(), problem};
}

} // namespace

LoadedImage loadPvrImage(std::span<const uint8_t> file, RowOrder order) {
    if (file.size() < 4 || ByteReader(file).readU32LE() != pvrVersion3)
        return failure(ImageProblem::notDds);
    if (file.size() < pvrHeaderSize)
        return failure(ImageProblem::truncated);
    const PvrFields fields = readFields(file);
    if (fields.width == 0 || fields.height == 0)
        return failure(ImageProblem::emptyImage);
    const auto sideOk = [](uint32_t side) { return side <= uint32_t(maxImageSide); };
    if (!sideOk(fields.width) || !sideOk(fields.height) || fields.depth != 1)
        return failure(ImageProblem::badDimensions);
    if (fields.metadataSize > file.size() - pvrHeaderSize)
        return failure(ImageProblem::truncated);

    const std::span<const uint8_t> data = file.subspan(pvrHeaderSize + fields.metadataSize);
    const int width = int(fields.width), height = int(fields.height);
    if (const ImageLayout* layout = pvrImageLayout(fields.pixelFormat, fields.channelType))
        return decodeImage(data, *layout, width, height, order);
    if (const std::optional<AstcLayout> astc = astcLayoutOf(fields))
        return decodeAstcImage(data, *astc, width, height, order);
    return failure(ImageProblem::pvrFile);
}

LoadedImage loadTextureFile(std::span<const uint8_t> file, RowOrder order) {
    if (file.size() >= 4 && ByteReader(file).readU32LE() == pvrVersion3)
        return loadPvrImage(file, order);
    return loadDdsImage(file, order);
}

} // namespace tarnwick
