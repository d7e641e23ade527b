// ARGB4444 textures of files built for iOS hold R, G, B, A from the high nibble down; other files
// A, R, G, B. The header's platform field decides; the DDS masks, the preview and the DDS import
// follow it.
#include "assets/ByteReader.h"
#include "assets/CellParsers.h"
#include "assets/FileSystem.h"
#include "assets/ModelRows.h"
#include "assets/textures/TextureConverter.h"
#include "export/LegacyTextureConverter.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/PlayerLevel.h"
#include "imaging/DdsImage.h"
#include "import/DdsImport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Reads a file from the folder named by TARNWICK_REALFILES, through the real disk.
std::vector<uint8_t> realFile(const char* name) {
    RealFileSystem disk;
    return disk.readFile(std::string(TARNWICK_REALFILES) + "/" + name);
}

// One header layout to build. `written` is the platform value put into the file, if any, and
// `expected` is what locateTable must read back.
struct PlatformCase {
    const char* what;
    int32_t version;
    bool trailing;
    std::optional<int32_t> written;
    int32_t expected;
};

// Formats 8 and up read the written value in the fixed, type-list and trailing layouts alike.
// Formats 7 and 6 report noTargetPlatform even when a value is written.
TEST(TargetPlatform, IsReadAfterTheVersionStringFromFormatEightOn) {
    const PlatformCase cases[] = {
        {"fixed layout", 9, false, 9, 9},
        {"fixed layout, format 13", 13, false, 13, 13},
        {"type list", 15, false, 9, 9},
        {"type list, format 14", 14, false, 20, 20},
        {"table at the end", 8, true, 9, 9},
        {"table at the end, format 9", 9, true, 5, 5},
        {"format 7 has no platform field", 7, false, 9, noTargetPlatform},
        {"format 6, table at the end", 6, true, 9, noTargetPlatform},
    };
    for (const PlatformCase& c : cases) {
        AssetsBuilder builder(c.version, "3.5.0f5");
        if (c.trailing)
            builder.trailing();
        if (c.written)
            builder.targetPlatform(*c.written);
        const std::vector<uint8_t> image =
            builder.add(49, textAsset("Intro", "text")).build().bytes;
        // Each image holds one object of class 49, so the table must list exactly one readable
        // entry and keep the version string whatever the platform field holds.
        const TableLocation table = locateTable(image);
        EXPECT_EQ(table.header.targetPlatform, c.expected) << c.what;
        EXPECT_EQ(table.header.versionString, "3.5.0f5") << c.what;
        EXPECT_EQ(table.readableCount, 1) << c.what;
    }
}

// These are the values the headers of these real files hold; only the iOS resources file reads 9.
TEST(TargetPlatform, RealFiles) {
    EXPECT_EQ(locateTable(realFile("v9_ios_default_resources")).header.targetPlatform, 9);
    EXPECT_EQ(locateTable(realFile("v8_sharedassets0.assets")).header.targetPlatform, 5);
    EXPECT_EQ(locateTable(realFile("v15_sharedassets4.assets")).header.targetPlatform, 5);
}

// Files read through their type trees keep the platform their own header gives, also where the
// header is the 48-byte one of format 22.
TEST(TargetPlatform, FilesReadThroughTheirTypeTreesKeepTheirOwnPlatform) {
    for (const int32_t format : {17, 21, 22}) {
        std::vector<uint8_t> image = playerLevel(format, "2022.3.20f1", true).image;
        // The platform field follows the version string's zero byte, which sizeof counts. So it
        // lies at 20 + 12 = 32 for formats 17 and 21, and at 48 + 12 = 60 for format 22.
        const std::size_t platformAt = (format >= 22 ? 48 : 20) + sizeof("2022.3.20f1");
        image[platformAt] = 9;
        const TableLocation table = locateObjects(image);
        ASSERT_TRUE(table.model) << format;
        EXPECT_EQ(table.header.targetPlatform, 9) << format;
    }
    EXPECT_EQ(locateObjects(realFile("modern/unity2022.3_player/sharedassets0.assets"))
                  .header.targetPlatform,
              19);
    EXPECT_EQ(locateObjects(realFile("v9_ios_default_resources")).header.targetPlatform, 9);
}

// Only platform 9 selects the red-first order; the unset value and every other platform tried fall
// back to A, R, G, B.
TEST(Argb4444Order, OnlyIosFilesStoreRedFirst) {
    EXPECT_EQ(argb4444OrderFor(9), Argb4444Order::Rgba);
    for (const int32_t platform : {noTargetPlatform, 0, 5, 13, 19, 20})
        EXPECT_EQ(argb4444OrderFor(platform), Argb4444Order::Argb) << platform;
}

// The DDS pixel format starts at byte 76, after the 4-byte magic and 72 header bytes, and its
// masks start 16 bytes into it, at 92. They are read as red, green, blue, alpha.
ChannelMasks masksOf(std::span<const uint8_t> dds) {
    ByteReader reader(dds, 92);
    return {reader.readU32LE(), reader.readU32LE(), reader.readU32LE(), reader.readU32LE()};
}

TEST(Argb4444Masks, BothConvertersWriteTheMasksOfTheFilesOrder) {
    const std::vector<uint8_t> data = textureData({2, 1, 2, 0, {0x34, 0x12, 0x78, 0x56}, 56});
    // The ARGB masks put alpha in the high nibble; the RGBA masks put red there and alpha in the
    // low nibble.
    const ChannelMasks argb{0x0F00, 0x00F0, 0x000F, 0xF000};
    const ChannelMasks rgba{0xF000, 0x0F00, 0x00F0, 0x000F};
    EXPECT_EQ(masksOf(convertTexture(data, {4, 6}).bytes), argb);
    EXPECT_EQ(masksOf(convertTexture(data, {4, 6}, Argb4444Order::Rgba).bytes), rgba);
    EXPECT_EQ(masksOf(TEXtoDDS(data)), argb);
    EXPECT_EQ(masksOf(TEXtoDDS(data, Argb4444Order::Rgba)), rgba);

    // Only the masks differ; the pixels are copied as stored.
    const std::vector<uint8_t> ordinary = convertTexture(data, {4, 6}).bytes;
    const std::vector<uint8_t> ios = convertTexture(data, {4, 6}, Argb4444Order::Rgba).bytes;
    ASSERT_EQ(ordinary.size(), ios.size());
    for (std::size_t i = 0; i < ios.size(); ++i) {
        // Bytes 92 to 107 are the four masks; every other byte, pixels included, must match
        // between the two orders.
        if (i < 92 || i >= 108) {
            EXPECT_EQ(ordinary[i], ios[i]) << i;
        }
    }
    // Other formats do not depend on the order.
    const std::vector<uint8_t> rgba4444 = textureData({2, 1, 13, 0, {0x34, 0x12, 0x78, 0x56}, 56});
    // With format 13 instead of 2, the output is identical whichever order is passed.
    EXPECT_EQ(convertTexture(rgba4444, {4, 6}, Argb4444Order::Rgba).bytes,
              convertTexture(rgba4444, {4, 6}).bytes);
}

// The texture data of a row of the real iOS resources file.
std::span<const uint8_t> textureOfEntry(std::span<const uint8_t> image, int32_t entry) {
    // Rows are numbered from 1; the row's offset and size cells bound the texture bytes inside the
    // whole file image.
    const RowCells row = listRows(image, "v9_ios_default_resources")[std::size_t(entry) - 1];
    return image.subspan(static_cast<std::size_t>(parseCellInteger(row.cell(colOffset))),
                         static_cast<std::size_t>(parseCellInteger(row.cell(colSize))));
}

// WarningSign, 64 x 64 ARGB4444: a yellow triangle with a dark exclamation mark. Stored 0xFB0F is
// opaque orange-yellow; read with alpha in the high nibble it would be purple (0xFFBB00FF).
TEST(Argb4444RealFile, TheIosWarningSignIsYellow) {
    const std::vector<uint8_t> image = realFile("v9_ios_default_resources");
    const TableLocation table = locateTable(image);
    const std::span<const uint8_t> sign = textureOfEntry(image, 92);
    const std::string caption = fileInfoTexts(table)[2];
    // The order comes from the file's own header platform, and the version digits from the third
    // info text.
    const ConvertedTexture dds = convertTexture(sign, textureVersionDigits(caption, sign),
                                                argb4444OrderFor(table.header.targetPlatform));
    const LoadedImage shown = loadDdsImage(dds.bytes);
    ASSERT_TRUE(shown.decoded()) << int(shown.problem);
    ASSERT_EQ(shown.image.width, 64);
    EXPECT_EQ(shown.image.at(24, 32), 0xFFFFCC22u) << "yellow of the triangle";
    EXPECT_EQ(shown.image.at(30, 32), 0xFF222222u) << "dark exclamation mark";
    // Stored 0xFB0F read red first (R F, G B, B 0, A F) expands to 0xFFFFBB00. 407 pixels carry
    // it, and none carries the purple the alpha-first reading would give.
    EXPECT_EQ(std::ranges::count(shown.image.pixels, 0xFFFFBB00u), 407);
    EXPECT_EQ(std::ranges::count(shown.image.pixels, 0xFFBB00FFu), 0);
    EXPECT_EQ(shown.image.at(0, 0), 0x00000000u) << "transparent corner";
}

// One import case: the masks the DDS declares, the order of the target file, and the pixel rewrite
// argb4444Copy must choose.
struct CopyCase {
    ChannelMasks ddsMasks;
    Argb4444Order fileOrder;
    PixelPermutation expected;
};

// A DDS in the file's own order is copied unchanged. RGBA into an ARGB file rotates each 16-bit
// pixel right by four bits (0xRGBA becomes 0xARGB), and ARGB into RGBA rotates it left. RGB565
// masks are never rotated.
TEST(Argb4444Import, PixelsOfTheOtherOrderAreRotatedIntoTheFilesOrder) {
    const ChannelMasks argb{0x0F00, 0x00F0, 0x000F, 0xF000};
    const ChannelMasks rgba{0xF000, 0x0F00, 0x00F0, 0x000F};
    const ChannelMasks rgb565{0xF800, 0x07E0, 0x001F, 0};
    const CopyCase cases[] = {
        {argb, Argb4444Order::Argb, PixelPermutation::Unchanged},
        {rgba, Argb4444Order::Rgba, PixelPermutation::Unchanged},
        {rgba, Argb4444Order::Argb, PixelPermutation::RotateRight4},
        {argb, Argb4444Order::Rgba, PixelPermutation::RotateLeft4},
        {rgb565, Argb4444Order::Rgba, PixelPermutation::Unchanged},
        {rgb565, Argb4444Order::Argb, PixelPermutation::Unchanged},
    };
    for (const CopyCase& c : cases) {
        // A minimal 128-byte DDS: magic, header size 124, 68 zero bytes up to the pixel format at
        // 76, then its size 32, flags 0x41 for RGB with alpha, no FourCC, 16 bits per pixel, the
        // four masks from 92, and 20 zero bytes of caps.
        const std::vector<uint8_t> dds = Bytes()
                                             .raw("DDS ")
                                             .i32(124)
                                             .zeros(68)
                                             .u32(32)
                                             .u32(0x41)
                                             .u32(0)
                                             .u32(16)
                                             .u32(c.ddsMasks.red)
                                             .u32(c.ddsMasks.green)
                                             .u32(c.ddsMasks.blue)
                                             .u32(c.ddsMasks.alpha)
                                             .zeros(20)
                                             .take();
        EXPECT_EQ(argb4444Copy(dds, c.fileOrder), c.expected)
            << std::hex << c.ddsMasks.red << " into " << int(c.fileOrder);
    }
}

// An editor that saves the picture as ordinary A4R4G4B4 (alpha in the high nibble): its pixel
// 0xAFCB (alpha A, red F, green C, blue B) goes into an iOS file as 0xFCBA.
TEST(Argb4444Import, AnOrdinaryArgbFileGoesIntoAnIosTextureRedFirst) {
    const std::vector<uint8_t> tex = textureData({2, 1, 2, 0, {0, 0, 0, 0}, 56});
    // The edited DDS is written in ARGB order from the little-endian bytes CB AF 21 F3, that is,
    // the pixels 0xAFCB and 0xF321.
    const std::vector<uint8_t> edited = [] {
        std::vector<uint8_t> dds =
            convertTexture(textureData({2, 1, 2, 0, {0xCB, 0xAF, 0x21, 0xF3}, 56}), {4, 6},
                           Argb4444Order::Argb)
                .bytes;
        return dds;
    }();
    // For the RGBA file, 0xAFCB becomes 0xFCBA and 0xF321 becomes 0x321F, stored as BA FC 1F 32.
    // The ARGB file, and the manual options with their second flag false, take the bytes as they
    // are.
    struct {
        Argb4444Order fileOrder;
        DdsReverseOptions options;
        std::vector<uint8_t> written;
    } const cases[] = {
        {Argb4444Order::Rgba, {}, {0xBA, 0xFC, 0x1F, 0x32}},
        {Argb4444Order::Argb, {}, {0xCB, 0xAF, 0x21, 0xF3}},
        {Argb4444Order::Rgba, {true, false}, {0xCB, 0xAF, 0x21, 0xF3}}, // manual "Off"
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image = tex;
        // The import rewrites the copy `image` using `tex`; the check compares only the bytes
        // after the first 56.
        ASSERT_EQ(
            ImportFromDDS(image, tex, edited, {0, int32_t(tex.size())}, c.options, 56, c.fileOrder),
            DdsImportResult::Done);
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + 56, image.end()), c.written)
            << int(c.fileOrder) << (c.options.manual ? " manual" : "");
    }
}

} // namespace
