/*
 * Checks that writePVRheader appends a PVR header of pvr::headerSize bytes and that readPvrHeader
 * reads every field back from the right place. It also checks that the named pvr offsets match the
 * written layout. A short buffer must be refused with DamagedFileError.
 */
#include "assets/textures/PvrHeader.h"
#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarnwick;

namespace {

// A header whose every field holds a value of its own, so a field read from the wrong place shows.
PvrHeader distinctHeader() {
    PvrHeader header;
    // The += runs before each store, so the fields get 0x02020202, 0x03030303 and so on, each
    // distinct from the others.
    uint32_t value = 0x01010101;
    for (uint32_t* field :
         {&header.version, &header.flags, &header.colourSpace, &header.channelType, &header.height,
          &header.width, &header.depth, &header.surfaceCount, &header.faceCount,
          &header.mipMapCount, &header.metadataSize})
        *field = value += 0x01010101;
    // The two halves differ, so reading at pixelFormatAt shows which half is stored first.
    header.pixelFormat = 0x1122334455667788;
    return header;
}

} // namespace

TEST(PvrHeader, WritesTheHeaderSizeAndReadsBackEveryField) {
    const PvrHeader header = distinctHeader();
    std::vector<uint8_t> file = {0xAB}; // what the buffer held stays in front
    writePVRheader(file, header);
    // Writing appends, so the buffer grows by exactly the header size after the byte already
    // there.
    ASSERT_EQ(file.size(), 1 + pvr::headerSize);
    EXPECT_EQ(file.front(), 0xAB);

    const std::span<const uint8_t> written = std::span<const uint8_t>(file).subspan(1);
    const PvrHeader read = readPvrHeader(written);
    EXPECT_EQ(read.version, header.version);
    EXPECT_EQ(read.flags, header.flags);
    EXPECT_EQ(read.pixelFormat, header.pixelFormat);
    EXPECT_EQ(read.colourSpace, header.colourSpace);
    EXPECT_EQ(read.channelType, header.channelType);
    EXPECT_EQ(read.height, header.height);
    EXPECT_EQ(read.width, header.width);
    EXPECT_EQ(read.depth, header.depth);
    EXPECT_EQ(read.surfaceCount, header.surfaceCount);
    EXPECT_EQ(read.faceCount, header.faceCount);
    EXPECT_EQ(read.mipMapCount, header.mipMapCount);
    EXPECT_EQ(read.metadataSize, header.metadataSize);

    // The named positions are where the fields lie in the file.
    EXPECT_EQ(ByteReader(written, pvr::pixelFormatAt).readU32LE(), 0x55667788u);
    EXPECT_EQ(ByteReader(written, pvr::channelTypeAt).readU32LE(), header.channelType);
    EXPECT_EQ(ByteReader(written, pvr::heightAt).readU32LE(), header.height);
    EXPECT_EQ(ByteReader(written, pvr::widthAt).readU32LE(), header.width);
    EXPECT_EQ(ByteReader(written, pvr::mipMapCountAt).readU32LE(), header.mipMapCount);
    EXPECT_EQ(ByteReader(written, pvr::metadataSizeAt).readU32LE(), header.metadataSize);
}

TEST(PvrHeader, TheMagicIsTheDefaultVersionAndAShortFileIsRefused) {
    std::vector<uint8_t> file;
    writePVRheader(file, PvrHeader{});
    EXPECT_TRUE(startsPvrFile(file));
    // A default header writes a version whose first three bytes are "PVR", which is what
    // startsPvrFile recognizes.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "PVR");
    // One byte short of a full header must throw rather than read past the end.
    file.resize(pvr::headerSize - 1);
    EXPECT_THROW(readPvrHeader(file), DamagedFileError);
}
