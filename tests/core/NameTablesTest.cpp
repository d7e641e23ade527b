/*
 * Checks the lookups that turn numeric codes into names: class ids, audio types, and texture
 * formats under the default and the two explicit numberings. Each test walks a table of code and
 * expected-name pairs and streams the code into the assertion, so a failure names the case. The
 * fallbacks differ by table. An unknown class id or audio type gives an empty string, while an
 * unknown texture format gives its code in decimal, minus sign included.
 */
#include "assets/NameTables.h"

#include <gtest/gtest.h>

using namespace tarnwick;

// Ids 7 and 9 both expect "GameManager", so one name may serve several ids. Gaps such as 10, 14
// and 16, zero, negatives and the id just past 2089858483 must all give an empty string rather
// than a neighbour's name.
TEST(NameTables, ClassNames) {
    const std::pair<int32_t, std::string_view> cases[] = {{1, "GameObject"},
                                                          {6, "GlobalGameManager"},
                                                          {7, "GameManager"},
                                                          {9, "GameManager"},
                                                          {28, "Texture2D"},
                                                          {49, "TextAsset"},
                                                          {130, "NamedObject"},
                                                          {1112, "SubstanceImporter"},
                                                          {1113, "LightmapParameters"},
                                                          {29, "Scene"},
                                                          {126, "NavMeshLayers"},
                                                          {212, "SpriteRenderer"},
                                                          {213, "Sprite"},
                                                          {224, "RectTransform"},
                                                          {329, "VideoClip"},
                                                          {687078895, "SpriteAtlas"},
                                                          {2089858483, "ScriptedImporter"},
                                                          {2089858484, ""},
                                                          {364, ""},
                                                          {0, ""},
                                                          {-1, ""},
                                                          {10, ""},
                                                          {14, ""},
                                                          {16, ""}};
    // The loop body is one assertion for every case, so the streamed id is the only way to tell
    // which pair failed.
    for (const auto& [id, name] : cases)
        EXPECT_EQ(classIdName(id), name) << id;
}

// Code 6 has the placeholder name "UNUSED06", which differs from the decimal fallback "6" that the
// 5.5 numbering gives. Codes 0, 60, 64 and -1 have no entry and come back as their own decimal
// text.
TEST(NameTables, TextureFormatNamesFallBackToTheCode) {
    const std::pair<int32_t, std::string_view> cases[] = {
        {1, "Alpha8"}, {12, "DXT5"}, {6, "UNUSED06"}, {33, "PVRTC_RGBA4"}, {59, "ASTC_RGBA_12x12"},
        {0, "0"},      {60, "60"},   {64, "64"},      {-1, "-1"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(textureFormatName(code), name) << code;
}

// Names run from code 1 to 24, judging by the ends tested. Zero, 25 and a negative code must all
// give an empty string.
TEST(NameTables, AudioTypeNames) {
    const std::pair<int32_t, std::string_view> cases[] = {
        {1, "UNKNOWN"}, {14, "OGGVORBIS"}, {24, "AUDIOQUEUE"}, {0, ""}, {25, ""}, {-3, ""}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(audioTypeName(code), name) << code;
}

// The 5.5 numbering reuses codes for other formats. For example, 14 is "BGRA32" here, but
// "UNUSED14" under the default one.
TEST(NameTables, UnityFiveFiveNumberingNamesEveryTextureFormatOfTheEnum) {
    using enum TextureFormatNumbering;
    const std::pair<int32_t, std::string_view> cases[] = {{9, "R16"},
                                                          {14, "BGRA32"},
                                                          {15, "RHalf"},
                                                          {16, "RGHalf"},
                                                          {17, "RGBAHalf"},
                                                          {18, "RFloat"},
                                                          {19, "RGFloat"},
                                                          {20, "RGBAFloat"},
                                                          {21, "YUY2"},
                                                          {22, "RGB9e5Float"},
                                                          {24, "BC6H"},
                                                          {25, "BC7"},
                                                          {26, "BC4"},
                                                          {27, "BC5"},
                                                          {28, "DXT1Crunched"},
                                                          {29, "DXT5Crunched"},
                                                          {60, "ETC_RGB4_3DS"},
                                                          {61, "ETC_RGBA8_3DS"},
                                                          {62, "RG16"},
                                                          {63, "R8"},
                                                          {64, "ETC_RGB4Crunched"},
                                                          {65, "ETC2_RGBA8Crunched"},
                                                          {66, "ASTC_HDR_4x4"},
                                                          {71, "ASTC_HDR_12x12"},
                                                          {72, "RG32"},
                                                          {73, "RGB48"},
                                                          {74, "RGBA64"},
                                                          {75, "R8_SIGNED"},
                                                          {82, "RGBA64_SIGNED"},
                                                          // Codes the enum lacks: the decimal code.
                                                          {0, "0"},
                                                          {6, "6"},
                                                          {23, "23"},
                                                          {37, "37"},
                                                          {40, "40"},
                                                          {83, "83"},
                                                          {-1, "-1"}};
    // Passing fromUnity5_5 explicitly selects the second table; the one-argument call is compared
    // against the other numbering in the next test.
    for (const auto& [code, name] : cases)
        EXPECT_EQ(textureFormatName(code, fromUnity5_5), name) << code;
}

TEST(NameTables, NumberingsAgreeOnTheCodesWhoseMeaningStayed) {
    using enum TextureFormatNumbering;
    // The range -2 to 90 reaches past every listed code at both ends, so the fallback path is
    // compared as well as the named codes.
    for (int32_t code = -2; code <= 90; ++code) {
        // These are the codes whose name under fromUnity5_5 differs from the default. Giving any
        // other code a new name in the 5.5 table makes the check below fail, and this set must
        // then grow with it.
        const bool movedOrDropped = code == 6 || code == 8 || code == 9 || code == 11 ||
                                    (code >= 14 && code <= 29) || (code >= 37 && code <= 40) ||
                                    code >= 60;
        // Every code must agree between upToUnity5_4 and the one-argument form, so over this range
        // the default behaves as upToUnity5_4.
        EXPECT_EQ(textureFormatName(code, upToUnity5_4), textureFormatName(code)) << code;
        if (!movedOrDropped) {
            EXPECT_EQ(textureFormatName(code, fromUnity5_5), textureFormatName(code)) << code;
        }
    }
    // The loop only compares numberings with one another, so a name wrong in both would pass it;
    // these fixed expectations pin actual names. For example, 25 is WiiRGB5A3 before 5.5 and BC7
    // from 5.5.
    EXPECT_EQ(textureFormatName(25, upToUnity5_4), "WiiRGB5A3");
    EXPECT_EQ(textureFormatName(25, fromUnity5_5), "BC7");
    EXPECT_EQ(textureFormatName(14, upToUnity5_4), "UNUSED14");
    // Code 62 is "RG16" under 5.5 but has no name before it, so it falls back to its decimal text.
    EXPECT_EQ(textureFormatName(62, upToUnity5_4), "62");
}
