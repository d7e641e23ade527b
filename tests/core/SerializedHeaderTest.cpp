// Files that are no serialized files are told apart by their header; a serialized file cut short
// is damage, not a different kind of file.
#include "assets/SerializedHeader.h"
#include "assets/AssetsTable.h"
#include "assets/ObjectRow.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using namespace std::string_view_literals;

namespace {

// Reads a whole sample file from the TARNWICK_REALFILES directory as bytes. A file that cannot be
// opened gives an empty vector, which is why the foreign loop below asserts the image is non-empty
// before judging it.
std::vector<uint8_t> realFile(const std::string& name) {
    std::ifstream in(std::string(TARNWICK_REALFILES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The four fields go big-endian at 0, 4, 8 and 12, and bytes 16 to 19 stay zero. The rest is
// copied from position 20, where the version string is read. The zero fill of the image ends a
// short version string with a NUL byte.
std::vector<uint8_t> header(int32_t metadataSize, int32_t fileSize, int32_t version,
                            int32_t dataOffset, std::string_view rest, std::size_t size = 64) {
    std::vector<uint8_t> image(size, 0);
    putI32BE(image, 0, metadataSize);
    putI32BE(image, 4, fileSize);
    putI32BE(image, 8, version);
    putI32BE(image, 12, dataOffset);
    std::copy(rest.begin(), rest.end(), image.begin() + 20);
    return image;
}

// Fills with 0x41 rather than zero, so header fields that start does not cover read as large
// positive numbers. In the fsbAudio case the version at 8 comes out as 0x41414141, which is
// 1094795585.
std::vector<uint8_t> withStart(std::string_view start, std::size_t size = 64) {
    std::vector<uint8_t> image(size, 0x41);
    std::copy(start.begin(), start.end(), image.begin());
    return image;
}

struct ForeignCase {
    const char* name;
    std::vector<uint8_t> image;
    const char* reason;
};

class ForeignFileTest : public ::testing::TestWithParam<ForeignCase> {};

// Every foreign image must yield exactly one problem, the shared prefix plus its reason. It must
// also give zero object and readable counts, and the four info labels with empty values.
TEST_P(ForeignFileTest, IsNamedWithItsReasonAndNoTableIsRead) {
    const ForeignCase& c = GetParam();
    const TableLocation table = locateTable(c.image);
    EXPECT_FALSE(table.serialized);
    ASSERT_EQ(table.problems.size(), 1u);
    EXPECT_EQ(table.problems[0], std::string(notSerializedPrefix) + c.reason);
    EXPECT_EQ(table.objectCount, 0);
    EXPECT_EQ(table.readableCount, 0);
    EXPECT_EQ(fileInfoTexts(table),
              (std::array<std::string, 4>{"File Size:", "BIAS:", "Version: ", "Files: "}));
}

// The png case fails on its metadata size because the first four bytes, 0x89 'P' 'N' 'G' read
// big-endian, have the top bit set and give -1991225785. The garbled case names position 23
// because 0x07 is the fourth byte of the string copied to 20. Each test is named after its name
// field.
INSTANTIATE_TEST_SUITE_P(
    Foreign, ForeignFileTest,
    ::testing::Values(
        ForeignCase{"tooShort", std::vector<uint8_t>(12, 0),
                    "the file is too short for an assets header (12 bytes, at least 20 needed)"},
        ForeignCase{"png", withStart("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"sv),
                    "its header gives a negative metadata size (-1991225785)"},
        ForeignCase{"zeros", std::vector<uint8_t>(64, 0),
                    "its format version 0 is not one that Unity writes (1 to 99)"},
        ForeignCase{"fsbAudio", withStart("FSB5\x01\0\0\0"sv),
                    "its format version 1094795585 is not one that Unity writes (1 to 99)"},
        ForeignCase{"bundle",
                    withStart("UnityFS\0\0\0\0\x06"
                              "5.x.x\0"
                              "2018.4.16f1\0"sv),
                    "it is a Unity bundle (\"UnityFS\"), a container of serialized files"},
        ForeignCase{"negativeFileSize", header(100, -5, 9, 4096, "5.0.0f1"),
                    "its header gives a negative file size (-5)"},
        ForeignCase{"negativeDataOffset", header(100, 9000, 9, -4096, "5.0.0f1"),
                    "its header gives a negative data offset (-4096)"},
        ForeignCase{"metadataOverlapsData", header(4090, 9000, 15, 4096, "5.0.0f1"),
                    "its metadata of 4090 bytes after the header runs past its data offset 4096"},
        ForeignCase{"garbledVersionString", header(100, 9000, 9, 4096, "5.0\x07xyz"),
                    "it has no version string at position 20 (byte 0x07 at position 23)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every layout the reader knows, the wide header of format 22, an empty version string and a file
// size smaller than the metadata or the data offset (a copy cut short, then rebuilt) pass.
TEST(SerializedHeader, SerializedFilesPass) {
    // Each layout the reader knows is built with one object and must pass both locateTable and
    // notSerializedReason.
    for (int32_t version : {8, 9, 14, 15}) {
        AssetsBuilder builder(version, "4.6.1f1");
        if (version == 8)
            builder.trailing();
        const BuiltAssets built = builder.add(1, {0, 0, 0, 0}).build();
        const TableLocation table = locateTable(built.bytes);
        EXPECT_TRUE(table.serialized) << version;
        EXPECT_EQ(notSerializedReason(built.bytes, table.header), "") << version;
    }
    EXPECT_TRUE(locateTable(AssetsBuilder(9, "").add(1, {1, 2, 3, 4}).build().bytes).serialized);
    // File size 4000 lies below the metadata size 5000 in one pair and below the data offset 4096
    // in the other, and neither is rejected. A data offset of 0 next to 5000 bytes of metadata is
    // not taken as overlap.
    for (const auto& [metadataSize, dataOffset] : {std::pair{5000, 0}, std::pair{100, 4096}}) {
        const std::vector<uint8_t> image = header(metadataSize, 4000, 9, dataOffset, "5.0.0f1");
        EXPECT_EQ(notSerializedReason(image, locateTable(image).header), "") << metadataSize;
    }
    // Format 22 is checked against a header value given directly, with zero sizes and an empty
    // version string, rather than one parsed from the image.
    EXPECT_EQ(
        notSerializedReason(header(0, 0, 22, 0, "\0\0\x03\x10"sv), AssetsHeader{0, 0, 22, 0, ""}),
        "");
}

TEST(SerializedHeader, RealFilesAreToldApart) {
    for (const char* name : {"v8_sharedassets0.assets", "v9_mainData", "v15_sharedassets4.assets",
                             "modern/unity2018.1_player/sharedassets2.assets",
                             "modern/unity2022.3_player/sharedassets0.assets"}) {
        const TableLocation table = locateTable(realFile(name));
        EXPECT_TRUE(table.serialized) << name;
    }
    for (const char* name :
         {"sharedassets4.resource", "modern/unity2018.1_player/sharedassets2.assets.resS",
          "modern/unity2022.3_player/sharedassets0.assets.resS",
          "modern/bundles/unity2018.4_lzma_skin", "README.md"}) {
        const std::vector<uint8_t> image = realFile(name);
        ASSERT_FALSE(image.empty()) << name;
        const TableLocation table = locateTable(image);
        EXPECT_FALSE(table.serialized) << name;
        ASSERT_EQ(table.problems.size(), 1u) << name;
        EXPECT_TRUE(table.problems[0].starts_with(notSerializedPrefix)) << table.problems[0];
    }
}

// A copy cut to 5,000 bytes keeps its whole table but loses objects: damage named in the
// problems, while the table is read as usual.
TEST(SerializedHeader, CutShortCopyIsDamage) {
    std::vector<uint8_t> image = realFile("v9_mainData");
    // Pinning the size keeps the 11360 in the expected message and the count of 35 readable
    // objects tied to this exact fixture.
    ASSERT_EQ(image.size(), 11360u);
    image.resize(5000);
    const TableLocation table = locateTable(image);
    // Being cut short leaves the file serialized: the problem is added while the table is still
    // read.
    EXPECT_TRUE(table.serialized);
    ASSERT_FALSE(table.problems.empty());
    EXPECT_EQ(
        table.problems[0],
        "the header gives a file size of 11360 bytes, but the file has 5000: it was cut short");
    EXPECT_EQ(table.readableCount, 35);
    // truncationProblem only speaks when the actual size is below the header's: an equal 11360 and
    // a larger 20000 both give an empty text.
    EXPECT_EQ(truncationProblem(11360, table.header), "");
    EXPECT_EQ(truncationProblem(20000, table.header), "");
}

} // namespace
