/*
 * Tests extraction from files read through a class-tree model: a level built with type trees holds
 * textures streamed from or kept in the object, a text, sound clips, a font and a material, with
 * companion files on an in-memory disk. Each test extracts rows and checks the written files, the
 * log and that a missing companion costs only its own row or conversion. `levelOfFormat` builds
 * the level, the fixture puts it and its companions on disk, locates the model and lists rows;
 * `context` ties them into an extraction context. Later tests call the model functions directly on
 * 1-based entry numbers.
 */
#include "assets/AssetsErrors.h"
#include "assets/Companions.h"
#include "assets/FileSystem.h"
#include "assets/ModelObjects.h"
#include "assets/ModelRows.h"
#include "export/Extraction.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/ClassTrees.h"
#include "fixtures/SerializedBuilder.h"
#include "imaging/PvrImage.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace tarnwick;
using fixtures::audioClipTree;
using fixtures::objectBytesOf;
using fixtures::SerializedBuilder;
using fixtures::textAssetTree;
using fixtures::typeTreeOf;

// Tree text for Texture2D as the fixture parses it: one field per line, depth by leading spaces,
// then type, name and an optional flag.
const char* const textureTree = R"(Texture2D:Base
 string:m_Name:a
 int:m_Width
 int:m_Height
 int:m_TextureFormat
 int:m_MipCount
 TypelessData:image data:a
 StreamingInfo:m_StreamData
  UInt64:offset
  unsigned int:size
  string:path:a
)";

// Font tree whose font data is a byte array, the part the font extraction writes out.
const char* const fontTree = R"(Font:Base
 string:m_Name:a
 vector:m_FontData:a
  Array:Array:A
   int:size
   char:data
)";

std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Bytes counting up from `first`, wrapping at 256, so any slice can be told from another.
std::vector<uint8_t> counting(std::size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// A level with trees of format `format`: a BC7 texture streamed from level0.resS, an RGBA32
// texture kept in the object, a texture whose companion is missing, a text, a streamed clip, a
// clip whose companion is missing, an OpenType font and a material.
struct Level {
    // The built level; the other fields keep the payloads the tests compare against.
    std::vector<uint8_t> image;
    std::vector<uint8_t> bc7Pixels = counting(64, 0);    // 8 x 8: four 16-byte blocks
    std::vector<uint8_t> rgbaPixels = counting(16, 100); // 2 x 2
    std::vector<uint8_t> bank = bytesOf("FSB5 bank of a clip");
    std::vector<uint8_t> fontData = bytesOf("OTTO font tables");
};

// Object path IDs 1 to 8 follow the order of the comment above, and the listed rows come out in
// that order.
Level levelOfFormat(int32_t formatVersion) {
    Level level;
    SerializedBuilder builder(formatVersion, "2019.4.22f1");
    builder.withTypeTrees();
    const int32_t texture = builder.type(28, typeTreeOf(textureTree));
    const int32_t text = builder.type(49, typeTreeOf(textAssetTree));
    const int32_t clip = builder.type(83, typeTreeOf(audioClipTree));
    const int32_t font = builder.type(128, typeTreeOf(fontTree));
    const int32_t material = builder.type(21, typeTreeOf("Material:Base\n string:m_Name:a\n"));
    // Textures of format 4 are 2 x 2, all others 8 x 8; every texture names offset 16 in its
    // stream, and `size` 0 with an empty path marks pixels kept in the object.
    const auto textureObject = [&](const char* name, int64_t format, const std::string& path,
                                   std::vector<uint8_t> inside, int64_t size) {
        return objectBytesOf(typeTreeOf(textureTree), {{"m_Name", std::string(name)},
                                                       {"m_Width", int64_t{format == 4 ? 2 : 8}},
                                                       {"m_Height", int64_t{format == 4 ? 2 : 8}},
                                                       {"m_TextureFormat", format},
                                                       {"m_MipCount", int64_t{1}},
                                                       {"image data", std::move(inside)},
                                                       {"m_StreamData.offset", int64_t{16}},
                                                       {"m_StreamData.size", size},
                                                       {"m_StreamData.path", path}});
    };
    // A clip's resource covers the whole bank, so `m_Size` is the bank's length (19 bytes).
    const auto clipObject = [&](const char* name, const std::string& source) {
        return objectBytesOf(typeTreeOf(audioClipTree),
                             {{"m_Name", std::string(name)},
                              {"m_Resource.m_Source", source},
                              {"m_Resource.m_Offset", int64_t{0}},
                              {"m_Resource.m_Size", int64_t(level.bank.size())},
                              {"m_CompressionFormat", int64_t{1}}});
    };
    builder.object(texture, textureObject("Sky", 25, "archive:/CAB-1/level0.resS", {}, 64), 1)
        .object(texture, textureObject("Dot", 4, "", level.rgbaPixels, 0), 2)
        .object(texture, textureObject("Lost", 25, "gone.resS", {}, 64), 3)
        .object(
            text,
            objectBytesOf(typeTreeOf(textAssetTree), {{"m_Name", std::string("Intro")},
                                                      {"m_Script", std::string("Hello there")}}),
            4)
        .object(clip, clipObject("Wind", "level0.resource"), 5)
        .object(clip, clipObject("Rain", "gone.resource"), 6)
        .object(font,
                objectBytesOf(typeTreeOf(fontTree),
                              {{"m_Name", std::string("Serif")}, {"m_FontData", level.fontData}}),
                7)
        .object(material,
                objectBytesOf(typeTreeOf("Material:Base\n string:m_Name:a\n"),
                              {{"m_Name", std::string("Stone")}}),
                8);
    level.image = builder.build();
    return level;
}

class ModelExtraction : public ::testing::TestWithParam<int32_t> {
  protected:
    // The resS companion starts with 16 filler bytes so the BC7 pixels sit at offset 16, where the
    // Sky texture's stream info points; gone.resS and gone.resource are never written.
    void SetUp() override {
        disk_.put("/g/level0", level_.image);
        std::vector<uint8_t> resS(16, 0xEE);
        resS.insert(resS.end(), level_.bc7Pixels.begin(), level_.bc7Pixels.end());
        disk_.put("/g/level0.resS", resS);
        disk_.put("/g/level0.resource", level_.bank);
        table_ = locateObjects(level_.image);
        for (const RowCells& cells : fixtures::listRows(level_.image, "level0"))
            rows_.push_back(rowTextsOf(cells));
    }

    // The log sink collects per-row lines, the message sink any window messages; the model and
    // companions make the extraction read objects through the tree.
    ExtractionContext context() {
        return {level_.image,
                "Version: 2019.4.22f1",
                {},
                {OutputFolder{"/out", "level0"}, disk_,
                 ExtractionSink{[this](const std::string& line) { log_ += line + "\n"; },
                                [this](const std::string& text) { messages_ += text + "\n"; }}},
                Argb4444Order::Argb,
                table_.model.get(),
                &companions_};
    }

    std::vector<uint8_t> written(const std::string& relative) {
        return disk_.readFile("/out/" + relative);
    }

    // Built from the suite's format parameter before `SetUp` runs, as a member initialiser.
    Level level_ = levelOfFormat(GetParam());
    fixtures::MemoryFileSystem disk_;
    // Companion paths are resolved beside /g/level0, which is why archive: and plain names both
    // land in /g.
    DiskCompanions companions_{disk_, "/g/level0"};
    TableLocation table_;
    std::vector<RowTexts> rows_;
    std::string log_, messages_;
};

TEST_P(ModelExtraction, EveryClassGoesToItsFileAndBadCompanionsAreRowMessages) {
    ASSERT_TRUE(table_.model);
    ASSERT_EQ(rows_.size(), 8u);
    EXPECT_EQ(rows_[0].type, "28 (Texture2D - BC7)");
    // The offset column of a streamed row shows the companion position, not an offset in the
    // assets file.
    EXPECT_EQ(rows_[0].offset, "resS: 16");

    extractAll(context(), rows_);

    // The streamed BC7 texture: its object as .tex, a DX10 DDS whose pixels are the companion's.
    const std::vector<uint8_t> sky = written("level0/Sky.tex.dds");
    ASSERT_EQ(sky.size(), dds::dx10HeaderSize + 64);
    // The DDS is a DX10 header followed by exactly the 64 companion bytes read from offset 16.
    EXPECT_EQ(std::vector<uint8_t>(sky.begin() + dds::dx10HeaderSize, sky.end()), level_.bc7Pixels);
    const auto skyObject = table_.model->objectBytes(level_.image, table_.model->objects[0]);
    EXPECT_EQ(written("level0/Sky.tex"), std::vector<uint8_t>(skyObject.begin(), skyObject.end()));
    EXPECT_TRUE(loadTextureFile(sky).decoded());

    // The RGBA32 texture kept in its object decodes to its own pixels.
    const LoadedImage dot = loadTextureFile(written("level0/Dot.tex.dds"));
    ASSERT_TRUE(dot.decoded());
    // The pixel is packed with A in the high byte, then R, G and B: 0x67 0x64 0x65 0x66.
    EXPECT_EQ(dot.image.at(0, 0), 0x67646566u); // R 100, G 101, B 102, A 103

    EXPECT_EQ(written("level0/Intro.txt"), bytesOf("Hello there"));
    EXPECT_EQ(written("level0/Wind.fsb"), level_.bank);
    EXPECT_EQ(written("level0/Serif.font_raw.otf"), level_.fontData);
    const auto stone = table_.model->objectBytes(level_.image, table_.model->objects[7]);
    EXPECT_EQ(written("level0/Stone.mat"), std::vector<uint8_t>(stone.begin(), stone.end()));

    // A missing companion costs the conversion or the row, never the rest.
    EXPECT_TRUE(disk_.exists("/out/level0/Lost.tex"));
    EXPECT_FALSE(disk_.exists("/out/level0/Lost.tex.dds"));
    EXPECT_NE(log_.find("Cannot convert 'level0/Lost.tex': the companion file"), std::string::npos)
        << log_;
    EXPECT_FALSE(disk_.exists("/out/level0/Rain.fsb"));
    EXPECT_NE(log_.find("Cannot extract 'level0/Rain.fsb': the companion file /g/gone.resource"),
              std::string::npos)
        << log_;
    // The SIZE field of the log line is the clip's 19-byte bank.
    EXPECT_NE(log_.find("Extract:   TYPE=83 OFFSET=00000000 SIZE=19 ->level0/Wind.fsb"),
              std::string::npos)
        << log_;
    // No window message is raised; both failures are reported only as log lines.
    EXPECT_TRUE(messages_.empty()) << messages_;
}

// A streamed row copies just its companion range, so Sky.tex here holds the 64 pixel bytes and not
// the object.
TEST_P(ModelExtraction, StreamedRowsCopyTheirCompanionRange) {
    EXPECT_EQ(extractStreamedRow(context(), rows_[0]), "level0/Sky.tex");
    EXPECT_EQ(written("level0/Sky.tex"), level_.bc7Pixels);
    EXPECT_EQ(extractStreamedRow(context(), rows_[4]), "level0/Wind.fsb");
    EXPECT_EQ(written("level0/Wind.fsb"), level_.bank);
    try {
        // A text row has no companion range and is refused with a damaged-file error naming where
        // its data lies.
        extractStreamedRow(context(), rows_[3]);
        ADD_FAILURE() << "a text was copied from a companion";
    } catch (const DamagedFileError& error) {
        EXPECT_NE(std::string(error.what()).find("its data lies in the assets file"),
                  std::string::npos);
    }
    // The Rain clip's companion does not exist, which surfaces as a file I/O error.
    EXPECT_THROW(extractStreamedRow(context(), rows_[5]), FileIoError);
}

TEST_P(ModelExtraction, UnconvertedWhenTheOptionsSaySo) {
    // Turning off conversion and the font fix keeps the raw .tex and skips the .otf, and with no
    // conversion the Lost texture logs nothing.
    ExtractionContext plain = context();
    plain.options.convertTexToDds = false;
    plain.options.fontFix = false;
    extractAll(plain, rows_);
    EXPECT_TRUE(disk_.exists("/out/level0/Sky.tex"));
    EXPECT_FALSE(disk_.exists("/out/level0/Sky.tex.dds"));
    EXPECT_FALSE(disk_.exists("/out/level0/Serif.font_raw.otf"));
    EXPECT_EQ(log_.find("Cannot convert"), std::string::npos) << log_;
}

// Run for tree formats 17 and 22.
INSTANTIATE_TEST_SUITE_P(Formats, ModelExtraction, ::testing::Values(17, 22));

// Before Unity 5.5 code 25 was no BC7: a file of format 15 with trees converts its RGBA32 texture
// and refuses the other two as an unknown format.
TEST(ModelObjects, OlderNumberingOfTextureCodesIsNotConverted) {
    // Format 15 still gets a model, but its texture code 25 is read with the older numbering.
    const Level level = levelOfFormat(15);
    const TableLocation table = locateObjects(level.image);
    ASSERT_TRUE(table.model);
    fixtures::MemoryFileSystem disk;
    DiskCompanions companions(disk, "/g/level0");
    // Entry numbers are 1-based: entry 1 is Sky, entry 2 is Dot.
    EXPECT_TRUE(modelObjectFiles(level.image, *table.model, 1, companions).unsupportedTexture);
    const ModelObjectFiles dot = modelObjectFiles(level.image, *table.model, 2, companions);
    EXPECT_FALSE(dot.unsupportedTexture);
    ASSERT_EQ(dot.converted.size(), 1u);
    EXPECT_EQ(dot.converted[0].extension, ".dds");
    EXPECT_THROW(modelTextureFile(level.image, *table.model, 1, companions),
                 UnsupportedFormatError);
}

TEST(ModelObjects, FontExtensionBySignatureAndEntriesOutOfRange) {
    // Only the "OTTO" signature gives .otf; any other data, empty included, falls back to .ttf.
    EXPECT_EQ(fontExtension(bytesOf("OTTO\1\2")), ".otf");
    EXPECT_EQ(fontExtension(std::vector<uint8_t>{0, 1, 0, 0}), ".ttf");
    EXPECT_EQ(fontExtension({}), ".ttf");
    const Level level = levelOfFormat(22);
    const TableLocation table = locateObjects(level.image);
    fixtures::MemoryFileSystem disk;
    DiskCompanions companions(disk, "/g/level0");
    // The level has 8 entries, so 9 is past the end and 0 is below the 1-based range; both are
    // damaged-file errors.
    EXPECT_THROW(modelObjectFiles(level.image, *table.model, 9, companions), DamagedFileError);
    EXPECT_THROW(modelObjectFiles(level.image, *table.model, 0, companions), DamagedFileError);
    // This disk is empty, so Sky's companion cannot be read and the texture file fails with an I/O
    // error.
    EXPECT_THROW(modelTextureFile(level.image, *table.model, 1, companions), FileIoError);
}

} // namespace
