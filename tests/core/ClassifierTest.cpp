/*
 * Exercises distTYPE, which reads one serialized object inside a file image and fills an
 * EntryClassification with its name, extension and the byte window holding its payload. Each case
 * places the object eight bytes into an image padded with 0xEE on both sides, so a window that
 * strayed outside the object would show in the offsets and sizes checked. Parameterized suites
 * cover the per-class branches, text and inline-audio extensions chosen from leading bytes, audio
 * whose data sits in resS, and damaged objects. For damaged objects the thrown error is caught and
 * the partly filled state is still inspected.
 */
#include "assets/Classifier.h"
#include "assets/AssetsErrors.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Places the object at offset 8 of an image with foreign bytes around it, then classifies it.
struct Classified {
    EntryClassification state;
    std::string error;
};

// The window starts as the whole object and distTYPE narrows it in place. A DamagedFileError
// leaves whatever was already written to the state, and the damaged cases rely on that.
Classified classify(int32_t classId, const std::vector<uint8_t>& object) {
    std::vector<uint8_t> image(8, 0xEE);
    image.insert(image.end(), object.begin(), object.end());
    image.insert(image.end(), 8, 0xEE);
    Classified out;
    out.state.entryOffset = 8;
    out.state.entrySize = static_cast<int32_t>(object.size());
    try {
        distTYPE(image, classId, out.state);
    } catch (const DamagedFileError& error) {
        out.error = error.what();
    }
    return out;
}

struct ClassCase {
    const char* label;
    int32_t classId;
    std::vector<uint8_t> object;
    std::string name;
    std::string ext;
    int32_t offset; // relative to the object's start
    int32_t size;
};

class ClassBranchTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassBranchTest, NameExtensionAndWindow) {
    const ClassCase& c = GetParam();
    const Classified got = classify(c.classId, c.object);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.state.entryName, c.name);
    EXPECT_EQ(got.state.entryExt, c.ext);
    // Offsets shown by distTYPE count from the image start, so the eight padding bytes are added
    // to each case's object-relative offset.
    EXPECT_EQ(got.state.entryOffset, 8 + c.offset);
    EXPECT_EQ(got.state.entrySize, c.size);
    EXPECT_FALSE(got.state.entryInResS);
}

const std::vector<uint8_t> tail12(12, 0x42);

// Names are a 4-byte length plus the bytes padded to a multiple of four: "Mat" takes 4+4=8,
// "abcde" takes 4+8=12 and "" takes 4. The shader window starts after a further 4-byte length
// (4+12+4=20 for "Hidden/Blit"). An unlisted class keeps the whole object, 4+8+12=24 bytes. A zero
// byte inside the name is dropped, giving "abc".
INSTANTIATE_TEST_SUITE_P(
    Classes, ClassBranchTest,
    ::testing::Values(
        ClassCase{"material", 21, namedObject("Mat", tail12), "Mat", ".mat", 8, 12},
        ClassCase{"mesh", 43, namedObject("Body", tail12), "Body", "", 8, 12},
        ClassCase{"shader", 48, shaderObject("Hidden/Blit", "Shader{}"), "Hidden/Blit", ".shader",
                  20, 8},
        ClassCase{"animation", 74, namedObject("Run", tail12), "Run", ".ani", 8, 12},
        ClassCase{"cubemap", 89, namedObject("Sky", tail12), "Sky", "", 8, 12},
        ClassCase{"monoScript", 115, namedObject("Player", tail12), "Player", "", 12, 12},
        ClassCase{"font", 128, namedObject("Arial", tail12), "Arial", ".font_raw", 12, 12},
        ClassCase{"movie", 152, movieTexture("Intro", "OggSmovie"), "Intro", ".ogm", 28, 9},
        ClassCase{"editorSettings", 159, namedObject("", tail12), "", "", 4, 12},
        ClassCase{"unlistedKeepsWholeObject", 114, namedObject("Ignored", tail12), "", "", 0, 24},
        ClassCase{"zeroInsideName", 21, Bytes().i32(4).raw(std::string_view("a\0bc", 4)).take(),
                  "abc", ".mat", 8, 0},
        ClassCase{"nameLength5Consumes12", 21, namedObject("abcde", tail12), "abcde", ".mat", 12,
                  12}),
    [](const auto& info) { return std::string(info.param.label); });

struct TextCase {
    std::string text;
    std::string ext;
    uint32_t magic;
};

class TextAssetTest : public ::testing::TestWithParam<TextCase> {};

// The window skips the name and the text's own 4-byte length: "Strings" takes 4+8=12, plus 4.
TEST_P(TextAssetTest, ExtensionByFirstFourBytesAndWindowIsTheText) {
    const TextCase& c = GetParam();
    const Classified got = classify(49, textAsset("Strings", c.text));
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.state.entryExt, c.ext);
    EXPECT_EQ(got.state.textMagic, c.magic);
    EXPECT_EQ(got.state.entryOffset, 8 + 12 + 4);
    EXPECT_EQ(got.state.entrySize, static_cast<int32_t>(c.text.size()));
}

// The magic is the first four bytes read little-endian, so "ab" gives 0x00006261, with the
// following zero bytes filling the high half. Two different openings both give .lang, and any
// unmatched text such as "Hello" falls back to .txt.
INSTANTIATE_TEST_SUITE_P(
    TextMagic, TextAssetTest,
    ::testing::Values(
        TextCase{"<?xml version", ".xml", 0x6D783F3C}, TextCase{"\x89PNG\r\n", ".png", 0x474E5089},
        TextCase{"GAME data", ".lang", 0x454D4147}, TextCase{"\"ID\";\"EN\"", ".lang", 0x22444922},
        TextCase{"info face", ".fnt", 0x6F666E69}, TextCase{"// + credits", ".credits", 0x2B202F2F},
        TextCase{"<conversation>", ".conversation", 0x6E6F633C},
        TextCase{"<behavior>", ".behaviortree", 0x6865623C}, TextCase{"Hello", ".txt", 0x6C6C6548},
        TextCase{"ab", ".txt", 0x00006261},
        // An empty text: the magic is the four bytes after the length (the path length here).
        TextCase{"", ".txt", 0}));

TEST(Classifier, TextureFormatIsTheFourthValueAfterTheName) {
    TextureSpec spec;
    spec.format = 12;
    const Classified got = classify(28, texture("Logo", spec));
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.state.textureFormat, 12);
    EXPECT_EQ(got.state.entryExt, ".tex");
    // "Logo" takes 4+4=8 bytes, so the texture window begins right after the name.
    EXPECT_EQ(got.state.entryOffset, 8 + 8);
}

struct ResSCase {
    int32_t typeCode;
    std::string info;
    std::string ext;
};

class AudioResSTest : public ::testing::TestWithParam<ResSCase> {};

TEST_P(AudioResSTest, TwentyFourBytesAfterTheNameMeanResS) {
    const ResSCase& c = GetParam();
    const Classified got = classify(83, audioInResS("Theme", c.typeCode, 5000, 1234));
    EXPECT_EQ(got.error, "");
    EXPECT_TRUE(got.state.entryInResS);
    EXPECT_EQ(got.state.entryInfo, c.info);
    EXPECT_EQ(got.state.entryExt, c.ext);
    EXPECT_EQ(got.state.entrySize, 5000);
    // The resS offset is compared as stored, without the eight padding bytes, because it does not
    // point into this image.
    EXPECT_EQ(got.state.entryOffset, 1234);
}

// Type codes 1 and 4 still get an info text but no extension, and an unknown code such as 99 gets
// neither.
INSTANTIATE_TEST_SUITE_P(AudioTypes, AudioResSTest,
                         ::testing::Values(ResSCase{14, "OGGVORBIS", ".ogg"},
                                           ResSCase{20, "WAV", ".wav"},
                                           ResSCase{13, "MPEG", ".mp3"},
                                           ResSCase{24, "AUDIOQUEUE", ".caf"},
                                           ResSCase{9, "GCADPCM", ".adp"},
                                           ResSCase{2, "ACC", ".acc"}, ResSCase{1, "UNKNOWN", ""},
                                           ResSCase{4, "UNUSED04", ""}, ResSCase{99, "", ""}));

struct InlineCase {
    std::string sound;
    std::string ext;
};

class AudioInlineTest : public ::testing::TestWithParam<InlineCase> {};

TEST_P(AudioInlineTest, SoundStartsTwentyBytesAfterTheName) {
    const Classified got = classify(83, audioInline("Shot", GetParam().sound));
    EXPECT_EQ(got.error, "");
    EXPECT_FALSE(got.state.entryInResS);
    EXPECT_EQ(got.state.entryExt, GetParam().ext);
    // "Shot" takes 8 bytes, then five 4-byte values precede the sound bytes.
    EXPECT_EQ(got.state.entryOffset, 8 + 8 + 20);
    EXPECT_EQ(got.state.entrySize, static_cast<int32_t>(GetParam().sound.size()));
}

// The extension comes from the sound's leading bytes. Four zero bytes, or no bytes at all, give no
// extension.
INSTANTIATE_TEST_SUITE_P(
    SoundMagic, AudioInlineTest,
    ::testing::Values(InlineCase{"OggS....", ".ogg"}, InlineCase{"\xFF\xFB..", ".mp3"},
                      InlineCase{"RIFF....", ".wav"}, InlineCase{"ID3\x03", ".mp3"},
                      InlineCase{std::string(4, '\0'), ""}, InlineCase{"", ""}));

// Only exactly 24 bytes after the name mean resS. One extra byte sends the object down the inline
// path, where the fifth value, 1, becomes the sound length.
TEST(Classifier, TwentyFiveBytesAfterTheNameIsInline) {
    const std::vector<uint8_t> object =
        Bytes().name("A").i32(0).i32(14).i32(0).i32(0).i32(1).i32(0).u8('R').take();
    const Classified got = classify(83, object);
    EXPECT_EQ(got.error, "");
    EXPECT_FALSE(got.state.entryInResS);
    EXPECT_EQ(got.state.entrySize, 1);
    EXPECT_EQ(got.state.entryOffset, 8 + 8 + 20);
}

struct DamagedCase {
    const char* label;
    int32_t classId;
    std::vector<uint8_t> object;
    std::string name; // what was found before the damage
    int32_t offset;   // window left as it stood before the damage, relative to the object
};

class DamagedObjectTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedObjectTest, StopsInsideTheObjectAndKeepsWhatWasFound) {
    const DamagedCase& c = GetParam();
    const Classified got = classify(c.classId, c.object);
    EXPECT_NE(got.error, "");
    EXPECT_EQ(got.state.entryName, c.name);
    EXPECT_EQ(got.state.entryOffset, 8 + c.offset);
}

// Each object claims more than it holds: a name of 100 or -5 bytes against 4, a text length of 50
// or -1, a texture missing its fourth value, a sound of 400 bytes against 5. The window stays at 0
// when the name itself failed, else at 8, just past the name.
INSTANTIATE_TEST_SUITE_P(
    Damaged, DamagedObjectTest,
    ::testing::Values(
        DamagedCase{"nameLongerThanObject", 21, Bytes().i32(100).raw("abcd").take(), "", 0},
        DamagedCase{"negativeNameLength", 21, Bytes().i32(-5).raw("abcd").take(), "", 0},
        DamagedCase{"objectTooShortForName", 28, Bytes().u8(1).take(), "", 0},
        DamagedCase{"textLengthTooLong", 49, Bytes().name("T").i32(50).raw("abcd").take(), "T", 8},
        DamagedCase{"textLengthNegative", 49, Bytes().name("T").i32(-1).raw("abcd").take(), "T", 8},
        DamagedCase{"textureWithoutFormat", 28, Bytes().name("T").i32(4).i32(4).take(), "T", 8},
        DamagedCase{"shaderLengthTooLong", 48, Bytes().name("S").i32(99).take(), "S", 8},
        DamagedCase{"inlineSoundTooLong", 83,
                    Bytes().name("A").i32(0).i32(0).i32(0).i32(0).i32(400).raw("RIFFx").take(), "A",
                    8},
        DamagedCase{"movieTooShort", 152, Bytes().name("M").zeros(8).take(), "M", 8}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
