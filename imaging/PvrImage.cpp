/*
 * Loads the top level of a PVR version 3 image. The header is checked step by step and the pixel
 * data after the header and metadata is located. The format found from the pixel format and
 * channel type then picks either the ASTC decoder or the shared uncompressed and block decoder.
 */
#include "imaging/PvrImage.h"

#include "assets/textures/PvrHeader.h"
#include "assets/textures/TextureFormats.h"
#include "imaging/AstcDecode.h"
#include "imaging/ImageDecode.h"

#include <optional>

namespace tarnwick {

namespace {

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
    // The subtraction cannot wrap, because the file was already found to hold the whole header.
    if (fields.metadataSize > file.size() - pvr::headerSize)
        return failure(ImageProblem::truncated);

    const std::span<const uint8_t> data = file.subspan(pvr::headerSize + fields.metadataSize);
    const int width = int(fields.width), height = int(fields.height);
    const TextureFormat* format = findPvrFormat(fields.pixelFormat, fields.channelType);
    if (!format)
        return failure(ImageProblem::pvrFile);
    if (format->preview == PreviewDecoder::astc || format->preview == PreviewDecoder::astcHdr)
        return decodeAstcImage(data,
                               {format->blocks.width, format->blocks.height,
                                format->preview == PreviewDecoder::astcHdr},
                               width, height, order);
    // Any other format with a known layout goes to the shared decoder; a format without one ends
    // as pvrFile.
    if (const std::optional<ImageLayout> layout = imageLayoutOf(*format))
        return decodeImage(data, *layout, width, height, order);
    return failure(ImageProblem::pvrFile);
}

LoadedImage loadTextureFile(std::span<const uint8_t> file, RowOrder order) {
    // The first bytes decide: anything that does not start as PVR, unrecognised data included,
    // goes to the DDS loader.
    if (startsPvrFile(file))
        return loadPvrImage(file, order);
    return loadDdsImage(file, order);
}

} // namespace tarnwick
