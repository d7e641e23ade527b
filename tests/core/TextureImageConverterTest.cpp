// Files written from typed texture values: the older DDS layout where it holds the format, the
// DX10 header for the DXGI formats, PVR version 3 for ETC, EAC and ASTC.
#include "assets/AssetsErrors.h"
#include "assets/textures/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Reads the four bytes at position as a little-endian signed 32-bit value and reinterprets them as
// unsigned, so header words with the top bit set, such as the 0xFF000000 alpha mask, compare equal
// to their unsigned literals.
uint32_t field(const std::vector<uint8_t>& bytes, std::size_t position) {
    return static_cast<uint32_t>(getI32LE(bytes, position));
}

// Joins the two 32-bit words at bytes 8 and 12 into one 64-bit value, with the word at 8 as the
// low half and the word at 12 as the high half.
uint64_t pvrPixelFormat(const std::vector<uint8_t>& pvr) {
    return uint64_t(field(pvr, 8)) | uint64_t(field(pvr, 12)) << 32;
}

// Fills byte i with (i * 37 + 11) mod 256, giving 11, 48, 85, and so on; because 37 is odd, no
// value repeats within 256 bytes, so a shifted or reordered copy of the pixels fails the
// comparison.
std::vector<uint8_t> counting(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

// For each older-layout code, with and without mips, the typed entry point must give the same
// bytes and extension as converting a serialized object built with the same fields.
TEST(TextureImageConverter, FormatsOfTheOlderLayoutGiveTheBytesOfTheObjectConverter) {
    for (int32_t code : {1, 2, 3, 4, 5, 7, 10, 12, 13, 30, 31, 32, 33}) {
        // A mip flag of 1 is paired with a count of 7 because a 64 × 32 chain runs 64, 32, 16, 8,
        // 4, 2, 1 across its widest side, which is seven levels.
        for (uint8_t mipMapFlag : {0, 1}) {
            const std::vector<uint8_t> pixels = counting(96);
            const ConvertedTexture fromObject =
                convertTexture(textureData({.width = 64,
                                            .height = 32,
                                            .format = code,
                                            .mipMapFlag = mipMapFlag,
                                            .pixels = pixels}),
                               VersionDigits{4, 1});
            const ConvertedTexture typed = convertTextureImage({.width = 64,
                                                                .height = 32,
                                                                .format = code,
                                                                .mipCount = mipMapFlag ? 7 : 1,
                                                                .pixels = pixels});
            EXPECT_EQ(typed.bytes, fromObject.bytes) << code << " flag " << int(mipMapFlag);
            EXPECT_EQ(typed.extension, fromObject.extension) << code;
        }
    }
}

// Codes 14 and 21 stay in the 128-byte older layout rather than taking the DX10 extension.
TEST(TextureImageConverter, BgraAndYuy2KeepTheOlderLayout) {
    const std::vector<uint8_t> pixels = counting(16);
    const std::vector<uint8_t> bgra =
        convertTextureImage({.width = 2, .height = 2, .format = 14, .pixels = pixels}).bytes;
    // These are the seven words from byte 80 to 104: pixel-format flags, fourCC, bit count, then
    // the red, green, blue and alpha masks.
    const uint32_t bgraFormat[] = {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    for (std::size_t i = 0; i < std::size(bgraFormat); ++i)
        EXPECT_EQ(field(bgra, 80 + 4 * i), bgraFormat[i]) << i;
    // The pixels follow the 128-byte header in their given order; none of the reversal the legacy
    // converter does for some codes happens here.
    EXPECT_EQ(std::vector<uint8_t>(bgra.begin() + 128, bgra.end()), pixels) << "B, G, R, A as is";

    const std::vector<uint8_t> yuy2 =
        convertTextureImage({.width = 4, .height = 2, .format = 21, .pixels = pixels}).bytes;
    // For YUY2 only the fourCC bit is set and the name sits at 84; the size shows that nothing
    // lies between the header and the pixels.
    EXPECT_EQ(field(yuy2, 80), 0x4u);
    EXPECT_EQ(std::string(yuy2.begin() + 84, yuy2.begin() + 88), "YUY2");
    EXPECT_EQ(yuy2.size(), 128 + pixels.size());
}

// Each case pairs a format code with its DXGI number and the size word the header must carry at
// byte 20.
struct Dx10Case {
    int32_t code;
    uint32_t dxgiFormat;
    int32_t width, height;
    // The pitch cases multiply width by bytes per pixel (R16 at width 5 gives 10), and the block
    // cases multiply 4 × 4 blocks by block size (BC4 at 8 × 9 gives 2 × 3 blocks of 8, which is
    // 48).
    uint32_t sizeFlag;  // 0x80000 linear size or 0x8 pitch
    uint32_t sizeValue; // top-level bytes or row bytes
};

void PrintTo(const Dx10Case& c, std::ostream* out) {
    *out << "format " << c.code;
}

class Dx10Test : public ::testing::TestWithParam<Dx10Case> {};

// Checks every word of the 124-byte header and the 20-byte DX10 extension, for both a single level
// and a three-level chain.
TEST_P(Dx10Test, WritesTheDxgiFormatAfterTheHeaderAndThePixelsUnchanged) {
    const Dx10Case& c = GetParam();
    const std::vector<uint8_t> pixels = counting(40);
    for (int32_t mipCount : {1, 3}) {
        const ConvertedTexture converted = convertTextureImage({.width = c.width,
                                                                .height = c.height,
                                                                .format = c.code,
                                                                .mipCount = mipCount,
                                                                .pixels = pixels});
        const std::vector<uint8_t>& dds = converted.bytes;
        EXPECT_EQ(converted.extension, ".dds");
        // 148 is the 4-byte magic, plus the 124-byte header, plus the 20-byte DX10 extension; the
        // pixels are copied as given, whatever size the dimensions imply.
        ASSERT_EQ(dds.size(), 148 + pixels.size());
        EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
        const bool chain = mipCount > 1;
        // A chain adds the 0x20000 mip-count bit to the base flags, and each case adds its own
        // linear-size or pitch bit on top.
        EXPECT_EQ(field(dds, 8), (chain ? 0x21007u : 0x1007u) | c.sizeFlag);
        EXPECT_EQ(field(dds, 12), uint32_t(c.height));
        EXPECT_EQ(field(dds, 16), uint32_t(c.width));
        EXPECT_EQ(field(dds, 20), c.sizeValue);
        EXPECT_EQ(field(dds, 28), uint32_t(mipCount));
        EXPECT_EQ(field(dds, 76), 32u);
        EXPECT_EQ(field(dds, 80), 0x4u);
        EXPECT_EQ(std::string(dds.begin() + 84, dds.begin() + 88), "DX10");
        // Bit count and the four masks stay zero, since the DXGI number alone describes the
        // pixels.
        for (std::size_t position = 88; position < 108; position += 4)
            EXPECT_EQ(field(dds, position), 0u) << position;
        // Caps is 0x1000 for a single level; a chain also sets the complex and mip-map bits.
        EXPECT_EQ(field(dds, 108), chain ? 0x401008u : 0x1000u);
        // These are the DX10 words in order: the DXGI format, a resource dimension of 3, a misc
        // value of 0, an array size of 1 and a second misc value of 0.
        const uint32_t dx10[] = {c.dxgiFormat, 3, 0, 1, 0};
        for (std::size_t i = 0; i < std::size(dx10); ++i)
            EXPECT_EQ(field(dds, 128 + 4 * i), dx10[i]) << "DX10 field " << i;
        EXPECT_EQ(std::vector<uint8_t>(dds.begin() + 148, dds.end()), pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Dx10Test,
    ::testing::Values(Dx10Case{9, 56, 5, 3, 0x8, 10},      // R16
                      Dx10Case{15, 54, 5, 3, 0x8, 10},     // RHalf
                      Dx10Case{16, 34, 5, 3, 0x8, 20},     // RGHalf
                      Dx10Case{17, 10, 5, 3, 0x8, 40},     // RGBAHalf
                      Dx10Case{18, 41, 5, 3, 0x8, 20},     // RFloat
                      Dx10Case{19, 16, 5, 3, 0x8, 40},     // RGFloat
                      Dx10Case{20, 2, 5, 3, 0x8, 80},      // RGBAFloat
                      Dx10Case{22, 67, 5, 3, 0x8, 20},     // RGB9e5Float
                      Dx10Case{24, 95, 5, 3, 0x80000, 32}, // BC6H: 2 x 1 blocks
                      Dx10Case{25, 98, 8, 8, 0x80000, 64}, // BC7
                      Dx10Case{26, 80, 8, 9, 0x80000, 48}, // BC4: 2 x 3 blocks of 8
                      Dx10Case{27, 83, 1, 1, 0x80000, 16}, // BC5
                      Dx10Case{62, 49, 5, 3, 0x8, 10},     // RG16
                      Dx10Case{63, 61, 5, 3, 0x8, 5},      // R8
                      Dx10Case{72, 35, 5, 3, 0x8, 20},     // RG32
                      Dx10Case{74, 11, 5, 3, 0x8, 40},     // RGBA64
                      Dx10Case{75, 63, 5, 3, 0x8, 5},      // R8_SIGNED
                      Dx10Case{78, 31, 5, 3, 0x8, 20},     // RGBA32_SIGNED
                      Dx10Case{82, 13, 5, 3, 0x8, 40}));   // RGBA64_SIGNED

// Each case gives the expected 64-bit pixel format at byte 8 and the channel type at byte 20 of
// the 52-byte PVR version 3 header.
TEST(TextureImageConverter, EtcEacAndAstcGivePvrVersion3Files) {
    struct Case {
        int32_t code;
        uint64_t pixelFormat;
        uint32_t channelType;
    };
    // Most of these codes expect a small format number in the low word, while these two constants
    // use all 64 bits and are compared whole.
    const uint64_t rgb16 = 0x0010101000626772, signedRgb8 = 0x0008080800626772;
    for (const Case& c :
         {Case{34, 6, 0},          Case{41, 25, 0},   Case{42, 25, 1},  Case{43, 26, 0},
          Case{44, 26, 1},         Case{45, 22, 0},   Case{46, 24, 0},  Case{47, 23, 0},
          Case{48, 27, 0},         Case{49, 29, 0},   Case{50, 31, 0},  Case{51, 34, 0},
          Case{52, 38, 0},         Case{53, 40, 0},   Case{54, 27, 0},  Case{59, 40, 0},
          Case{66, 27, 12},        Case{68, 31, 12},  Case{71, 40, 12}, Case{73, rgb16, 4},
          Case{77, signedRgb8, 1}, Case{81, rgb16, 5}}) {
        // The 40 × 24 size and a mip count of 6 are chosen so that height, width and mip count are
        // all different values, which exposes any swap in the header.
        const std::vector<uint8_t> pixels = counting(21);
        const ConvertedTexture converted = convertTextureImage(
            {.width = 40, .height = 24, .format = c.code, .mipCount = 6, .pixels = pixels});
        const std::vector<uint8_t>& pvr = converted.bytes;
        EXPECT_EQ(converted.extension, ".pvr") << c.code;
        ASSERT_EQ(pvr.size(), 52 + pixels.size()) << c.code;
        EXPECT_EQ(field(pvr, 0), 0x03525650u);
        EXPECT_EQ(pvrPixelFormat(pvr), c.pixelFormat) << c.code;
        EXPECT_EQ(field(pvr, 16), 0u) << "colour space";
        EXPECT_EQ(field(pvr, 20), c.channelType) << c.code;
        // Starting at byte 24, the words are height, width, depth, surfaces, faces, mip count and
        // metadata size, so the pixels begin at 52.
        const uint32_t sizes[] = {24, 40, 1, 1, 1, 6, 0};
        for (std::size_t i = 0; i < std::size(sizes); ++i)
            EXPECT_EQ(field(pvr, 24 + 4 * i), sizes[i]) << c.code << " field " << i;
        EXPECT_EQ(std::vector<uint8_t>(pvr.begin() + 52, pvr.end()), pixels) << c.code;
    }
}

TEST(TextureImageConverter, FormatsNoFileHoldsAreUnsupported) {
    // Crunched data, ATC, the 3DS flavour of ETC, codes the enum lacks.
    for (int32_t code : {0, 6, 8, 11, 23, 28, 29, 35, 36, 37, 40, 60, 61, 64, 65, 83, -1}) {
        EXPECT_THROW(convertTextureImage({.width = 4, .height = 4, .format = code, .pixels = {}}),
                     UnsupportedFormatError)
            << code;
    }
}

// A mip count of zero or below is treated as one level in both file kinds.
TEST(TextureImageConverter, AMipCountBelowOneGivesOneLevel) {
    for (int32_t mipCount : {0, -3}) {
        const std::vector<uint8_t> dds =
            convertTextureImage(
                {.width = 4, .height = 4, .format = 25, .mipCount = mipCount, .pixels = {}})
                .bytes;
        EXPECT_EQ(field(dds, 28), 1u) << mipCount;
        // For BC7 with one level the flags are the base flags plus the linear-size bit, without
        // the chain bit.
        EXPECT_EQ(field(dds, 8), 0x81007u) << mipCount;
        const std::vector<uint8_t> pvr =
            convertTextureImage(
                {.width = 4, .height = 4, .format = 47, .mipCount = mipCount, .pixels = {}})
                .bytes;
        EXPECT_EQ(field(pvr, 44), 1u) << mipCount;
    }
}

// Converting into a reused result must replace both the bytes and the extension, so a 4096-byte
// DDS followed by a 16-byte PVR leaves exactly the PVR, with no DDS tail behind it.
TEST(TextureImageConverter, AKeptBufferHoldsOnlyTheLatestFile) {
    const std::vector<uint8_t> large = counting(4096), small = counting(16);
    ConvertedTexture kept;
    convertTextureImage({.width = 32, .height = 32, .format = 25, .pixels = large}, kept);
    convertTextureImage({.width = 4, .height = 4, .format = 47, .pixels = small}, kept);
    EXPECT_EQ(kept.bytes,
              convertTextureImage({.width = 4, .height = 4, .format = 47, .pixels = small}).bytes);
    EXPECT_EQ(kept.extension, ".pvr");
}

} // namespace
