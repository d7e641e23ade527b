#include "imaging/ImageDecode.h"

#include "assets/ByteReader.h"
#include "assets/textures/UnityTextureFormats.h"
#include "imaging/Bc6hDecode.h"
#include "imaging/Bc7Decode.h"
#include "imaging/EtcDecode.h"

#include <algorithm>

namespace tarnwick {

namespace {

template <std::size_t N, ArgbBlock (*decode)(std::span<const uint8_t, N>)>
ArgbBlock blockOf(std::span<const uint8_t> block) {
    return decode(block.first<N>());
}

template <std::size_t N, ArgbBlock (*decode)(std::span<const uint8_t, N>, bool), bool isSigned>
ArgbBlock signedBlockOf(std::span<const uint8_t> block) {
    return decode(block.first<N>(), isSigned);
}

constexpr ImageLayout blocks(int bytes, ArgbBlock (*decode)(std::span<const uint8_t>)) {
    return {bytes, decode, {ChannelType::unorm8, 0}};
}

constexpr ImageLayout pixels(ChannelType type, int channels) {
    return {0, nullptr, {type, channels}};
}

struct DxgiLayout {
    uint32_t dxgiFormat;
    ImageLayout layout;
};

using enum ChannelType;

const DxgiLayout dxgiLayouts[] = {
    {dxgi::r32g32b32a32Float, pixels(float32, 4)},
    {dxgi::r16g16b16a16Float, pixels(half, 4)},
    {dxgi::r16g16b16a16Unorm, pixels(unorm16, 4)},
    {dxgi::r16g16b16a16Snorm, pixels(snorm16, 4)},
    {dxgi::r32g32Float, pixels(float32, 2)},
    {28 /* R8G8B8A8_UNORM */, pixels(unorm8, 4)},
    {dxgi::r8g8b8a8Snorm, pixels(snorm8, 4)},
    {dxgi::r16g16Float, pixels(half, 2)},
    {dxgi::r16g16Unorm, pixels(unorm16, 2)},
    {dxgi::r16g16Snorm, pixels(snorm16, 2)},
    {dxgi::r32Float, pixels(float32, 1)},
    {dxgi::r8g8Unorm, pixels(unorm8, 2)},
    {dxgi::r8g8Snorm, pixels(snorm8, 2)},
    {dxgi::r16Float, pixels(half, 1)},
    {dxgi::r16Unorm, pixels(unorm16, 1)},
    {dxgi::r16Snorm, pixels(snorm16, 1)},
    {dxgi::r8Unorm, pixels(unorm8, 1)},
    {dxgi::r8Snorm, pixels(snorm8, 1)},
    {dxgi::r9g9b9e5SharedExp, pixels(rgb9e5, 3)},
    {71 /* BC1_UNORM */, blocks(8, blockOf<8, decodeDxt1Block>)},
    {74 /* BC2_UNORM */, blocks(16, blockOf<16, decodeDxt3Block>)},
    {77 /* BC3_UNORM */, blocks(16, blockOf<16, decodeDxt5Block>)},
    {dxgi::bc4Unorm, blocks(8, blockOf<8, decodeBc4Block>)},
    {dxgi::bc5Unorm, blocks(16, blockOf<16, decodeBc5Block>)},
    {dxgi::bc6hUf16, blocks(16, blockOf<16, decodeBc6hBlock>)},
    {dxgi::bc7Unorm, blocks(16, blockOf<16, decodeBc7Block>)},
    {99 /* BC7_UNORM_SRGB */, blocks(16, blockOf<16, decodeBc7Block>)},
};

struct PvrLayout {
    uint64_t pixelFormat;
    uint32_t channelType;
    ImageLayout layout;
};

const PvrLayout pvrLayouts[] = {
    {pvr::etc1, pvr::unsignedByteNorm, blocks(8, blockOf<8, decodeEtc1Block>)},
    {pvr::etc2Rgb, pvr::unsignedByteNorm, blocks(8, blockOf<8, decodeEtc2RgbBlock>)},
    {pvr::etc2Rgba, pvr::unsignedByteNorm, blocks(16, blockOf<16, decodeEtc2RgbaBlock>)},
    {pvr::etc2RgbA1, pvr::unsignedByteNorm, blocks(8, blockOf<8, decodeEtc2RgbA1Block>)},
    {pvr::eacR11, pvr::unsignedByteNorm, blocks(8, signedBlockOf<8, decodeEacR11Block, false>)},
    {pvr::eacR11, pvr::signedByteNorm, blocks(8, signedBlockOf<8, decodeEacR11Block, true>)},
    {pvr::eacRg11, pvr::unsignedByteNorm, blocks(16, signedBlockOf<16, decodeEacRg11Block, false>)},
    {pvr::eacRg11, pvr::signedByteNorm, blocks(16, signedBlockOf<16, decodeEacRg11Block, true>)},
    {pvr::rgb(16), pvr::unsignedShortNorm, pixels(unorm16, 3)},
    {pvr::rgb(16), pvr::signedShortNorm, pixels(snorm16, 3)},
    {pvr::rgb(8), pvr::signedByteNorm, pixels(snorm8, 3)},
};

std::size_t blocksAcross(int side) {
    return static_cast<std::size_t>(side + 3) / 4;
}

void decodeBlocks(std::span<const uint8_t> data, const ImageLayout& layout, RowOrder order,
                  ArgbImage& out) {
    ByteReader in(data);
    const std::size_t across = blocksAcross(out.width), down = blocksAcross(out.height);
    for (std::size_t by = 0; by < down; ++by) {
        for (std::size_t bx = 0; bx < across; ++bx) {
            const ArgbBlock block =
                layout.decodeBlock(in.readBytes(std::size_t(layout.blockBytes)));
            // Blocks at the right and bottom edges may stick out of a picture not a multiple of 4.
            const int x0 = int(bx * 4), y0 = int(by * 4);
            const int w = std::min(4, out.width - x0), h = std::min(4, out.height - y0);
            for (int y = 0; y < h; ++y)
                std::copy_n(block.begin() + 4 * y, w,
                            &out.at(x0, placedRow(y0 + y, out.height, order)));
        }
    }
}

void decodePixels(std::span<const uint8_t> data, const PixelLayout& layout, RowOrder order,
                  ArgbImage& out) {
    const std::size_t size = std::size_t(bytesPerPixel(layout));
    ByteReader in(data);
    for (int y = 0; y < out.height; ++y) {
        uint32_t* row = &out.at(0, placedRow(y, out.height, order));
        for (int x = 0; x < out.width; ++x)
            row[x] = decodePixel(in.readBytes(size), layout);
    }
}

} // namespace

const ImageLayout* dxgiImageLayout(uint32_t dxgiFormat) {
    for (const DxgiLayout& entry : dxgiLayouts)
        if (entry.dxgiFormat == dxgiFormat)
            return &entry.layout;
    return nullptr;
}

const ImageLayout* pvrImageLayout(uint64_t pixelFormat, uint32_t channelType) {
    for (const PvrLayout& entry : pvrLayouts)
        if (entry.pixelFormat == pixelFormat && entry.channelType == channelType)
            return &entry.layout;
    return nullptr;
}

LoadedImage decodeImage(std::span<const uint8_t> data, const ImageLayout& layout, int width,
                        int height, RowOrder order) {
    // Sides are at most maxImageSide, so the products cannot overflow.
    const std::size_t needed =
        layout.decodeBlock
            ? blocksAcross(width) * blocksAcross(height) * std::size_t(layout.blockBytes)
            : std::size_t(width) * std::size_t(height) * std::size_t(bytesPerPixel(layout.pixels));
    if (data.size() < needed)
        return {ArgbImage(), ImageProblem::truncated};
    LoadedImage loaded{ArgbImage(width, height), ImageProblem::none};
    if (layout.decodeBlock)
        decodeBlocks(data, layout, order, loaded.image);
    else
        decodePixels(data, layout.pixels, order, loaded.image);
    return loaded;
}

} // namespace tarnwick
