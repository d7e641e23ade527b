#include "fixtures/AssetsBuilder.h"
#include "import/Rebuild.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

struct LayoutCase {
    const char* what;
    RebuildLayout layout;
    std::size_t imageSize;
    bool named;
    std::string name;
    std::vector<uint8_t> middle;
    bool lengthPrefixed;
    std::string data;
    RebuildOptions options;
    std::vector<uint8_t> expected; // everything appended
    std::size_t objectStart;
    std::size_t objectSize;
};

class RebuildLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RebuildLayoutTest, AppendsTheObjectByteForByte) {
    const LayoutCase& c = GetParam();
    const std::vector<uint8_t> name = bytesOf(c.name), data = bytesOf(c.data);
    const RebuildParts parts{c.named, name, c.middle, c.lengthPrefixed, data};
    const RebuiltObject rebuilt = rebuildObject(c.layout, c.imageSize, parts, c.options);
    EXPECT_EQ(rebuilt.bytes, c.expected);
    EXPECT_EQ(rebuilt.objectStart, c.objectStart);
    EXPECT_EQ(rebuilt.objectSize, c.objectSize);
    EXPECT_EQ(rebuilt.newImageSize, c.imageSize + c.expected.size());
    EXPECT_EQ(rebuilt.layout, c.layout);
}

const std::vector<uint8_t> lengthField{9, 0, 0, 0}; // the old window length, rewritten

INSTANTIATE_TEST_SUITE_P(
    Layouts, RebuildLayoutTest,
    ::testing::Values(
        // Layout B, "Fix Import" checked, a 5-byte name on an image whose length is a multiple of
        // 16: name length, 5 name bytes, 3 zero bytes, data length, data, then trailing zeros.
        LayoutCase{"B name of 5",
                   RebuildLayout::B,
                   64,
                   true,
                   "Intro",
                   lengthField,
                   true,
                   "0123456789",
                   {true, ""},
                   Bytes().i32(5).raw("Intro").zeros(3).i32(10).raw("0123456789").zeros(6).take(),
                   64,
                   32},
        // A name ending on a multiple of four is followed by no zero byte.
        LayoutCase{"B name of 4",
                   RebuildLayout::B,
                   64,
                   true,
                   "Logo",
                   lengthField,
                   true,
                   "abcd",
                   {true, ""},
                   Bytes().i32(4).raw("Logo").i32(4).raw("abcd").zeros(16).take(),
                   64,
                   32},
        // Data ending exactly on a multiple of 16: sixteen zero bytes, counted in the size.
        LayoutCase{"B full trailing",
                   RebuildLayout::B,
                   48,
                   true,
                   "Logo",
                   lengthField,
                   true,
                   "abcd",
                   {true, ""},
                   Bytes().i32(4).raw("Logo").i32(4).raw("abcd").zeros(16).take(),
                   48,
                   32},
        // The same in layout A: nothing follows; the name is padded where the reader expects.
        LayoutCase{"A no trailing",
                   RebuildLayout::A,
                   48,
                   true,
                   "Logo",
                   lengthField,
                   true,
                   "abcd",
                   {},
                   Bytes().i32(4).raw("Logo").i32(4).raw("abcd").take(),
                   48,
                   16},
        // Layout A: leading alignment to 16, name padded to a multiple of four of its length,
        // the entry's size ends with the data.
        LayoutCase{
            "A name of 5",
            RebuildLayout::A,
            70,
            true,
            "Intro",
            lengthField,
            true,
            "xyz",
            {},
            Bytes().zeros(10).i32(5).raw("Intro").zeros(3).i32(3).raw("xyz").zeros(13).take(),
            80,
            19},
        // Layout A, an object of a class without a stored name: the bare data, size S.
        LayoutCase{"A unnamed",
                   RebuildLayout::A,
                   36,
                   false,
                   "",
                   {},
                   false,
                   "raw data",
                   {},
                   Bytes().zeros(12).raw("raw data").zeros(8).take(),
                   48,
                   8},
        // Layout B, unnamed: the bare data; the trailing zeros stay outside the object.
        LayoutCase{"B unnamed",
                   RebuildLayout::B,
                   48,
                   false,
                   "",
                   {},
                   false,
                   "raw data",
                   {true, ""},
                   Bytes().raw("raw data").zeros(8).take(),
                   48,
                   8},
        // Layout B starts the object on a multiple of four, so the name alignment counted from the
        // start of the image is the one the reader applies.
        LayoutCase{"B unaligned image",
                   RebuildLayout::B,
                   61,
                   true,
                   "Intro",
                   lengthField,
                   true,
                   "t",
                   {true, ""},
                   Bytes().zeros(3).i32(5).raw("Intro").zeros(3).i32(1).raw("t").zeros(15).take(),
                   64,
                   32},
        // MAGIC 53595322: the data length field says S - 4, all S bytes follow; with "Fix
        // Import" unchecked the name gets no zero byte.
        LayoutCase{"B 53595322",
                   RebuildLayout::B,
                   64,
                   true,
                   "Sys",
                   lengthField,
                   true,
                   "\"SYSTEM",
                   {false, "53595322"},
                   Bytes().i32(3).raw("Sys").i32(3).raw("\"SYSTEM").zeros(14).take(),
                   64,
                   32},
        LayoutCase{"B 53595322 fixed",
                   RebuildLayout::B,
                   64,
                   true,
                   "Sys",
                   lengthField,
                   true,
                   "\"SYSTEM",
                   {true, "53595322"},
                   Bytes().i32(3).raw("Sys").zeros(1).i32(3).raw("\"SYSTEM").zeros(13).take(),
                   64,
                   32},
        // A texture: named, its window follows the name directly, no length field of its own.
        LayoutCase{"B texture",
                   RebuildLayout::B,
                   64,
                   true,
                   "Logo",
                   {},
                   false,
                   "texdata",
                   {true, ""},
                   Bytes().i32(4).raw("Logo").raw("texdata").zeros(1).take(),
                   64,
                   15},
        // A movie texture: the 16 bytes between name and window are kept.
        LayoutCase{
            "A movie",
            RebuildLayout::A,
            64,
            true,
            "Clip",
            std::vector<uint8_t>(16, 7),
            false,
            "ogg",
            {},
            Bytes().i32(4).raw("Clip").raw(std::vector<uint8_t>(16, 7)).raw("ogg").zeros(5).take(),
            64,
            27}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(RebuildLayout, VersionFifteenUsesLayoutA) {
    EXPECT_EQ(rebuildLayoutFor(15), RebuildLayout::A);
    for (int32_t version : {6, 8, 9, 13, 14, 16})
        EXPECT_EQ(rebuildLayoutFor(version), RebuildLayout::B) << version;
}

TEST(RebuildLayout, MagicTableGivesTheNameAlignment) {
    const std::pair<const char*, int> table[] = {
        {"53595322", 0}, {"6E6F633C", 3}, {"302E2522", 2}, {"41422023", 2}, {"49562023", 2},
        {"6F5A2023", 2}, {"75462023", 2}, {"6E552023", 2}, {"6D492023", 2}, {"72502023", 2},
        {"61502023", 2}, {"69422023", 2}, {"65472023", 2}, {"454E2023", 2}, {"69482023", 2},
        {"616E2023", 2}, {"454D4147", 1}, {"", 1},         {"6e6f633c", 1}};
    for (const auto& [magic, zeros] : table)
        EXPECT_EQ(nameAlignmentForMagic(magic), zeros) << magic;
}

TEST(RebuildLayout, MagicAlignmentIsWrittenAfterTheName) {
    const std::vector<uint8_t> data = bytesOf("<conv"), name = bytesOf("Talk");
    const RebuildParts parts{true, name, lengthField, true, data};
    const RebuiltObject rebuilt = rebuildObject(RebuildLayout::B, 32, parts, {false, "6E6F633C"});
    EXPECT_EQ(rebuilt.bytes,
              Bytes().i32(4).raw("Talk").zeros(3).i32(5).raw("<conv").zeros(12).take());
    EXPECT_EQ(rebuilt.objectSize, 32u);
}

} // namespace
