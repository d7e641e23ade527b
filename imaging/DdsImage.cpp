#include "imaging/DdsImage.h"

#include "assets/textures/DdsHeader.h"
#include "assets/textures/PvrHeader.h"
#include "assets/textures/TextureFormats.h"
#include "imaging/ImageDecode.h"
#include "imaging/MaskedDecode.h"
#include "imaging/Yuy2Decode.h"

#include <optional>

namespace tarnwick {

namespace {

constexpr uint32_t flagsHeightWidth = dds::flagHeight | dds::flagWidth;

// The pixel-format part of the header, as far as decoding needs it.
struct HeaderFields {
    uint32_t headerSize, flags, height, width;
    uint32_t pixelFormatSize, pixelFormatFlags, fourCC;
    PixelMasks masks;
};

HeaderFields readHeader(std::span<const uint8_t> file) {
    const DdsFileHeader read = readDdsHeader(file);
    const DdsHeader& h = read.fields;
    return {read.headerFieldsSize,
            h.flags,
            h.height,
            h.width,
            read.pixelFormatSize,
            h.pixelFormatFlags,
            h.fourCC,
            {h.rgbBitCount, h.redMask, h.greenMask, h.blueMask, h.alphaMask}};
}

bool sameMasks(const PixelMasks& a, const PixelMasks& b) {
    return a.bitCount == b.bitCount && a.red == b.red && a.green == b.green && a.blue == b.blue &&
           a.alpha == b.alpha;
}

// Uncompressed layouts as the texture converter writes them: the rows of its table told by their
// channel masks. RGBA4444 arrives rotated into the ARGB4444 layout, RGBA32 and ARGB32 both as B, G,
// R, A; ARGB4444 of files built for iOS keeps red in the high nibble and alpha in the low one.
std::optional<PixelMasks> convertedMasks(const HeaderFields& h) {
    for (const TextureFormat& f : textureFormatRows()) {
        const PixelMasks masks{f.rgbBitCount, f.redMask, f.greenMask, f.blueMask, f.alphaMask};
        if (f.preview == PreviewDecoder::maskedPixels && f.pixelFormatFlags == h.pixelFormatFlags &&
            sameMasks(masks, h.masks) && masksDecodable(masks))
            return masks;
    }
    return std::nullopt;
}

LoadedImage failure(ImageProblem problem) {
    return {ArgbImage(), problem};
}

// A DDS whose pixel format is told by the DXGI format of the DX10 header after the DDS header.
LoadedImage loadDx10(std::span<const uint8_t> file, int width, int height, RowOrder order) {
    const std::optional<uint32_t> dxgiFormat = readDxgiFormat(file);
    if (!dxgiFormat)
        return failure(ImageProblem::truncated);
    const TextureFormat* format = findDx10Format(*dxgiFormat);
    const std::optional<ImageLayout> layout = format ? imageLayoutOf(*format) : std::nullopt;
    if (!layout)
        return failure(ImageProblem::unknownFormat);
    return decodeImage(file.subspan(dds::dx10HeaderSize), *layout, width, height, order);
}

// A DDS of the older layout whose pixel format is named by a FourCC: blocks or YUY2.
LoadedImage loadFourCC(std::span<const uint8_t> data, uint32_t fourCC, int width, int height,
                       RowOrder order) {
    const TextureFormat* format = findFourCCFormat(fourCC);
    if (format && format->preview == PreviewDecoder::yuy2)
        return decodeYuy2Image(data, width, height, order);
    const std::optional<ImageLayout> layout = format ? imageLayoutOf(*format) : std::nullopt;
    if (!layout)
        return failure(ImageProblem::unknownFormat);
    return decodeImage(data, *layout, width, height, order);
}

ImageProblem checkHeader(const HeaderFields& h) {
    if (h.headerSize != dds::headerFieldsSize || h.pixelFormatSize != dds::pixelFormatSize ||
        (h.flags & flagsHeightWidth) != flagsHeightWidth)
        return ImageProblem::badHeader;
    if (h.width == 0 || h.height == 0)
        return ImageProblem::emptyImage;
    const auto sideOk = [](uint32_t side) { return side <= uint32_t(maxImageSide); };
    if (!sideOk(h.width) || !sideOk(h.height))
        return ImageProblem::badDimensions;
    return ImageProblem::none;
}

} // namespace

LoadedImage loadDdsImage(std::span<const uint8_t> file, RowOrder order) {
    if (startsPvrFile(file))
        return failure(ImageProblem::pvrFile);
    if (!startsDdsFile(file))
        return failure(ImageProblem::notDds);
    if (file.size() < dds::headerSize)
        return failure(ImageProblem::truncated);

    const HeaderFields header = readHeader(file);
    if (const ImageProblem problem = checkHeader(header); problem != ImageProblem::none)
        return failure(problem);

    const int width = int(header.width), height = int(header.height);
    const std::span<const uint8_t> data = file.subspan(dds::headerSize);
    if ((header.pixelFormatFlags & dds::pixelsFourCC) != 0)
        return header.fourCC == dds::dx10FourCC
                   ? loadDx10(file, width, height, order)
                   : loadFourCC(data, header.fourCC, width, height, order);
    if (const std::optional<PixelMasks> masks = convertedMasks(header)) {
        // Sides are at most maxImageSide, so the products cannot overflow.
        const std::size_t pixelBytes = masks->bitCount / 8;
        if (data.size() < std::size_t(width) * std::size_t(height) * pixelBytes)
            return failure(ImageProblem::truncated);
        LoadedImage loaded{ArgbImage(width, height), ImageProblem::none};
        decodeMaskedPixels(data, *masks, order, loaded.image);
        return loaded;
    }
    return failure(ImageProblem::unknownFormat);
}

} // namespace tarnwick
