#include "imaging/PvrImage.h"

#include "assets/textures/PvrHeader.h"
#include "assets/textures/UnityTextureFormats.h"
#include "imaging/AstcDecode.h"
#include "imaging/ImageDecode.h"

#include <optional>

namespace tarnwick {

namespace {

std::optional<AstcLayout> astcLayoutOf(const PvrHeader& f) {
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
    if (!startsPvrFile(file))
        return failure(ImageProblem::notDds);
    if (file.size() < pvr::headerSize)
        return failure(ImageProblem::truncated);
    const PvrHeader fields = readPvrHeader(file);
    if (fields.width == 0 || fields.height == 0)
        return failure(ImageProblem::emptyImage);
    const auto sideOk = [](uint32_t side) { return side <= uint32_t(maxImageSide); };
    if (!sideOk(fields.width) || !sideOk(fields.height) || fields.depth != 1)
        return failure(ImageProblem::badDimensions);
    if (fields.metadataSize > file.size() - pvr::headerSize)
        return failure(ImageProblem::truncated);

    const std::span<const uint8_t> data = file.subspan(pvr::headerSize + fields.metadataSize);
    const int width = int(fields.width), height = int(fields.height);
    if (const ImageLayout* layout = pvrImageLayout(fields.pixelFormat, fields.channelType))
        return decodeImage(data, *layout, width, height, order);
    if (const std::optional<AstcLayout> astc = astcLayoutOf(fields))
        return decodeAstcImage(data, *astc, width, height, order);
    return failure(ImageProblem::pvrFile);
}

LoadedImage loadTextureFile(std::span<const uint8_t> file, RowOrder order) {
    if (startsPvrFile(file))
        return loadPvrImage(file, order);
    return loadDdsImage(file, order);
}

} // namespace tarnwick
