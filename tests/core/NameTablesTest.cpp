#include "assets/NameTables.h"

#include <gtest/gtest.h>

using namespace tarnwick;

TEST(NameTables, ClassNames) {
    const std::pair<int32_t, std::string_view> cases[] = {{1, "GameObject"},
                                                          {6, "GlobalGameManager"},
                                                          {7, "GameManager"},
                                                          {9, "GameManager"},
                                                          {28, "Texture2D"},
                                                          {49, "TextAsset"},
                                                          {130, "NamedObject"},
                                                          {1112, "SubstanceImporter"},
                                                          {1113, ""},
                                                          {0, ""},
                                                          {-1, ""},
                                                          {10, ""},
                                                          {14, ""},
                                                          {16, ""}};
    for (const auto& [id, name] : cases)
        EXPECT_EQ(classIdName(id), name) << id;
}

TEST(NameTables, TextureFormatNamesFallBackToTheCode) {
    const std::pair<int32_t, std::string_view> cases[] = {
        {1, "Alpha8"}, {12, "DXT5"}, {6, "UNUSED06"}, {33, "PVRTC_RGBA4"}, {59, "ASTC_RGBA_12x12"},
        {0, "0"},      {60, "60"},   {64, "64"},      {-1, "-1"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(textureFormatName(code), name) << code;
}

TEST(NameTables, AudioTypeNames) {
    const std::pair<int32_t, std::string_view> cases[] = {
        {1, "UNKNOWN"}, {14, "OGGVORBIS"}, {24, "AUDIOQUEUE"}, {0, ""}, {25, ""}, {-3, ""}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(audioTypeName(code), name) << code;
}
