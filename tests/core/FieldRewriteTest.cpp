/*
 * Tests that rewriteField replaces the bytes of one field and rebuilds the rest of the object, and
 * that writeIntegerField overwrites an integer in place. Each test builds an object from a type
 * tree with the fixtures, then parses the result again with ObjectFields::read. It checks the
 * replaced content, the value of every other field, the parse end and the alignment of later
 * fields. Paths reach nested fields with dots, as in "m_StreamData.path". Fields that are absent
 * or hold no byte content, and integers too wide for their field, must throw
 * UnsupportedFormatError.
 */
#include "assets/FieldRewrite.h"
#include "assets/AssetsErrors.h"
#include "assets/ObjectFields.h"
#include "fixtures/ClassTrees.h"
#include "fixtures/SerializedBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace tarnwick;
using fixtures::objectBytesOf;
using fixtures::typeTreeOf;

// Fields after the replaced one that a wrong alignment would move: a byte, an aligned string, an
// array of structs and a number at the end.
constexpr const char* textWithTail = R"(TextAsset:Base
 string:m_Name:a
 string:m_Script:a
 bool:m_Flag:a
 vector:m_Pairs
  Array:Array:A
   int:size
   Pair:data
    SInt16:first
    UInt8:second:a
 string:m_PathName:a
 UInt64:m_Last
)";

// Copies the characters one by one into bytes and adds no terminator, so a length prefix written
// from this counts only the visible characters.
std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Returns the payload bytes of the field at path as a string, cut out of object by the range
// content() reports. The range is taken with value(), so the path must have content.
std::string contentOf(const ObjectFields& fields, std::span<const uint8_t> object,
                      std::string_view path) {
    const ByteRange range = fields.content(path).value();
    return {object.begin() + static_cast<std::ptrdiff_t>(range.offset),
            object.begin() + static_cast<std::ptrdiff_t>(range.offset + range.size)};
}

// Each parameter is the new length of m_Script and whether the object is big-endian.
class RewriteLengths : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {};

TEST_P(RewriteLengths, TheReplacedFieldTakesTheNewBytesAndEveryOtherFieldKeepsItsValue) {
    const auto [length, bigEndian] = GetParam();
    const TypeTree tree = typeTreeOf(textWithTail);
    const std::vector<uint8_t> object = objectBytesOf(tree,
                                                      {{"m_Name", std::string("Dialog")},
                                                       {"m_Script", std::string("abcde")},
                                                       {"m_Flag", int64_t{1}},
                                                       {"m_PathName", std::string("Assets/x.txt")},
                                                       {"m_Last", int64_t{0x0102030405060708}}},
                                                      bigEndian);
    // Each position gets 'a' + i % 26, so a shift by any count below 26 shows up as a mismatch.
    // The 'q' fill is always overwritten.
    std::string text(length, 'q');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    const std::vector<uint8_t> rebuilt =
        rewriteField(tree, object, bigEndian, "m_Script", bytesOf(text));
    const ObjectFields fields = ObjectFields::read(tree, rebuilt, bigEndian);
    // An end equal to the size means the parser used every rebuilt byte, with no padding missing
    // or left over after the tail.
    EXPECT_EQ(fields.end(), rebuilt.size());
    EXPECT_EQ(contentOf(fields, rebuilt, "m_Script"), text);
    EXPECT_EQ(fields.text("m_Name"), "Dialog");
    EXPECT_EQ(fields.integer("m_Flag"), 1);
    EXPECT_EQ(fields.text("m_PathName"), "Assets/x.txt");
    EXPECT_EQ(fields.integer("m_Last"), 0x0102030405060708);
    // m_PathName is an aligned string, so the UInt64 after it must start on a multiple of 4
    // whatever length m_Script took.
    EXPECT_EQ(fields.find("m_Last")->start % 4, 0u) << "aligned after the path name";
    // Bytes before the replaced field are copied unchanged.
    const FieldPlace* script = fields.find("m_Script");
    // script->start is where m_Script begins. Everything before it, m_Name included, must match
    // the source byte for byte.
    EXPECT_TRUE(std::equal(object.begin(), object.begin() + script->start, rebuilt.begin()));
}

// The lengths cover remainders 0, 1 and 3 modulo 4 for the padding after m_Script, plus a long
// value. Combine runs each of them in both byte orders, 14 cases in all.
INSTANTIATE_TEST_SUITE_P(Lengths, RewriteLengths,
                         ::testing::Combine(::testing::Values(0, 1, 3, 4, 5, 7, 300),
                                            ::testing::Bool()));

TEST(RewriteField, ElementsOfAnArrayOfStructsAreCopiedOneByOne) {
    // Two pairs stored by hand after the flag: count, then SInt16 + UInt8 + alignment each.
    TypeTree tree = typeTreeOf(textWithTail);
    std::vector<uint8_t> object = objectBytesOf(tree, {{"m_Script", std::string("xy")}});
    const ObjectFields before = ObjectFields::read(tree, object, false);
    // No pairs were given to the fixture, so m_Pairs holds only its 4-byte count here. That count
    // is replaced below by a count of 2 and two elements.
    const std::size_t countAt = before.find("m_Pairs")->start;
    // The little-endian count is 2. Each pair is the SInt16 0x2211, then the UInt8 0x33 (or 0x5544
    // and 0x66), then one pad byte to reach 4, 12 bytes in total.
    const std::vector<uint8_t> pairs = {2, 0, 0, 0, 0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0};
    object.erase(object.begin() + static_cast<std::ptrdiff_t>(countAt),
                 object.begin() + static_cast<std::ptrdiff_t>(countAt + 4));
    object.insert(object.begin() + static_cast<std::ptrdiff_t>(countAt), pairs.begin(),
                  pairs.end());
    const std::vector<uint8_t> rebuilt =
        rewriteField(tree, object, false, "m_Script", bytesOf("z"));
    const ObjectFields after = ObjectFields::read(tree, rebuilt, false);
    const FieldPlace* copied = after.find("m_Pairs");
    // The copied array must keep its 12 bytes, so each element keeps its own padding instead of
    // being packed.
    ASSERT_EQ(copied->end - copied->start, pairs.size());
    EXPECT_TRUE(std::equal(pairs.begin(), pairs.end(), rebuilt.begin() + copied->start));
}

// The second rewrite works on the output of the first. This shows that a 21-byte payload, not a
// multiple of 4, still leaves the nested fields readable.
TEST(RewriteField, TypelessDataAndNestedStringsAreReplaced) {
    const TypeTree tree = typeTreeOf(fixtures::smallTextureTree);
    const std::vector<uint8_t> object =
        objectBytesOf(tree, {{"m_Name", std::string("Logo")},
                             {"m_Width", int64_t{4}},
                             {"image data", std::vector<uint8_t>{1, 2, 3}},
                             {"m_StreamData.size", int64_t{9}},
                             {"m_StreamData.path", std::string("a.resS")}});
    const std::vector<uint8_t> pixels(21, 0xEE);
    const std::vector<uint8_t> withPixels = rewriteField(tree, object, false, "image data", pixels);
    const std::vector<uint8_t> rebuilt =
        rewriteField(tree, withPixels, false, "m_StreamData.path", bytesOf("level1.assets.resS"));
    const ObjectFields fields = ObjectFields::read(tree, rebuilt, false);
    EXPECT_EQ(fields.end(), rebuilt.size());
    // content() measures only the payload, so the size is the 21 pixel bytes without any length
    // prefix.
    EXPECT_EQ(fields.content("image data")->size, 21u);
    EXPECT_EQ(fields.text("m_StreamData.path"), "level1.assets.resS");
    EXPECT_EQ(fields.integer("m_StreamData.size"), 9);
    EXPECT_EQ(fields.integer("m_Width"), 4);
}

// A bool, a vector, an absent field and the array inside the vector are all refused, each reported
// by its path.
TEST(RewriteField, FieldsThatAreNotBytesAreRefused) {
    const TypeTree tree = typeTreeOf(textWithTail);
    const std::vector<uint8_t> object = objectBytesOf(tree, {});
    for (const char* path : {"m_Flag", "m_Pairs", "m_Missing", "m_Pairs.Array"})
        EXPECT_THROW(rewriteField(tree, object, false, path, bytesOf("x")), UnsupportedFormatError)
            << path;
}

// writeIntegerField changes object in place. 0x123456789 needs more than 32 bits, so it fits
// m_StreamData.offset but 1 << 33 must not fit m_Width. m_Height proves that neighbouring fields
// are untouched. m_Name is refused because it is a string.
TEST(WriteIntegerField, WritesInTheObjectsByteOrderAndRefusesValuesThatDoNotFit) {
    const TypeTree tree = typeTreeOf(fixtures::smallTextureTree);
    for (const bool bigEndian : {false, true}) {
        std::vector<uint8_t> object = objectBytesOf(tree, {{"m_Height", int64_t{8}}}, bigEndian);
        writeIntegerField(tree, object, bigEndian, "m_Width", 2048);
        writeIntegerField(tree, object, bigEndian, "m_StreamData.offset", 0x123456789);
        const ObjectFields fields = ObjectFields::read(tree, object, bigEndian);
        EXPECT_EQ(fields.integer("m_Width"), 2048);
        EXPECT_EQ(fields.integer("m_Height"), 8);
        EXPECT_EQ(fields.integer("m_StreamData.offset"), 0x123456789);
        EXPECT_THROW(writeIntegerField(tree, object, bigEndian, "m_Width", int64_t{1} << 33),
                     UnsupportedFormatError);
        EXPECT_THROW(writeIntegerField(tree, object, bigEndian, "m_Name", 1),
                     UnsupportedFormatError);
    }
}

} // namespace
