/*
 * Tests importing edited files back into a player level through its class-tree model: texts, raw
 * objects, sound banks and DDS textures are imported by 1-based entry, and the tests check what
 * kind of edit resulted, that the entry reads back as the imported file and that other entries
 * keep their bytes. `target` hands the import the level bytes, the parsed file and the editable
 * companions; the import updates all three, so a fresh `readSerializedFile` of the bytes must
 * agree with `file_`. Refused imports must leave the bytes and companions untouched. Each test
 * runs over formats 17 and 22, with and without type trees.
 */
#include "import/ModelImport.h"
#include "assets/AssetsErrors.h"
#include "assets/ModelObjects.h"
#include "assets/ObjectInfo.h"
#include "assets/SerializedFile.h"
#include "assets/textures/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/ClassTrees.h"
#include "fixtures/PlayerLevel.h"
#include "fixtures/SerializedBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace {

using namespace tarnwick;
using fixtures::MemoryFileSystem;

// Bytes of a string, without a terminator, for comparing with imported and extracted data.
std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// One level layout: serialized format, engine version and whether type trees are stored.
struct Layout {
    int32_t format;
    const char* version;
    bool trees;
};

// Builds readable test names such as Format22Trees from the layout.
std::string layoutName(const ::testing::TestParamInfo<Layout>& info) {
    return "Format" + std::to_string(info.param.format) + (info.param.trees ? "Trees" : "Stripped");
}

// A player level opened for importing: its bytes, model and companions on an in-memory disk.
class ModelImport : public ::testing::TestWithParam<Layout> {
  protected:
    // Called again inside tests that loop, which resets the bytes, parsed file and disk before
    // each case; `bytes_` is the copy the import edits, `level_.image` stays the original.
    void SetUp() override {
        level_ = fixtures::playerLevel(GetParam().format, GetParam().version, GetParam().trees);
        bytes_ = level_.image;
        file_ = readSerializedFile(bytes_);
        disk_.put("/g/level0", level_.image);
        disk_.put("/g/level0.resS", level_.resS);
        disk_.put("/g/level0.resource", level_.resource);
    }

    ModelTarget target() { return {bytes_, file_, companions_}; }

    // The entry as a fresh read of the bytes finds it.
    std::span<const uint8_t> reread(int32_t entry, SerializedFile& again) {
        again = readSerializedFile(bytes_);
        return again.objectBytes(bytes_, again.objects[static_cast<std::size_t>(entry) - 1]);
    }

    // Extracts an entry from a fresh parse of the edited bytes, so it sees what a reopened file
    // would contain.
    ModelObjectFiles extracted(int32_t entry) {
        const SerializedFile again = readSerializedFile(bytes_);
        return modelObjectFiles(bytes_, again, entry, companions_);
    }

    // Every entry but those in `except` has the bytes it had.
    void expectOthersUnchanged(std::initializer_list<int32_t> except) {
        const SerializedFile again = readSerializedFile(bytes_);
        const SerializedFile before = readSerializedFile(level_.image);
        for (std::size_t i = 0; i < before.objects.size(); ++i) {
            if (std::ranges::find(except, static_cast<int32_t>(i) + 1) != except.end())
                continue;
            const auto old = before.objectBytes(level_.image, before.objects[i]);
            const auto now = again.objectBytes(bytes_, again.objects[i]);
            EXPECT_TRUE(std::ranges::equal(old, now)) << "entry " << i + 1;
        }
    }

    fixtures::PlayerLevel level_;
    std::vector<uint8_t> bytes_;
    SerializedFile file_;
    MemoryFileSystem disk_;
    // Companion edits are held in this object and reported by `changed` and `bytes`; the disk copy
    // is not rewritten.
    DiskEditableCompanions companions_{disk_, "/g/level0"};
};

TEST_P(ModelImport, ATextOfAnyLengthReadsBackAsTheImportedFile) {
    // Only "Hello THERE" has the original text's 11 characters and is written in place; shorter,
    // empty and longer texts rebuild the file.
    for (const std::string text : {"Hello THERE", "Hi", "", "Hello there, a much longer line!"}) {
        SetUp();
        const ModelEdit edit = importOriginalIntoModel(target(), 1, bytesOf(text));
        EXPECT_EQ(edit, text.size() == 11 ? ModelEdit::InPlace : ModelEdit::Rebuilt);
        EXPECT_EQ(extracted(1).data, bytesOf(text)) << text;
        SerializedFile again;
        const auto object = reread(1, again);
        const TextAssetInfo info = readTextAsset(object, contextOf(again, again.objects[0]));
        EXPECT_EQ(info.name, "Intro");
        // The text must end exactly at the object's end, with no stale bytes from a longer old
        // text left behind.
        EXPECT_EQ(info.end, object.size());
        EXPECT_EQ(again.header.fileSize, bytes_.size());
        // The import updates `file_` in place, so its entry matches a fresh parse.
        EXPECT_EQ(again.objects[0].offset, file_.objects[0].offset) << "the model follows";
        EXPECT_EQ(again.objects[0].size, file_.objects[0].size);
        expectOthersUnchanged({1});
    }
}

// With a tree the raw object is the whole object and must fit the tree (a new name here);
// without one it is what follows the name, which stays.
TEST_P(ModelImport, ARawObjectOfAnotherLengthIsRebuilt) {
    // Entry 5 is the material; its extracted data is the starting raw object.
    std::vector<uint8_t> raw = *extracted(5).data;
    if (GetParam().trees)
        raw = fixtures::objectBytesOf(fixtures::typeTreeOf(fixtures::materialTree),
                                      {{"m_Name", std::string("Stone wall")}});
    else
        raw.insert(raw.end(), {1, 2, 3, 4});
    EXPECT_EQ(importOriginalIntoModel(target(), 5, raw), ModelEdit::Rebuilt);
    EXPECT_EQ(extracted(5).data, raw);
    SerializedFile again;
    const auto object = reread(5, again);
    // With trees the name comes from the new object; without, the name is kept and only the part
    // after it grows by four bytes.
    EXPECT_EQ(readObjectName(21, object, contextOf(again, again.objects[4])),
              GetParam().trees ? "Stone wall" : "Stone");
    expectOthersUnchanged({5});
}

TEST_P(ModelImport, AnObjectThatWouldNotReadBackIsRefusedWithNothingChanged) {
    // A texture cut short: its class's layout no longer fits, with or without a tree.
    std::vector<uint8_t> raw = *extracted(3).data;
    // Dropping 8 bytes leaves too little data for the texture's layout, so the object would not
    // read back.
    raw.resize(raw.size() - 8);
    try {
        importOriginalIntoModel(target(), 3, raw);
        FAIL() << "imported";
    } catch (const UnsupportedFormatError& error) {
        EXPECT_NE(std::string(error.what()).find("entry 3"), std::string::npos) << error.what();
    }
    // After the refusal both the bytes and the parsed entry offsets are as before.
    EXPECT_EQ(bytes_, level_.image);
    EXPECT_EQ(file_.objects[2].offset, readSerializedFile(level_.image).objects[2].offset);
    // The same bytes offered to entry 6 fail earlier, with a cell-text error rather than a format
    // error.
    EXPECT_THROW(importOriginalIntoModel(target(), 6, raw), CellTextError);
}

TEST_P(ModelImport, ASoundBankGoesIntoItsCompanionOrIsAppendedThere) {
    const std::vector<uint8_t> same = bytesOf("FSB5 THE BANK OF THE WIND");
    // A bank of the same length is written over the old one in the companion; the clip object
    // keeps its bytes.
    EXPECT_EQ(importOriginalIntoModel(target(), 4, same), ModelEdit::InCompanion);
    EXPECT_EQ(extracted(4).data, same);
    EXPECT_EQ(bytes_, level_.image) << "the clip object is unchanged";

    const std::vector<uint8_t> longer = bytesOf("FSB5 a longer bank of the wind, re-recorded");
    EXPECT_EQ(importOriginalIntoModel(target(), 4, longer), ModelEdit::InCompanion);
    EXPECT_EQ(extracted(4).data, longer);
    SerializedFile again;
    const auto object = reread(4, again);
    const AudioClipInfo clip = readAudioClip(object, contextOf(again, again.objects[3]));
    // A longer bank is appended after the old one, its start rounded up to 16: an old bank ending
    // at byte 25 gives 32.
    EXPECT_EQ(clip.resource.offset, 32u) << "after the old bank, aligned to 16";
    EXPECT_EQ(clip.resource.size, longer.size());
    // The change is recorded for level0.resource only in the editable companions.
    EXPECT_EQ(companions_.changed().count("level0.resource"), 1u);
    EXPECT_EQ(disk_.files.at("/g/level0.resource"), level_.resource) << "the disk is untouched";
}

// The DDS written for a texture, its pixel bytes changed, comes back through the import: the
// converter then writes the changed file again, whether the pixels lie in the companion (DXT1) or
// in the object (RGBA32, whose DDS holds them in another byte order).
TEST_P(ModelImport, AnEditedDdsOfTheSameSizeComesBack) {
    // Entry 2 is a DXT1 texture streamed from the companion, entry 3 an RGBA32 texture kept in the
    // object.
    for (const int32_t entry : {2, 3}) {
        std::vector<uint8_t> dds = modelTextureFile(bytes_, file_, entry, companions_).bytes;
        // XORing the last 12 bytes changes only pixel data, keeping the size and header, so the
        // import takes the same-size path.
        for (std::size_t i = dds.size() - 12; i < dds.size(); ++i)
            dds[i] = static_cast<uint8_t>(dds[i] ^ (0x5A + i));
        const ModelEdit edit = importTextureIntoModel(target(), entry, dds);
        // Streamed pixels are written into the companion; object pixels are written in place.
        EXPECT_EQ(edit, entry == 2 ? ModelEdit::InCompanion : ModelEdit::InPlace);
        EXPECT_EQ(modelTextureFile(bytes_, readSerializedFile(bytes_), entry, companions_).bytes,
                  dds);
    }
    const auto stored = companions_.bytes("level0.resS");
    // The 16 bytes before the streamed pixels are left as they were.
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 16, level_.resS.begin()));
    EXPECT_NE(bytes_, level_.image);
    // RGBA32 is stored as R, G, B, A; its DDS as B, G, R, A.
    SerializedFile again;
    const auto object = reread(3, again);
    const Texture2DInfo dot = readTexture2D(object, contextOf(again, again.objects[2]));
    const std::vector<uint8_t> dds = modelTextureFile(bytes_, again, 3, companions_).bytes;
    // In the 16-byte 2 x 2 block at the end of the DDS, red is at index 2 of each B, G, R, A pixel
    // and alpha at index 3.
    EXPECT_EQ(object[dot.imageData.offset], dds[dds.size() - 16 + 2]);
    EXPECT_EQ(object[dot.imageData.offset + 3], dds[dds.size() - 16 + 3]);
}

TEST_P(ModelImport, ADdsOfAnotherSizeOrNotATextureIsRefused) {
    std::vector<uint8_t> dds = modelTextureFile(bytes_, file_, 3, companions_).bytes;
    // One extra byte makes the file size differ from what the texture's format and size allow, and
    // the error names the 1-byte-shorter original size.
    dds.push_back(0);
    try {
        importTextureIntoModel(target(), 3, dds);
        FAIL() << "imported";
    } catch (const UnsupportedFormatError& error) {
        EXPECT_NE(std::string(error.what()).find("entry 3"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find(std::to_string(dds.size() - 1)), std::string::npos)
            << error.what();
    }
    // Entry 1 is a text, so any DDS is refused for it.
    EXPECT_THROW(importTextureIntoModel(target(), 1, dds), UnsupportedFormatError);
    EXPECT_EQ(bytes_, level_.image);
    EXPECT_FALSE(companions_.anyChanged());
}

// A picture of another size for a higher-resolution translation: 8 x 8 DXT1 streamed from the
// companion becomes 16 x 16 with two levels, 2 x 2 RGBA32 in the object becomes 4 x 4.
TEST_P(ModelImport, ABiggerDdsRebuildsTheTextureWithItsNewSize) {
    const struct {
        int32_t entry;
        TextureImage size;
        ModelEdit expected;
    } cases[] = {{2, {16, 16, 10, 2, {}}, ModelEdit::Rebuilt},
                 {3, {4, 4, 4, 1, {}}, ModelEdit::Rebuilt}};
    for (const auto& each : cases) {
        // DXT1 packs 4 x 4 pixels in 8 bytes: 16 x 16 is 16 blocks or 128 bytes, its 8 x 8 level 4
        // blocks or 32; 4 x 4 RGBA32 is 16 pixels of 4 bytes, 64.
        const std::size_t pixelBytes = each.entry == 2 ? 128 + 32 : 64;
        std::vector<uint8_t> pixels(pixelBytes);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        TextureImage image = each.size;
        image.pixels = pixels;
        const std::vector<uint8_t> dds = convertTextureImage(image).bytes;
        EXPECT_EQ(importTextureIntoModel(target(), each.entry, dds), each.expected);
        SerializedFile again;
        const auto object = reread(each.entry, again);
        const auto& entry = again.objects[static_cast<std::size_t>(each.entry) - 1];
        const Texture2DInfo info = readTexture2D(object, contextOf(again, entry));
        // The rebuilt object takes its width, height and level count from the new picture.
        EXPECT_EQ(std::tie(info.width, info.height, info.mipCount),
                  std::tie(each.size.width, each.size.height, each.size.mipCount));
        EXPECT_EQ(info.end, object.size());
        EXPECT_EQ(modelTextureFile(bytes_, again, each.entry, companions_).bytes, dds);
        if (each.entry == 2) {
            EXPECT_EQ(info.streamData.offset, 48u);
            EXPECT_EQ(info.streamData.size, pixelBytes);
        }
    }
    expectOthersUnchanged({2, 3});
}

// YUY2 holds two pixels in four bytes: the converter's own 8 x 8 and 8 x 16 files of a YUY2
// texture (the fixture's 2 x 2 one given that format) import with 128 and 256 pixel bytes.
TEST_P(ModelImport, AResizedYuy2PictureKeepsTwoPixelsInFourBytes) {
    // Entry 3 is the 2 x 2 RGBA32 texture; it is patched here to claim format 21.
    const ObjectEntry& entry = file_.objects[2];
    const auto object = file_.objectBytes(bytes_, entry);
    const Texture2DInfo before = readTexture2D(object, contextOf(file_, entry));
    ASSERT_EQ(before.textureFormat, 4);
    const auto formatAt = static_cast<std::size_t>(object.data() - bytes_.data()) +
                          before.places.mipCount - 4; // the format field precedes the level count
    // The patched image becomes the baseline, so `expectOthersUnchanged` compares against it and
    // not the unpatched level.
    bytes_[formatAt] = 21;
    level_.image = bytes_;
    for (const auto& [width, height] : {std::pair{8, 8}, std::pair{8, 16}}) {
        TextureImage picture{width, height, 21, 1, {}};
        // Two bytes per pixel: 8 x 8 gives 128 bytes, 8 x 16 gives 256.
        std::vector<uint8_t> pixels(static_cast<std::size_t>(width * height * 2));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 5 + 1);
        picture.pixels = pixels;
        const std::vector<uint8_t> dds = convertTextureImage(picture).bytes;
        EXPECT_EQ(importTextureIntoModel(target(), 3, dds), ModelEdit::Rebuilt) << height;
        SerializedFile again;
        const auto now = reread(3, again);
        const Texture2DInfo info = readTexture2D(now, contextOf(again, again.objects[2]));
        EXPECT_EQ(std::tie(info.width, info.height, info.textureFormat),
                  std::tie(width, height, picture.format));
        // The stored image size must equal the pixel bytes.
        EXPECT_EQ(info.completeImageSize, pixels.size());
        EXPECT_EQ(modelTextureFile(bytes_, again, 3, companions_).bytes, dds);
    }
    expectOthersUnchanged({3});
}

TEST_P(ModelImport, AFileOfAnotherFormatOrAnImpossibleSizeIsRefused) {
    // A 4 x 4 RGB24 picture, 48 bytes at three per pixel, is refused by the RGBA32 entry as
    // another format.
    TextureImage otherFormat{4, 4, 3, 1, {}}; // RGB24
    std::vector<uint8_t> pixels(48, 9);
    otherFormat.pixels = pixels;
    std::vector<uint8_t> dds = convertTextureImage(otherFormat).bytes;
    EXPECT_THROW(importTextureIntoModel(target(), 3, dds), UnsupportedFormatError);
    TextureImage sameFormat = otherFormat;
    sameFormat.format = 4;
    // The same picture as RGBA32 needs 64 bytes; the extra DDS byte then makes its size
    // impossible.
    pixels.resize(64);
    sameFormat.pixels = pixels;
    dds = convertTextureImage(sameFormat).bytes;
    dds.push_back(0);
    EXPECT_THROW(importTextureIntoModel(target(), 3, dds), UnsupportedFormatError);
    EXPECT_THROW(importTextureIntoModel(target(), 3, bytesOf("not a picture at all")),
                 UnsupportedFormatError);
    // None of the three refusals changed the bytes or any companion.
    EXPECT_EQ(bytes_, level_.image);
    EXPECT_FALSE(companions_.anyChanged());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ModelImport,
                         ::testing::Values(Layout{17, "2018.1.6f1", false},
                                           Layout{22, "2022.3.20f1", false},
                                           Layout{17, "2018.1.6f1", true},
                                           Layout{22, "2022.3.20f1", true}),
                         layoutName);

} // namespace
