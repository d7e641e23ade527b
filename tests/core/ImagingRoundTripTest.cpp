// Every format the typed converter writes, read back by the preview's loader: the file's header
// leads to the decoder of the format, and the pixels come out as the format means them.
#include "assets/textures/TextureConverter.h"
#include "imaging/Bc6hDecode.h"
#include "imaging/Bc7Decode.h"
#include "imaging/EtcDecode.h"
#include "imaging/PvrImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

using namespace tarnwick;

namespace {

// Packs four 8-bit channels into one 0xAARRGGBB word, the form the loaded image's pixels are
// compared in. Each argument must be below 256 or it spills into the next channel; for example,
// argb(255, 128, 0, 0) is 0xFF800000.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Writes each value low byte first, so le16({0x8000}) gives {0x00, 0x80}. The 16-bit and
// half-float cases build their pixel bytes with it.
std::vector<uint8_t> le16(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> out;
    for (uint16_t v : values)
        out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
    return out;
}

// The same as le16 but with four bytes per value: le32({0x01020304}) gives {4, 3, 2, 1}.
std::vector<uint8_t> le32(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    return out;
}

std::vector<uint8_t> floats(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float v : values) {
        // bit_cast keeps the float's IEEE bit pattern unchanged, and le32 then lays it out low
        // byte first.
        const std::vector<uint8_t> bytes = le32({std::bit_cast<uint32_t>(v)});
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// One uncompressed format code, the bytes of a single pixel, and the ARGB word the loader must
// produce for that pixel.
struct PixelCase {
    int32_t code;
    std::vector<uint8_t> pixel; // one pixel, repeated over a 3 x 2 picture
    uint32_t expected;
};

// gtest uses this overload to name a parameter in its failure messages, so a failing case shows
// its format code rather than a dump of its bytes.
void PrintTo(const PixelCase& c, std::ostream* out) {
    *out << "format " << c.code;
}

class UncompressedRoundTrip : public ::testing::TestWithParam<PixelCase> {};

// The same pixel fills all six places of a 3 x 2 picture, so every decoded pixel must equal the
// one expected value whatever order the loader walks the rows in.
TEST_P(UncompressedRoundTrip, DecodesThePixelAsItsFormatMeansIt) {
    const PixelCase& c = GetParam();
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 6; ++i)
        pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
    const ConvertedTexture file =
        convertTextureImage({.width = 3, .height = 2, .format = c.code, .pixels = pixels});
    const LoadedImage loaded = loadTextureFile(file.bytes);
    ASSERT_TRUE(loaded.decoded()) << int(loaded.problem);
    ASSERT_EQ(loaded.image.width, 3);
    ASSERT_EQ(loaded.image.height, 2);
    for (uint32_t pixel : loaded.image.pixels)
        EXPECT_EQ(pixel, c.expected) << std::hex << pixel;
    // With one byte fewer than six pixels need (for example 11 bytes for a 2-byte R16 pixel), the
    // file still declares 3 x 2, and the loader must report truncated rather than read past the
    // data.
    pixels.pop_back();
    EXPECT_EQ(loadTextureFile(
                  convertTextureImage({.width = 3, .height = 2, .format = c.code, .pixels = pixels})
                      .bytes)
                  .problem,
              ImageProblem::truncated);
}

// The expected values scale each channel to 0–255 and round. R16 0x8000 becomes 128, half 0x3800
// (0.5) becomes 128, and float 2.0 and -1.0 clamp to 255 and 0. A channel the format lacks comes
// out as 0, and a missing alpha comes out as 255.
INSTANTIATE_TEST_SUITE_P(
    Formats, UncompressedRoundTrip,
    ::testing::Values(
        PixelCase{9, le16({0x8000}), argb(255, 128, 0, 0)},           // R16
        PixelCase{14, {1, 2, 3, 4}, argb(4, 3, 2, 1)},                // BGRA32
        PixelCase{15, le16({0x3800}), argb(255, 128, 0, 0)},          // RHalf 0.5
        PixelCase{16, le16({0x3C00, 0x3400}), argb(255, 255, 64, 0)}, // RGHalf
        PixelCase{17, le16({0x3C00, 0x0000, 0x3800, 0x3400}), argb(64, 255, 0, 128)},
        PixelCase{18, floats({0.25f}), argb(255, 64, 0, 0)},                       // RFloat
        PixelCase{19, floats({2.0f, -1.0f}), argb(255, 255, 0, 0)},                // RGFloat
        PixelCase{20, floats({0.5f, 0.25f, 1.0f, 1.0f}), argb(255, 128, 64, 255)}, // RGBAFloat
        // RGB9e5: mantissas 256 and 511, exponent 15: 0.5 and 0.998.
        PixelCase{22, le32({256u | 511u << 9 | 15u << 27}), argb(255, 128, 255, 0)},
        PixelCase{62, {200, 100}, argb(255, 200, 100, 0)},                        // RG16
        PixelCase{63, {77}, argb(255, 77, 0, 0)},                                 // R8
        PixelCase{72, le16({0xFFFF, 0}), argb(255, 255, 0, 0)},                   // RG32
        PixelCase{73, le16({0xFFFF, 0, 0x8000}), argb(255, 255, 0, 128)},         // RGB48 (PVR)
        PixelCase{74, le16({0, 0xFFFF, 0x8000, 0xFFFF}), argb(255, 0, 255, 128)}, // RGBA64
        // Signed formats: -1 to 1 shown as 0 to 255.
        PixelCase{75, {127}, argb(255, 255, 0, 0)},                       // R8_SIGNED
        PixelCase{76, {0x81, 0}, argb(255, 0, 128, 0)},                   // RG16_SIGNED
        PixelCase{77, {0x80, 127, 0}, argb(255, 0, 255, 128)},            // RGB24_SIGNED
        PixelCase{78, {0, 0, 0, 127}, argb(255, 128, 128, 128)},          // RGBA32_SIGNED
        PixelCase{79, le16({0x8001}), argb(255, 0, 0, 0)},                // R16_SIGNED
        PixelCase{80, le16({0x7FFF, 0}), argb(255, 255, 128, 0)},         // RG32_SIGNED
        PixelCase{81, le16({0, 0x7FFF, 0x8000}), argb(255, 128, 255, 0)}, // RGB48_SIGNED
        PixelCase{82, le16({0x7FFF, 0x7FFF, 0x7FFF, 0x8001}), argb(0, 255, 255, 255)}));

// A block of `size` bytes from a fixed sequence, with byte 0 replaced.
std::vector<uint8_t> block(std::size_t size, uint8_t first) {
    // The fill is i * 73 + 19 cut to 8 bits, which gives varied bits without a random source. For
    // example, i = 4 gives 311, stored as 55. Byte 0 is then set by the caller.
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 73 + 19);
    bytes[0] = first;
    return bytes;
}

// Views the first N bytes as the fixed-size span the block decoders take. The vector must hold at
// least N bytes.
template <std::size_t N> std::span<const uint8_t, N> fixed(const std::vector<uint8_t>& bytes) {
    return std::span<const uint8_t, N>(bytes.data(), N);
}

// Each expected block comes from calling that format's decoder directly on the same bytes. The
// test therefore checks that the loader sends the format code to that decoder and lays its blocks
// out; it does not check what the decoders produce.
TEST(ImagingRoundTrip, BlockFormatsReachTheirBlockDecoder) {
    struct Case {
        int32_t code;
        std::vector<uint8_t> data;
        ArgbBlock expected;
    };
    const std::vector<uint8_t> b8 = block(8, 0x5A), b16 = block(16, 0x40), b6h = block(16, 0x03);
    const std::vector<Case> cases = {
        {10, b8, decodeDxt1Block(fixed<8>(b8))},
        {12, b16, decodeDxt5Block(fixed<16>(b16))},
        {24, b6h, decodeBc6hBlock(fixed<16>(b6h))},
        {25, b16, decodeBc7Block(fixed<16>(b16))},
        {26, b8, decodeBc4Block(fixed<8>(b8))},
        {27, b16, decodeBc5Block(fixed<16>(b16))},
        {34, b8, decodeEtc1Block(fixed<8>(b8))},
        {41, b8, decodeEacR11Block(fixed<8>(b8), false)},
        {42, b8, decodeEacR11Block(fixed<8>(b8), true)},
        {43, b16, decodeEacRg11Block(fixed<16>(b16), false)},
        {44, b16, decodeEacRg11Block(fixed<16>(b16), true)},
        {45, b8, decodeEtc2RgbBlock(fixed<8>(b8))},
        {46, b8, decodeEtc2RgbA1Block(fixed<8>(b8))},
        {47, b16, decodeEtc2RgbaBlock(fixed<16>(b16))},
    };
    for (const Case& c : cases) {
        // Two blocks across, one down; the picture is cut to 7 x 3.
        std::vector<uint8_t> pixels = c.data;
        // Two copies of one block make two 4 x 4 blocks. A 7-wide picture needs 7 / 4 rounded up =
        // 2 blocks across, and a 3-high picture needs 1 block down.
        pixels.insert(pixels.end(), c.data.begin(), c.data.end());
        const LoadedImage loaded = loadTextureFile(
            convertTextureImage({.width = 7, .height = 3, .format = c.code, .pixels = pixels})
                .bytes);
        ASSERT_TRUE(loaded.decoded()) << c.code << " problem " << int(loaded.problem);
        // Because both blocks are the same, pixel (x, y) must equal entry y * 4 + x % 4 of the
        // decoded block. For example, (5, 2) reads entry 9. Column 7 and row 3 of the blocks lie
        // outside the 7 x 3 picture and are never read.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(loaded.image.at(x, y), c.expected[std::size_t(y * 4 + x % 4)])
                    << c.code << " at " << x << "," << y;
    }
}

TEST(ImagingRoundTrip, AstcOfEveryFootprintDecodes) {
    // A void-extent block of opaque blue, enough of them for any footprint of a 13 x 13
    // picture.
    const std::vector<uint8_t> voidExtent = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> pixels;
    // Sixteen blocks cover a 13 x 13 picture at a 4 x 4 footprint, which needs 4 blocks across and
    // 4 down. Larger footprints need fewer blocks, and the extra bytes are left over.
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), voidExtent.begin(), voidExtent.end());
    for (int32_t code : {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 66, 67, 68, 69, 70, 71}) {
        const LoadedImage loaded = loadTextureFile(
            convertTextureImage({.width = 13, .height = 13, .format = code, .pixels = pixels})
                .bytes);
        ASSERT_TRUE(loaded.decoded()) << code << " problem " << int(loaded.problem);
        // The far corner lies in the last, partly cropped block of each footprint, so this check
        // shows that the loader placed that block and cut it to 13 x 13.
        EXPECT_EQ(loaded.image.at(12, 12), argb(255, 0, 0, 255)) << code;
        EXPECT_EQ(loaded.image.at(0, 0), argb(255, 0, 0, 255)) << code;
    }
}

// A row added to the format table with a preview decoder is found again from the header the
// converter writes for it, and its decoder reads the pixels the row's blocks say it has.
TEST(ImagingRoundTrip, EveryConvertedRowWithAPreviewDecoderDecodes) {
    const std::vector<uint8_t> voidExtent = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    // 256 bytes is 16 bytes for each of the 16 pixels, as much as four floats per pixel need, so
    // no row's 4 x 4 picture runs short of data.
    std::vector<uint8_t> pixels; // whole blocks (or pixels) of every row for a 4 x 4 picture
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), voidExtent.begin(), voidExtent.end());
    int rows = 0;
    for (const TextureFormat& row : textureFormatRows()) {
        // A row is tested only if it has a preview decoder and is the row the lookup returns for
        // its code. A second row that shares a code is skipped, because the header written for it
        // would lead back to the first row.
        if (row.preview == PreviewDecoder::none || findUnityTextureFormat(row.code) != &row)
            continue;
        ++rows;
        const LoadedImage loaded = loadTextureFile(
            convertTextureImage({.width = 4, .height = 4, .format = row.code, .pixels = pixels})
                .bytes);
        // EXPECT rather than ASSERT, so every failing row is reported in one run.
        EXPECT_TRUE(loaded.decoded()) << row.code << " problem " << int(loaded.problem);
    }
    // Guards the filter: if almost every row were skipped, or the table were empty, the loop would
    // pass with no checks at all.
    EXPECT_GT(rows, 60);
}

// Each 4 bytes are Y0 U Y1 V for two pixels that share U and V. A 3-wide row therefore takes two
// pairs (8 bytes), and the 16 bytes fill two rows.
TEST(ImagingRoundTrip, Yuy2PairsShareTheirColour) {
    // Y 16 is black, 235 white; U and V 128 leave grey. U 255 pushes blue up, V 255 red.
    const std::vector<uint8_t> pixels = {16,  128, 235, 128, 126, 255, 126, 128,
                                         126, 128, 126, 255, 81,  90,  145, 240};
    const LoadedImage loaded = loadTextureFile(
        convertTextureImage({.width = 3, .height = 2, .format = 21, .pixels = pixels}).bytes);
    ASSERT_TRUE(loaded.decoded()) << int(loaded.problem);
    // With C = Y - 16 and U and V at 128, every channel is (298 * C + 128) >> 8. Y 16 gives 0, and
    // Y 235 gives (298 * 219 + 128) >> 8 = 255.
    EXPECT_EQ(loaded.image.at(0, 0), argb(255, 0, 0, 0));
    EXPECT_EQ(loaded.image.at(1, 0), argb(255, 255, 255, 255));
    // (298 * 110 + 516 * 127 + 128) >> 8 = 384: blue clamps; green (32780 - 12700 + 128) >> 8.
    EXPECT_EQ(loaded.image.at(2, 0), argb(255, 128, 78, 255));
    // Row 1 starts with Y 126, U 128, V 255: red (32780 + 409 * 127 + 128) >> 8 = 331 clamps to
    // 255, green (32780 - 208 * 127 + 128) >> 8 = 25, and blue is 32908 >> 8 = 128.
    EXPECT_EQ(loaded.image.at(0, 1), argb(255, 255, 25, 128));
    // Studio red: Y 81, U 90, V 240; blue (19370 - 19608 + 128) >> 8 clamps to 0.
    EXPECT_EQ(loaded.image.at(2, 1), argb(255, 255, 0, 0));
}

TEST(ImagingRoundTrip, RowsComeUpsideDownWhenAsked) {
    const std::vector<uint8_t> pixels = {10, 20, 30, 40, 50, 60};
    // An R8 column of one pixel per row, so each row's red value shows where that row ended up.
    const std::vector<uint8_t> file =
        convertTextureImage({.width = 1, .height = 6, .format = 63, .pixels = pixels}).bytes;
    // upsideDown makes the last stored row the top row: 60 lands at y 0 and 10 at y 5.
    const LoadedImage loaded = loadTextureFile(file, RowOrder::upsideDown);
    ASSERT_TRUE(loaded.decoded());
    EXPECT_EQ(loaded.image.at(0, 0), argb(255, 60, 0, 0));
    EXPECT_EQ(loaded.image.at(0, 5), argb(255, 10, 0, 0));
}

TEST(ImagingRoundTrip, FilesThePreviewDoesNotDecodeSaySo) {
    // 64 bytes of 7 are enough for every call below, including an 8 x 8 picture at up to one byte
    // per pixel.
    const std::vector<uint8_t> pixels(64, 7);
    // PVRTC is written but not decoded.
    EXPECT_EQ(
        loadTextureFile(
            convertTextureImage({.width = 8, .height = 8, .format = 33, .pixels = pixels}).bytes)
            .problem,
        ImageProblem::pvrFile);
    // A DX10 header naming a DXGI format without a decoder, one cut short, damaged PVR headers.
    std::vector<uint8_t> dx10 =
        convertTextureImage({.width = 4, .height = 4, .format = 25, .pixels = pixels}).bytes;
    // In a DDS file with the DX10 extension, the extension's DXGI format field starts at byte 128,
    // right after the 128-byte header. Code 25 is the BC7 row here, and it is written with this
    // extension. Setting the field's low byte to 200 names a format the loader has no decoder for.
    dx10[128] = 200;
    EXPECT_EQ(loadTextureFile(dx10).problem, ImageProblem::unknownFormat);
    // 140 bytes end inside the 20-byte extension header (which would reach byte 148), so the
    // loader must stop with truncated instead of reading the format.
    EXPECT_EQ(loadTextureFile(std::span(dx10).first(140)).problem, ImageProblem::truncated);
    std::vector<uint8_t> pvr =
        convertTextureImage({.width = 4, .height = 4, .format = 34, .pixels = pixels}).bytes;
    // Code 34 is written as a PVR file. Cutting it to 40 bytes leaves its header incomplete, and
    // that must be reported as truncated, not as a different problem.
    EXPECT_EQ(loadTextureFile(std::span(pvr).first(40)).problem, ImageProblem::truncated);
    std::vector<uint8_t> hugeMetadata = pvr;
    hugeMetadata[48] = 0xFF;
    // Bytes 48 and 51 make the 32-bit little-endian field at 48 at least 0x7F0000FF, far beyond
    // the file's length. The loader must answer truncated rather than skip that far.
    hugeMetadata[51] = 0x7F;
    EXPECT_EQ(loadTextureFile(hugeMetadata).problem, ImageProblem::truncated);
    std::vector<uint8_t> wide = pvr;
    // Byte 31 is the top byte of the 32-bit field at 28. Setting it to 0x7F makes that dimension
    // over two billion, which the loader refuses as bad dimensions before it allocates anything.
    wide[31] = 0x7F;
    EXPECT_EQ(loadTextureFile(wide).problem, ImageProblem::badDimensions);
}

} // namespace
