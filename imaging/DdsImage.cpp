#include "imaging/DdsImage.h"

#include "assets/ByteReader.h"
#include "imaging/ImageDecode.h"
#include "imaging/MaskedDecode.h"
#include "imaging/Yuy2Decode.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr uint32_t fourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

constexpr uint32_t ddsMagic = fourCC("DDS ");
constexpr uint32_t pvrMagic = 0x03525650;
constexpr std::size_t ddsHeaderEnd = 128;  // magic + 124-byte header
constexpr std::size_t dx10HeaderEnd = 148; // and the 20-byte DX10 header
constexpr uint32_t flagsHeightWidth = 0x6;
constexpr uint32_t pixelFormatFourCC = 0x4;

// The pixel-format part of the header, as far as decoding needs it.
struct HeaderFields {
    uint32_t headerSize, flags, height, width;
    uint32_t pixelFormatSize, pixelFormatFlags, fourCC;
    PixelMasks masks;
};

HeaderFields readHeader(std::span<const uint8_t> file) {
    ByteReader in(file, 4);
    HeaderFields h{};
    h.headerSize = in.readU32LE();
    h.flags = in.readU32LE();
    h.height = in.readU32LE();
    h.width = in.readU32LE();
    in.seek(76);
    h.pixelFormatSize = in.readU32LE();
    h.pixelFormatFlags = in.readU32LE();
    h.fourCC = in.readU32LE();
    h.masks.bitCount = in.readU32LE();
    h.masks.red = in.readU32LE();
    h.masks.green = in.readU32LE();
    h.masks.blue = in.readU32LE();
    h.masks.alpha = in.readU32LE();
    return h;
}

// Uncompressed layouts as the texture converter writes them; RGBA4444 arrives rotated into the
// ARGB4444 layout, RGBA32 and ARGB32 both as B, G, R, A. ARGB4444 of files built for iOS keeps
// red in the high nibble and alpha in the low one.
struct MaskedFormat {
    uint32_t pixelFormatFlags;
    PixelMasks masks;
};
constexpr MaskedFormat maskedFormats[] = {
    {0x2, {8, 0, 0, 0, 0xFF}},                              // Alpha8
    {0x41, {16, 0x0F00, 0x00F0, 0x000F, 0xF000}},           // ARGB4444
    {0x41, {16, 0xF000, 0x0F00, 0x00F0, 0x000F}},           // ARGB4444 stored R, G, B, A
    {0x40, {24, 0xFF0000, 0x00FF00, 0x0000FF, 0}},          // RGB24
    {0x41, {32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}}, // RGBA32, ARGB32
    {0x40, {16, 0xF800, 0x07E0, 0x001F, 0}},                // RGB565
};
static_assert(std::ranges::all_of(maskedFormats,
                                  [](const MaskedFormat& f) { return masksDecodable(f.masks); }));

// The block formats named by a FourCC, and the DXGI formats (BC1, BC2, BC3) that decode them.
struct BlockFormat {
    uint32_t fourCC;
    uint32_t dxgiFormat;
};
constexpr BlockFormat blockFormats[] = {
    {fourCC("DXT1"), 71},
    {fourCC("DXT3"), 74},
    {fourCC("DXT5"), 77},
};

bool sameMasks(const PixelMasks& a, const PixelMasks& b) {
    return a.bitCount == b.bitCount && a.red == b.red && a.green == b.green && a.blue == b.blue &&
           a.alpha == b.alpha;
}

const MaskedFormat* findMasked(const HeaderFields& h) {
    for (const MaskedFormat& f : maskedFormats)
        if (f.pixelFormatFlags == h.pixelFormatFlags && sameMasks(f.masks, h.masks))
            return &f;
    return nullptr;
}

const ImageLayout* findBlock(const HeaderFields& h) {
    if ((h.pixelFormatFlags & pixelFormatFourCC) == 0)
        return nullptr;
    for (const BlockFormat& f : blockFormats)
        if (f.fourCC == h.fourCC)
            return dxgiImageLayout(f.dxgiFormat);
    return nullptr;
}

LoadedImage failure(ImageProblem problem) {
    return {ArgbImage(), problem};
}

// A DDS whose pixel format is told by the DXGI format of the DX10 header after the 128 bytes.
LoadedImage loadDx10(std::span<const uint8_t> file, int width, int height, RowOrder order) {
    if (file.size() < dx10HeaderEnd)
        return failure(ImageProblem::truncated);
    const uint32_t dxgiFormat = ByteReader(file, ddsHeaderEnd).readU32LE();
    const ImageLayout* layout = dxgiImageLayout(dxgiFormat);
    if (layout == nullptr)
        return failure(ImageProblem::unknownFormat);
    return decodeImage(file.subspan(dx10HeaderEnd), *layout, width, height, order);
}

ImageProblem checkHeader(const HeaderFields& h) {
    if (h.headerSize != 124 || h.pixelFormatSize != 32 ||
        (h.flags & flagsHeightWidth) != flagsHeightWidth)
        return ImageProblem::badHeader;
    const auto sideOk = [](uint32_t side) { return side >= 1 && side <= uint32_t(maxImageSide); };
    if (!sideOk(h.width) || !sideOk(h.height))
        return ImageProblem::badDimensions;
    return ImageProblem::none;
}

} // namespace

LoadedImage loadDdsImage(std::span<const uint8_t> file, RowOrder order) {
    const uint32_t magic = file.size() >= 4 ? ByteReader(file).readU32LE() : 0;
    if (magic == pvrMagic)
        return failure(ImageProblem::pvrFile);
    if (magic != ddsMagic)
        return failure(ImageProblem::notDds);
    if (file.size() < ddsHeaderEnd)
        return failure(ImageProblem::truncated);

    const HeaderFields header = readHeader(file);
    if (const ImageProblem problem = checkHeader(header); problem != ImageProblem::none)
        return failure(problem);

    const int width = int(header.width), height = int(header.height);
    const std::span<const uint8_t> data = file.subspan(ddsHeaderEnd);
    if ((header.pixelFormatFlags & pixelFormatFourCC) != 0 && header.fourCC == fourCC("DX10"))
        return loadDx10(file, width, height, order);
    if ((header.pixelFormatFlags & pixelFormatFourCC) != 0 && header.fourCC == fourCC("YUY2"))
        return decodeYuy2Image(data, width, height, order);
    if (const ImageLayout* layout = findBlock(header))
        return decodeImage(data, *layout, width, height, order);
    if (const MaskedFormat* format = findMasked(header)) {
        // Sides are at most maxImageSide, so the products cannot overflow.
        const std::size_t pixelBytes = format->masks.bitCount / 8;
        if (data.size() < std::size_t(width) * std::size_t(height) * pixelBytes)
            return failure(ImageProblem::truncated);
        LoadedImage loaded{ArgbImage(width, height), ImageProblem::none};
        decodeMaskedPixels(data, format->masks, order, loaded.image);
        return loaded;
    }
    return failure(ImageProblem::unknownFormat);
}

} // namespace tarnwick
