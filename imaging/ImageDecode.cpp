/*
 * Maps a texture format row to an ImageLayout and decodes a full-size level with it. imageLayoutOf
 * gives each block decoder its byte size and a span adapter, and each uncompressed decoder its
 * channel type and count. decodeImage checks that the data is long enough before allocating the
 * picture, then hands it to decodeBlocks or decodePixels. Both walk the data in stored order
 * through a ByteReader and place each row where placedRow puts it for `order`.
 */
#include "imaging/ImageDecode.h"

#include "assets/ByteReader.h"
#include "imaging/Bc6hDecode.h"
#include "imaging/Bc7Decode.h"
#include "imaging/EtcDecode.h"

#include <algorithm>
#include <optional>

namespace tarnwick {

namespace {

// Adapts a decoder of exactly N bytes to the signature ImageLayout stores; first<N> needs N bytes,
// and each layout below pairs N with blockBytes N.
template <std::size_t N, ArgbBlock (*decode)(std::span<const uint8_t, N>)>
ArgbBlock blockOf(std::span<const uint8_t> block) {
    return decode(block.first<N>());
}

// Binds the signedness at compile time, so each EAC variant gets its own function pointer.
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

using enum ChannelType;

// The uncompressed layout of `type` whose pixels have `pixelBytes` bytes.
ImageLayout channelsOf(ChannelType type, int pixelBytes) {
    // rgb9e5 packs three channels into one shared-exponent word, so its count is fixed; other
    // types divide the pixel size by the size of one channel.
    const int channels = type == rgb9e5 ? 3 : pixelBytes / bytesPerPixel({type, 1});
    return pixels(type, channels);
}

// Rounds up: side 5 needs 2 blocks, side 1 needs 1.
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
            // With width 6, the second block column has x0 = 4 and copies only w = 2 pixels per
            // row.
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

std::optional<ImageLayout> imageLayoutOf(const TextureFormat& format) {
    // Read from the row's block byte count; only the uncompressed cases use it.
    const int pixelBytes = format.blocks.bytes;
    switch (format.preview) {
    case PreviewDecoder::dxt1:
        return blocks(8, blockOf<8, decodeDxt1Block>);
    case PreviewDecoder::dxt3:
        return blocks(16, blockOf<16, decodeDxt3Block>);
    case PreviewDecoder::dxt5:
        return blocks(16, blockOf<16, decodeDxt5Block>);
    case PreviewDecoder::bc4:
        return blocks(8, blockOf<8, decodeBc4Block>);
    case PreviewDecoder::bc5:
        return blocks(16, blockOf<16, decodeBc5Block>);
    case PreviewDecoder::bc6h:
        return blocks(16, blockOf<16, decodeBc6hBlock>);
    case PreviewDecoder::bc7:
        return blocks(16, blockOf<16, decodeBc7Block>);
    case PreviewDecoder::etc1:
        return blocks(8, blockOf<8, decodeEtc1Block>);
    case PreviewDecoder::etc2Rgb:
        return blocks(8, blockOf<8, decodeEtc2RgbBlock>);
    case PreviewDecoder::etc2Rgba:
        return blocks(16, blockOf<16, decodeEtc2RgbaBlock>);
    case PreviewDecoder::etc2RgbA1:
        return blocks(8, blockOf<8, decodeEtc2RgbA1Block>);
    case PreviewDecoder::eacR11:
        return blocks(8, signedBlockOf<8, decodeEacR11Block, false>);
    case PreviewDecoder::eacR11Signed:
        return blocks(8, signedBlockOf<8, decodeEacR11Block, true>);
    case PreviewDecoder::eacRg11:
        return blocks(16, signedBlockOf<16, decodeEacRg11Block, false>);
    case PreviewDecoder::eacRg11Signed:
        return blocks(16, signedBlockOf<16, decodeEacRg11Block, true>);
    case PreviewDecoder::unorm8:
        return channelsOf(unorm8, pixelBytes);
    case PreviewDecoder::snorm8:
        return channelsOf(snorm8, pixelBytes);
    case PreviewDecoder::unorm16:
        return channelsOf(unorm16, pixelBytes);
    case PreviewDecoder::snorm16:
        return channelsOf(snorm16, pixelBytes);
    case PreviewDecoder::half:
        return channelsOf(half, pixelBytes);
    case PreviewDecoder::float32:
        return channelsOf(float32, pixelBytes);
    case PreviewDecoder::rgb9e5:
        return channelsOf(rgb9e5, pixelBytes);
    // Listing these keeps every enumerator covered.
    case PreviewDecoder::none:
    case PreviewDecoder::maskedPixels:
    case PreviewDecoder::yuy2:
    case PreviewDecoder::astc:
    case PreviewDecoder::astcHdr:
        break;
    }
    return std::nullopt;
}

LoadedImage decodeImage(std::span<const uint8_t> data, const ImageLayout& layout, int width,
                        int height, RowOrder order) {
    // Sides are at most maxImageSide, so the products cannot overflow.
    const std::size_t needed =
        layout.decodeBlock
            ? blocksAcross(width) * blocksAcross(height) * std::size_t(layout.blockBytes)
            : std::size_t(width) * std::size_t(height) * std::size_t(bytesPerPixel(layout.pixels));
    // A 6 x 5 BC1 level needs 2 * 2 * 8 = 32 bytes; shorter data fails before any picture is
    // allocated.
    if (data.size() < needed)
        return {ArgbImage(), ImageProblem::truncated};
    LoadedImage loaded{ArgbImage(width, height), ImageProblem::none};
    // A non-null decodeBlock marks a block layout, matching how `needed` was computed.
    if (layout.decodeBlock)
        decodeBlocks(data, layout, order, loaded.image);
    else
        decodePixels(data, layout.pixels, order, loaded.image);
    return loaded;
}

} // namespace tarnwick
