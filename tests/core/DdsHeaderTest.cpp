/*
 * Checks that writeDDSheader appends a complete header after whatever the buffer already holds,
 * and that readDdsHeader gives back the magic, both fixed sizes and every field it was written
 * with. A header whose fields all differ makes a misplaced field fail its own comparison. Reads
 * through ByteReader at the dds:: position constants tie those names to the written layout. A
 * buffer one byte short of the header is refused with DamagedFileError.
 */
#include "assets/textures/DdsHeader.h"
#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarnwick;

namespace {

// A header whose every field holds a value of its own, so a field read from the wrong place shows.
DdsHeader distinctHeader() {
    DdsHeader header;
    // Each field gets the running value after 0x01010101 is added, so flags is 0x02020202, height
    // 0x03030303, and the fourteenth field, caps2, 0x0F0F0F0F; no byte ever carries into the next.
    uint32_t value = 0x01010101;
    for (uint32_t* field : {&header.flags, &header.height, &header.width, &header.pitchOrLinearSize,
                            &header.mipMapCount, &header.pixelFormatFlags, &header.fourCC,
                            &header.rgbBitCount, &header.redMask, &header.greenMask,
                            &header.blueMask, &header.alphaMask, &header.caps, &header.caps2})
        *field = value += 0x01010101;
    return header;
}

} // namespace

TEST(DdsHeader, WritesTheHeaderSizeAndReadsBackEveryField) {
    const DdsHeader header = distinctHeader();
    std::vector<uint8_t> file = {0xAB}; // what the buffer held stays in front
    writeDDSheader(file, header);
    ASSERT_EQ(file.size(), 1 + dds::headerSize);
    EXPECT_EQ(file.front(), 0xAB);

    // The span skips the byte placed in front, so every position read below counts from the
    // header's own first byte.
    const std::span<const uint8_t> written = std::span<const uint8_t>(file).subspan(1);
    const DdsFileHeader read = readDdsHeader(written);
    EXPECT_EQ(read.magic, dds::magic);
    EXPECT_EQ(read.headerFieldsSize, dds::headerFieldsSize);
    EXPECT_EQ(read.pixelFormatSize, dds::pixelFormatSize);
    const DdsHeader& f = read.fields;
    EXPECT_EQ(f.flags, header.flags);
    EXPECT_EQ(f.height, header.height);
    EXPECT_EQ(f.width, header.width);
    EXPECT_EQ(f.pitchOrLinearSize, header.pitchOrLinearSize);
    EXPECT_EQ(f.mipMapCount, header.mipMapCount);
    EXPECT_EQ(f.pixelFormatFlags, header.pixelFormatFlags);
    EXPECT_EQ(f.fourCC, header.fourCC);
    EXPECT_EQ(f.rgbBitCount, header.rgbBitCount);
    EXPECT_EQ(f.redMask, header.redMask);
    EXPECT_EQ(f.greenMask, header.greenMask);
    EXPECT_EQ(f.blueMask, header.blueMask);
    EXPECT_EQ(f.alphaMask, header.alphaMask);
    EXPECT_EQ(f.caps, header.caps);
    EXPECT_EQ(f.caps2, header.caps2);

    // The named positions are where the fields lie in the file.
    EXPECT_EQ(ByteReader(written, dds::flagsAt).readU32LE(), header.flags);
    // The pixel format block starts with its own size, so reading at its position must give
    // pixelFormatSize.
    EXPECT_EQ(ByteReader(written, dds::pixelFormatAt).readU32LE(), dds::pixelFormatSize);
    EXPECT_EQ(ByteReader(written, dds::pixelFormatFlagsAt).readU32LE(), header.pixelFormatFlags);
    EXPECT_EQ(ByteReader(written, dds::masksAt).readU32LE(), header.redMask);
    // The four masks lie 4 bytes apart starting with red, so alpha, the fourth, sits 12 bytes past
    // masksAt.
    EXPECT_EQ(ByteReader(written, dds::masksAt + 12).readU32LE(), header.alphaMask);
    EXPECT_EQ(dds::fourCC("DDS "), dds::magic);
}

TEST(DdsHeader, AFileShorterThanTheHeaderIsRefused) {
    std::vector<uint8_t> file;
    writeDDSheader(file, distinctHeader());
    // Cutting a single byte off a full header is the smallest shortfall, and the read throws
    // rather than returning partial fields.
    file.resize(dds::headerSize - 1);
    EXPECT_THROW(readDdsHeader(file), DamagedFileError);
}
