/*
 * Tests reading Unity serialized files. It covers version parsing, the byte reader and writer, and
 * readSerializedFile across formats 9 to 22, with and without type trees and in big-endian order.
 * It covers the readers for textures, texts, audio clips and object names on tree-less release
 * layouts, and the rows listed for each object. It also covers damage reporting, type-tree shape
 * checks, the common string table, and rewriting an entry's window in place. Images are built with
 * SerializedBuilder and object bytes with objectBytesOf from textual trees, so each expected value
 * traces back to what was put in.
 */
#include "assets/SerializedFile.h"
#include "assets/ByteWriter.h"
#include "assets/CommonStrings.h"
#include "assets/ModelRows.h"
#include "assets/ObjectInfo.h"
#include "assets/SerializedFileWriter.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/ClassTrees.h"
#include "fixtures/SerializedBuilder.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using fixtures::audioClipTree;
using fixtures::FieldValues;
using fixtures::objectBytesOf;
using fixtures::SerializedBuilder;
using fixtures::smallTextureTree;
using fixtures::textAssetTree;
using fixtures::textureTreeFor;
using fixtures::typeTreeOf;

// Joins cells 0 to colMagic with '|' between them and no trailing bar. An empty last cell
// therefore leaves the string ending in "|".
std::string cellsOf(const RowCells& row) {
    std::string text;
    for (int column = 0; column <= colMagic; ++column)
        text += std::string(row.cell(column)) + (column < colMagic ? "|" : "");
    return text;
}

// True when any problem message contains the phrase, so a test can check one phrase without
// pinning the whole message.
bool mentions(const std::vector<std::string>& problems, std::string_view what) {
    for (const std::string& problem : problems)
        if (problem.find(what) != std::string::npos)
            return true;
    return false;
}

// Each case gives a text and the parts it must parse to.
TEST(UnityVersion, ParsesTheVersionStringOnce) {
    const struct {
        const char* text;
        int major, minor, patch;
        char type;
        int build;
    } cases[] = {{"2018.1.6f1", 2018, 1, 6, 'f', 1},     {"2022.3.20f1", 2022, 3, 20, 'f', 1},
                 {"5.6.0b11", 5, 6, 0, 'b', 11},         {"5.x.x", 5, 0, 0, 0, 0},
                 {"2022.3.62f3c1", 2022, 3, 62, 'f', 3}, {"", 0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        const UnityVersion v = UnityVersion::parse(c.text);
        EXPECT_EQ(std::tie(v.major, v.minor, v.patch, v.type, v.build),
                  std::tie(c.major, c.minor, c.patch, c.type, c.build))
            << c.text;
    }
    // atLeast compares major, then minor. 2020.2 counts even as an alpha, 2020.1 does not, and
    // 2021.1 does because its major is greater.
    EXPECT_TRUE(UnityVersion::parse("2020.2.0a1").atLeast(2020, 2));
    EXPECT_FALSE(UnityVersion::parse("2020.1.17f1").atLeast(2020, 2));
    EXPECT_TRUE(UnityVersion::parse("2021.1.0f1").atLeast(2020, 2));
}

TEST(ByteReaderWriter, BothByteOrdersAlignmentAndBoundedText) {
    ByteWriter out;
    // Byte layout: u8 at 0, padding to 4, u16BE at 4, u16LE at 6, u64BE at 8, i64LE at 16, "abc"
    // plus zero at 24 to 27, and "open" at 28 to 31 with no terminator.
    out.u8(1).alignTo4().u16BE(0x0203).u16LE(0x0504).u64BE(0x1122334455667788ull);
    out.i64LE(-2).zeroTerminated("abc").text("open");
    ByteReader in(out.bytes());
    EXPECT_EQ(in.readU8(), 1);
    in.alignTo4();
    EXPECT_EQ(in.position(), 4u);
    EXPECT_EQ(in.readU16BE(), 0x0203);
    EXPECT_EQ(in.readU16LE(), 0x0504);
    // From here readU64 reads big-endian, matching the u64BE that was written.
    in.setBigEndian(true);
    EXPECT_EQ(in.readU64(), 0x1122334455667788ull);
    EXPECT_EQ(in.readI64LE(), -2);
    // Read from a copy so the failure cannot move `in`. A limit of 2 is below the three characters
    // before the zero, so it throws, while a limit of 3 succeeds below.
    EXPECT_THROW(ByteReader(in).readZeroTerminated(2), DamagedFileError);
    EXPECT_EQ(in.readZeroTerminated(3), "abc");
    // Asks for "open" with no zero before the data ends.
    EXPECT_THROW(in.readZeroTerminated(100), DamagedFileError); // "open" has no zero byte
    // Still 28 after the failed read, so a throwing readZeroTerminated does not advance the
    // reader.
    EXPECT_EQ(in.position(), 28u);
}

// Every format from 9 to 22 with type trees: the metadata, the entries and the object's fields.
class FormatWithTrees : public ::testing::TestWithParam<int32_t> {};

// For each format, the header is 48 bytes from format 22 on and 20 before. Path ids keep all 64
// bits from format 14 on. Before that, 0x100000001 reads back as 1.
TEST_P(FormatWithTrees, TypesEntriesAndFieldsReadBack) {
    const int32_t format = GetParam();
    SerializedBuilder builder(format, "2019.4.22f1");
    builder.withTypeTrees();
    const int32_t textureType = builder.type(28, typeTreeOf(smallTextureTree));
    const int32_t textType = builder.type(49, typeTreeOf(textAssetTree));
    const auto texture =
        objectBytesOf(typeTreeOf(smallTextureTree),
                      {{"m_Name", std::string("Logo")},
                       {"m_Width", int64_t{256}},
                       {"m_Height", int64_t{128}},
                       {"m_TextureFormat", int64_t{12}},
                       {"m_StreamData.offset", int64_t{4096}},
                       {"m_StreamData.size", int64_t{32768}},
                       {"m_StreamData.path", std::string("archive:/CAB-1/CAB-1.resS")}});
    const auto text =
        objectBytesOf(typeTreeOf(textAssetTree), {{"m_Name", std::string("Intro")},
                                                  {"m_Script", std::string("<?xml version")}});
    builder.object(textureType, texture, 0x100000001).object(textType, text, 7);
    builder.external("library/unity default resources");
    const std::vector<uint8_t> image = builder.build();

    const SerializedFile file = readSerializedFile(image);
    ASSERT_TRUE(file.problems.empty()) << file.problems.front();
    EXPECT_EQ(file.header.formatVersion, format);
    EXPECT_EQ(file.header.size, format >= 22 ? 48u : 20u);
    EXPECT_EQ(file.unityVersion.major, 2019);
    // metadataEnd must equal header size plus metadata size in every format.
    EXPECT_EQ(file.metadataEnd, file.header.size + file.header.metadataSize);
    ASSERT_EQ(file.types.size(), 2u);
    ASSERT_TRUE(file.types[0].tree);
    EXPECT_EQ(file.types[0].tree->nodes.size(), typeTreeOf(smallTextureTree).nodes.size());
    EXPECT_EQ(file.types[0].tree->nodes[1].name, "m_Name");
    ASSERT_EQ(file.objects.size(), 2u);
    EXPECT_EQ(file.objects[0].classId, 28);
    EXPECT_EQ(file.objects[1].classId, 49);
    EXPECT_EQ(file.objects[0].pathId, format >= 14 ? 0x100000001 : 1);
    EXPECT_EQ(file.objects[1].size, text.size());
    ASSERT_EQ(file.externals.size(), 1u);
    EXPECT_EQ(file.externals[0].path, "library/unity default resources");

    const ObjectEntry& textureEntry = file.objects[0];
    // The texture is read with the context of its entry. end equal to the entry size proves the
    // reader consumed exactly the object's bytes.
    const Texture2DInfo info =
        readTexture2D(file.objectBytes(image, textureEntry), contextOf(file, textureEntry));
    EXPECT_EQ(info.name, "Logo");
    EXPECT_EQ(info.width, 256);
    EXPECT_EQ(info.height, 128);
    EXPECT_EQ(info.textureFormat, 12);
    EXPECT_EQ(info.streamData.offset, 4096u);
    EXPECT_EQ(info.streamData.size, 32768u);
    EXPECT_EQ(info.streamData.path, "archive:/CAB-1/CAB-1.resS");
    EXPECT_EQ(info.end, textureEntry.size);

    // Rows list the number, the path with an extension chosen by class, the offset (prefixed by
    // the companion when the data is streamed), the size, the class with its format name, the
    // entry's table position and a magic cell.
    const std::vector<RowCells> rows = fixtures::listRows(image, "level0");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(cellsOf(rows[0]), "1|level0/Logo.tex|resS: 4096|32768|28 (Texture2D - DXT5)|" +
                                    std::to_string(file.objects[0].tablePosition) + "|");
    // m_Name holds a 4-byte length plus "Intro", padded to 12 bytes; then comes m_Script's 4-byte
    // length. So the script bytes start 16 bytes into the object, and 13 is the length of "<?xml
    // version".
    const uint64_t script = file.objects[1].offset + 12 + 4;
    EXPECT_EQ(cellsOf(rows[1]), "2|level0/Intro.xml|" + std::to_string(script) +
                                    "|13|49 (TextAsset)|" +
                                    std::to_string(file.objects[1].tablePosition) + "|6D783F3C");
}

INSTANTIATE_TEST_SUITE_P(SerializedFile, FormatWithTrees,
                         ::testing::Values(9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22));

class StrippedTexture : public ::testing::TestWithParam<const char*> {};

// Each listed release version is read without a tree, once with streamed data (offset, size and
// path) and once with 8 bytes of inline image data. end equal to the object size shows that the
// version's layout matched every field written.
TEST_P(StrippedTexture, ReleaseLayoutOfEachVersionReadsToTheEnd) {
    const UnityVersion version = UnityVersion::parse(GetParam());
    const TypeTree tree = typeTreeOf(textureTreeFor(version));
    for (const bool streamed : {false, true}) {
        FieldValues values{{"m_Name", std::string("earthmap1k")},
                           {"m_Width", int64_t{1024}},
                           {"m_Height", int64_t{512}},
                           {"m_TextureFormat", int64_t{10}},
                           {"m_MipCount", int64_t{11}},
                           {"m_MipmapLimitGroupName", std::string("Group")},
                           {"m_PlatformBlob", std::vector<uint8_t>{1, 2, 3}}};
        if (streamed) {
            values["m_StreamData.offset"] = int64_t{2097280};
            values["m_StreamData.size"] = int64_t{349544};
            values["m_StreamData.path"] = std::string("sharedassets0.assets.resS");
        } else {
            values["image data"] = std::vector<uint8_t>(8, 0xAB);
        }
        const std::vector<uint8_t> object = objectBytesOf(tree, values);
        const ObjectContext stripped{version, 22, false, nullptr};
        // A context with no tree makes readTexture2D use the layout of the given version.
        const Texture2DInfo info = readTexture2D(object, stripped);
        EXPECT_EQ(info.end, object.size()) << GetParam();
        EXPECT_EQ(info.name, "earthmap1k");
        EXPECT_EQ(std::tie(info.width, info.height, info.textureFormat, info.mipCount),
                  std::make_tuple(1024, 512, 10, 11));
        EXPECT_EQ(info.streamData.inCompanion(), streamed);
        EXPECT_EQ(info.imageData.size, streamed ? 0u : 8u);
        EXPECT_EQ(info.streamData.offset, streamed ? 2097280u : 0u);
        // The same bytes through the tree give the same values.
        const Texture2DInfo byTree = readTexture2D(object, {version, 22, false, &tree});
        EXPECT_EQ(std::tie(byTree.width, byTree.textureFormat, byTree.imageData, byTree.end),
                  std::tie(info.width, info.textureFormat, info.imageData, info.end));
    }
}

INSTANTIATE_TEST_SUITE_P(SerializedFile, StrippedTexture,
                         ::testing::Values("5.6.0f3", "2017.1.1f1", "2017.3.0f3", "2018.1.6f1",
                                           "2018.2.0f2", "2019.4.22f1", "2020.1.0f1", "2020.2.2f1",
                                           "2021.3.5f1", "2022.3.20f1"));

TEST(StrippedLayouts, TextAssetPathNameAndAudioClipResource) {
    // A TextAsset tree extended by m_PathName, which objectBytesOf writes as an empty string: a
    // 4-byte length of 0.
    const TypeTree oldText = typeTreeOf(std::string(textAssetTree) + " string:m_PathName:a\n");
    const auto text =
        objectBytesOf(oldText, {{"m_Name", std::string("a")}, {"m_Script", std::string("GAME")}});
    // The 5.5 layout reads m_PathName, so it ends at the full size. The script starts at 12, after
    // the 4-byte length and "a" padded to 8, and covers 4 bytes.
    const TextAssetInfo old = readTextAsset(text, {UnityVersion::parse("5.5.0f3"), 17, false, {}});
    EXPECT_EQ(old.end, text.size());
    EXPECT_EQ(old.script, (ByteRange{12, 4}));
    const TextAssetInfo newer =
        readTextAsset(text, {UnityVersion::parse("2018.1.6f1"), 17, false, {}});
    // The 2018.1 layout has no m_PathName, so it stops 4 bytes earlier.
    EXPECT_EQ(newer.end, text.size() - 4);

    const TypeTree clipTree = typeTreeOf(audioClipTree);
    const auto clip = objectBytesOf(clipTree, {{"m_Name", std::string("burning")},
                                               {"m_Channels", int64_t{2}},
                                               {"m_Frequency", int64_t{44100}},
                                               {"m_Resource.m_Source", std::string("x.resource")},
                                               {"m_Resource.m_Offset", int64_t{33056}},
                                               {"m_Resource.m_Size", int64_t{59680}},
                                               {"m_CompressionFormat", int64_t{1}}});
    // The clip must read the same with no tree (release layout) as through its tree.
    for (const TypeTree* tree : {static_cast<const TypeTree*>(nullptr), &clipTree}) {
        const AudioClipInfo info =
            readAudioClip(clip, {UnityVersion::parse("2022.3.20f1"), 22, false, tree});
        EXPECT_EQ(info.end, clip.size());
        EXPECT_EQ(info.resource.path, "x.resource");
        EXPECT_EQ(std::tie(info.resource.offset, info.resource.size),
                  std::make_tuple(33056u, 59680u));
        EXPECT_EQ(std::tie(info.channels, info.frequency, info.compressionFormat),
                  std::make_tuple(2, 44100, 1));
    }
    // Without a tree, a 4.7.2 clip in format 15 has no known layout and is refused.
    EXPECT_THROW(readAudioClip(clip, {UnityVersion::parse("4.7.2f1"), 15, false, nullptr}),
                 UnsupportedFormatError);
}

TEST(StrippedLayouts, NamesOfGameObjectsAndMonoBehaviours) {
    const ObjectContext modern{UnityVersion::parse("2019.4.1f1"), 21, false, nullptr};
    fixtures::Bytes gameObject;
    // Component count 2 and 24 zero bytes, then the value 5, the name and four single bytes.
    // readObjectName must find "Player" at class 1's position.
    gameObject.i32(2).zeros(24).u32(5).name("Player").u8(0).u8(0).u8(1).u8(0);
    EXPECT_EQ(readObjectName(1, gameObject.view(), modern), "Player");
    fixtures::Bytes behaviour;
    // 12 zero bytes, a byte of 1 with three padding bytes, 12 more zero bytes, then the name.
    // Class 114 finds "Dialogue" 28 bytes in, while class 4 has no name at all.
    behaviour.zeros(12).u8(1).zeros(3).zeros(12).name("Dialogue");
    EXPECT_EQ(readObjectName(114, behaviour.view(), modern), "Dialogue");
    EXPECT_EQ(readObjectName(4, behaviour.view(), modern), std::nullopt); // Transform: no name
}

// Formats 17 and 22 as players write them: no trees; rows by the release layouts.
TEST(ModernRows, StrippedFilesListWithTheSevenCells) {
    for (const int32_t format : {17, 22}) {
        SerializedBuilder builder(format, format == 17 ? "2018.1.6f1" : "2022.3.20f1");
        const int32_t clipType = builder.type(83);
        const int32_t scriptType = builder.type(114, {}, 0);
        const int32_t shaderType = builder.type(48);
        fixtures::Bytes clip;
        // Clip fields, then the resource path, offset 92736, size 36288 and compression 1. The row
        // shows "resource: 92736", 36288 and VORBIS.
        clip.name("水").i32(1).i32(1).i32(22050).i32(16).f32(1.5f).u32(0).i32(0).u32(0);
        clip.name("sharedassets0.resource").u32(92736).u32(0).u32(36288).u32(0).i32(1);
        fixtures::Bytes behaviour;
        // 28 zero bytes and an empty name make 32 bytes. With no name, the row is named from the
        // file and path id 9: "sharedassets0_9.114".
        behaviour.zeros(28).name("");
        builder.object(clipType, clip.take(), 3).object(scriptType, behaviour.take(), 9);
        // An empty name followed by 8 zero bytes. The shader row's window starts after the 4-byte
        // name length and covers the 8 bytes.
        builder.object(shaderType, fixtures::Bytes().name("").zeros(8).take(), 4);
        const std::vector<uint8_t> image = builder.build();
        const TableLocation table = locateObjects(image);
        ASSERT_TRUE(table.model);
        EXPECT_TRUE(table.problems.empty());
        const std::vector<RowCells> rows = fixtures::listRows(image, "sharedassets0");
        ASSERT_EQ(rows.size(), 3u);
        const auto& objects = table.model->objects;
        EXPECT_EQ(cellsOf(rows[0]),
                  "1|sharedassets0/水.fsb|resource: 92736|36288|83 (AudioClip - VORBIS)|" +
                      std::to_string(objects[0].tablePosition) + "|");
        EXPECT_EQ(cellsOf(rows[1]),
                  "2|sharedassets0/sharedassets0_9.114|" + std::to_string(objects[1].offset) +
                      "|32|114 (MonoBehaviour)|" + std::to_string(objects[1].tablePosition) + "|");
        EXPECT_EQ(cellsOf(rows[2]), "3|sharedassets0/sharedassets0_4.shader|" +
                                        std::to_string(objects[2].offset + 4) + "|8|48 (Shader)|" +
                                        std::to_string(objects[2].tablePosition) + "|");
        // The third info text names the version from the header.
        EXPECT_EQ(fileInfoTexts(table)[2],
                  format == 17 ? "Version: 2018.1.6f1" : "Version: 2022.3.20f1");
    }
}

TEST(ModernRows, OlderFormatsWithoutTreesKeepTheTableReader) {
    const fixtures::BuiltAssets built =
        fixtures::AssetsBuilder(15, "5.0.2f1").add(1, {0, 0, 0, 0}).build();
    // A format-15 image without trees gets no model here, so the older table reader keeps handling
    // it.
    EXPECT_FALSE(locateObjects(built.bytes).model);
}

TEST(ModelDamage, NewerFormatIsRefusedByNumber) {
    std::vector<uint8_t> image = SerializedBuilder(22, "6000.4.0f1").build();
    // Byte 11 is the last byte of the big-endian format number, so the image now claims format 23.
    image[11] = 23;
    const TableLocation table = locateObjects(image);
    EXPECT_EQ(table.readableCount, 0);
    EXPECT_TRUE(mentions(table.problems, "format version 23 is newer than the supported versions"));
}

// Writes 0x7FFFFFF0 (2147483632) as the type count, and then as the object count. The problem must
// name that count and the position it was read at.
TEST(ModelDamage, AbsurdCountsNameTheirPositionAndAllocateNothing) {
    SerializedBuilder builder(22, "2022.3.20f1");
    const int32_t type = builder.type(49);
    builder.object(type, fixtures::Bytes().name("a").name("b").take());
    const std::vector<uint8_t> good = builder.build();
    for (const auto& [position, what] :
         {std::pair{builder.typeCountPosition(), "type count"},
          std::pair{builder.objectCountPosition(), "object count"}}) {
        std::vector<uint8_t> image = good;
        fixtures::putI32LE(image, position, 0x7FFFFFF0);
        const SerializedFile file = readSerializedFile(image);
        EXPECT_TRUE(mentions(file.problems, std::string(what) + " 2147483632 at position " +
                                                std::to_string(position)))
            << (file.problems.empty() ? "" : file.problems.front());
    }
}

TEST(ModelDamage, BadTypeIndexAndObjectOutsideTheFileAreRowProblems) {
    SerializedBuilder builder(17, "2018.1.6f1");
    const int32_t type = builder.type(49);
    builder.object(type, fixtures::Bytes().name("one").name("x").take());
    builder.object(type, fixtures::Bytes().name("two").name("y").take());
    std::vector<uint8_t> image = builder.build();
    // Format-17 entries are 20 bytes each: an 8-byte path id, then offset, size and type index of
    // 4 bytes each. This is the second entry; its type index is at +16 and its offset at +8.
    const std::size_t second = builder.firstEntryPosition() + 20;
    fixtures::putI32LE(image, second + 16, 5); // type index 5 of 1
    TableLocation table = locateObjects(image);
    ASSERT_EQ(table.readableCount, 2);
    EXPECT_TRUE(buildListedRow(image, table, 1, "l").problem.empty());
    // Only the damaged entry gets a problem, and its row still carries its number.
    const ObjectRow bad = buildListedRow(image, table, 2, "l");
    EXPECT_NE(bad.problem.find("type 5"), std::string::npos) << bad.problem;
    EXPECT_EQ(bad.cells.cell(colNumber), "2");

    // Restores a valid type index, then moves the offset past the end to get the other row
    // problem.
    fixtures::putI32LE(image, second + 16, 0);
    fixtures::putI32LE(image, second + 8, 1 << 30); // offset far past the end
    table = locateObjects(image);
    EXPECT_NE(buildListedRow(image, table, 2, "l").problem.find("outside the file"),
              std::string::npos);
}

TEST(ModelDamage, TruncatedMetadataKeepsTheEntriesReadBefore) {
    SerializedBuilder builder(21, "2019.4.18f1");
    const int32_t type = builder.type(21);
    for (int i = 0; i < 3; ++i)
        builder.object(type, fixtures::Bytes().name("m").take());
    std::vector<uint8_t> image = builder.build();
    // Rewrites the metadata size at position 0 so that header (20 bytes) plus metadata ends 4
    // bytes into the third entry. Only two entries are read, and the problem says so.
    fixtures::putI32BE(image, 0,
                       static_cast<int32_t>(builder.firstEntryPosition() + 2 * 20 + 4 - 20));
    const SerializedFile file = readSerializedFile(image);
    EXPECT_EQ(file.objects.size(), 2u);
    EXPECT_TRUE(mentions(file.problems, "2 entries are listed"));
}

TEST(ModelDamage, TreesOfTheWrongShapeAreRefused) {
    TypeTree tree = typeTreeOf(smallTextureTree);
    // Removing node 3, or letting node 4 jump a level, breaks the tree's shape, and
    // checkTypeTreeShape throws.
    tree.nodes.erase(tree.nodes.begin() + 3); // the char data of m_Name's array
    EXPECT_THROW(checkTypeTreeShape(tree, 0), DamagedFileError);
    TypeTree skipping = typeTreeOf(smallTextureTree);
    skipping.nodes[4].level = 4;
    EXPECT_THROW(checkTypeTreeShape(skipping, 0), DamagedFileError);

    const TypeTree good = typeTreeOf(textAssetTree);
    std::vector<uint8_t> object =
        objectBytesOf(good, {{"m_Name", std::string("n")}, {"m_Script", std::string("abc")}});
    // m_Name "n" takes 8 bytes, so m_Script's length is at 8. A length of 1000 overruns the
    // object, and the error must name the field's position "+8".
    fixtures::putI32LE(object, 8, 1000); // script length past the end
    try {
        ObjectFields::read(good, object, false);
        ADD_FAILURE() << "a length past the end was read";
    } catch (const DamagedFileError& error) {
        EXPECT_NE(std::string(error.what()).find("+8"), std::string::npos) << error.what();
    }
}

// The managers of a Unity 4 web player are empty objects whose trees are their root alone; a
// field of a type of unknown size inside a class is still damage.
TEST(TypeTrees, AClassWithoutFieldsIsAnEmptyObject) {
    SerializedBuilder builder(9, "4.0.0f7");
    builder.withTypeTrees();
    // The manager's tree is its root alone, and its objects are empty.
    const int32_t manager = builder.type(6, typeTreeOf("GlobalGameManager:Base\n"));
    const int32_t text = builder.type(49, typeTreeOf(textAssetTree));
    builder.object(manager, {}, 1);
    builder.object(text,
                   objectBytesOf(typeTreeOf(textAssetTree),
                                 {{"m_Name", std::string("n")}, {"m_Script", std::string("x")}}),
                   2);
    builder.object(manager, {}, 3);
    const std::vector<uint8_t> image = builder.build();
    const TableLocation table = locateObjects(image);
    ASSERT_TRUE(table.model);
    EXPECT_TRUE(table.problems.empty());
    // Each entry must list without a problem. Entries 1 and 3 show class 6 under its class name.
    for (int32_t entry = 1; entry <= 3; ++entry) {
        const ObjectRow row = buildListedRow(image, table, entry, "web");
        EXPECT_EQ(row.problem, "") << entry;
        if (entry != 2) {
            EXPECT_EQ(row.cells.cell(colType), "6 (GlobalGameManager)") << entry;
        }
    }

    // A field whose type has no known size inside a class is damage, and the error names it.
    const TypeTree inner = typeTreeOf("Thing:Base\n Mystery:odd\n");
    const std::vector<uint8_t> bytes = {1, 2, 3, 4};
    try {
        ObjectFields::read(inner, bytes, false);
        ADD_FAILURE() << "a field of unknown size was read";
    } catch (const DamagedFileError& error) {
        EXPECT_NE(std::string(error.what()).find("'Mystery' of unknown size"), std::string::npos)
            << error.what();
    }
}

// Only a TypelessData leaf starts with its length; one with children of its own is walked by them,
// so its content never starts past its end.
TEST(TypeTrees, ATypelessDataWithChildrenIsPlacedByThem) {
    TypeTree tree = typeTreeOf(R"(Thing:Base
 Blob:odd
  bool:flag
 int:after
)");
    // Renames the middle node to TypelessData while it keeps its bool child, and clears the tree's
    // links.
    tree.nodes[1].type = "TypelessData";
    tree.links = {};
    // The 1 is the flag inside Blob, and the next four bytes are "after" = 7. If Blob were read as
    // starting with a length, "after" would not read 7 and the field bounds would break.
    const std::vector<uint8_t> object = {1, 7, 0, 0, 0};
    const ObjectFields fields = ObjectFields::read(tree, object, false);
    EXPECT_EQ(fields.end(), object.size());
    for (const FieldPlace& place : fields.fields()) {
        EXPECT_LE(place.start, place.contentStart) << place.path;
        EXPECT_LE(place.contentStart, place.end) << place.path;
    }
    EXPECT_EQ(fields.integer("after"), 7);
}

// A known offset must give the string at that offset, and one past the table gives nullopt.
TEST(TypeTrees, CommonStringsAtTheirEngineOffsets) {
    EXPECT_EQ(commonString(0), "AABB");
    EXPECT_EQ(commonString(427), "m_Name");
    EXPECT_EQ(commonString(840), "string");
    EXPECT_EQ(commonString(947), "unsigned long long");
    EXPECT_EQ(commonString(1152), "FileSize");
    EXPECT_EQ(commonString(1161), "Hash128");
    EXPECT_EQ(commonString(100000), std::nullopt);
}

} // namespace
} // namespace tarnwick

namespace tarnwick {
namespace {

// An entry rewritten in place reads back with its new window, in every entry layout.
TEST(SerializedFileWriter, EntryWindowAndFileSizeReadBack) {
    // The second entry's window is moved 8 bytes past the image's end with size 40, and the
    // header's file size is set to match. The offset, size and file size must read back, while the
    // first entry and the path id stay as they were, in each entry layout.
    for (const int32_t format : {9, 14, 15, 17, 21, 22}) {
        SerializedBuilder builder(format, "2019.4.22f1");
        builder.withTypeTrees();
        const int32_t type = builder.type(49, typeTreeOf(textAssetTree));
        const auto text = objectBytesOf(typeTreeOf(textAssetTree), {{"m_Name", std::string("a")}});
        builder.object(type, text).object(type, text);
        std::vector<uint8_t> image = builder.build();
        const SerializedFile before = readSerializedFile(image);
        const uint64_t appended = image.size() + 8;
        writeEntryWindow(image, before, before.objects[1], appended, 40);
        writeFileSize(image, before, appended + 40);
        const SerializedFile after = readSerializedFile(image);
        EXPECT_EQ(after.objects[1].offset, appended) << format;
        EXPECT_EQ(after.objects[1].size, 40u);
        EXPECT_EQ(after.objects[0].offset, before.objects[0].offset);
        EXPECT_EQ(after.objects[1].pathId, before.objects[1].pathId);
        EXPECT_EQ(after.header.fileSize, appended + 40);
        // An entry window at offset 0 is refused with DamagedFileError.
        EXPECT_THROW(writeEntryWindow(image, before, before.objects[1], 0, 1), DamagedFileError);
    }
}

} // namespace
} // namespace tarnwick

namespace tarnwick {
namespace {

// Reference types (format 20 on) follow the externals; from format 21 they name their class.
TEST(SerializedFile, ReferenceTypesAndTheUserInformationAfterThem) {
    // From format 20 the reference types follow the externals. Format 21 adds the class and
    // assembly names that the builder writes as "Class" and "Assembly". The script type's local id
    // 42 must read back after them.
    for (const int32_t format : {20, 21, 22}) {
        SerializedBuilder builder(format, "2020.2.2f1");
        builder.withTypeTrees();
        const int32_t type = builder.type(114, typeTreeOf(textAssetTree), 0);
        builder.refType(114, typeTreeOf(textAssetTree)).refType(114, typeTreeOf(smallTextureTree));
        builder.object(type, objectBytesOf(typeTreeOf(textAssetTree), {})).scriptType(1, 42);
        const SerializedFile file = readSerializedFile(builder.build());
        ASSERT_TRUE(file.problems.empty()) << file.problems.front();
        ASSERT_EQ(file.refTypes.size(), 2u) << format;
        ASSERT_TRUE(file.refTypes[1].tree);
        EXPECT_EQ(file.refTypes[1].tree->nodes.size(), typeTreeOf(smallTextureTree).nodes.size());
        EXPECT_EQ(file.refTypes[0].className, format >= 21 ? "Class" : "");
        EXPECT_EQ(file.refTypes[0].assemblyName, format >= 21 ? "Assembly" : "");
        ASSERT_EQ(file.scriptTypes.size(), 1u);
        EXPECT_EQ(file.scriptTypes[0].localId, 42);
        EXPECT_EQ(file.objects[0].classId, 114);
        // The reader must end exactly at the end of the metadata even with these extra tables.
        EXPECT_EQ(file.metadataEnd, file.header.size + file.header.metadataSize);
    }
}

} // namespace
} // namespace tarnwick

namespace tarnwick {
namespace {

// The endianness byte switches the metadata and the objects to big-endian.
TEST(SerializedFile, BigEndianMetadataTreesAndObjects) {
    // Every format, with and without trees, is built with the big-endian flag, and the objects are
    // written big-endian (objectBytesOf's last argument).
    for (const bool trees : {false, true}) {
        for (const int32_t format : {15, 17, 22}) {
            SerializedBuilder builder(format, "2019.4.22f1");
            builder.bigEndian().withTypeTrees(trees);
            const TypeTree tree = typeTreeOf(smallTextureTree);
            const int32_t type = builder.type(28, tree);
            builder.object(type,
                           objectBytesOf(tree,
                                         {{"m_Name", std::string("Logo")},
                                          {"m_Width", int64_t{256}},
                                          {"m_TextureFormat", int64_t{12}},
                                          {"m_StreamData.offset", int64_t{4096}},
                                          {"m_StreamData.size", int64_t{300}},
                                          {"m_StreamData.path", std::string("a.resS")}},
                                         true),
                           0x0102030405);
            const std::vector<uint8_t> image = builder.build();
            const SerializedFile file = readSerializedFile(image);
            ASSERT_TRUE(file.problems.empty()) << file.problems.front();
            EXPECT_TRUE(file.header.bigEndian);
            ASSERT_EQ(file.objects.size(), 1u);
            // A path id with five significant bytes reads back intact only if its byte order is
            // honoured.
            EXPECT_EQ(file.objects[0].pathId, 0x0102030405);
            EXPECT_EQ(file.objects[0].classId, 28);
            EXPECT_EQ(file.treeOf(file.objects[0]) != nullptr, trees);
            // Without trees, treeOf gives null and the texture's fields are not read.
            if (!trees)
                continue;
            const Texture2DInfo info = readTexture2D(file.objectBytes(image, file.objects[0]),
                                                     contextOf(file, file.objects[0]));
            EXPECT_EQ(std::tie(info.name, info.width, info.textureFormat),
                      std::make_tuple(std::string("Logo"), 256, 12));
            EXPECT_EQ(info.streamData.offset, 4096u);
            EXPECT_EQ(info.streamData.size, 300u);
        }
    }
}

} // namespace
} // namespace tarnwick
