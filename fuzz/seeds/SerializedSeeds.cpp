/*
 * Builds seeds for three targets from the same three fixture objects: a text asset, a small
 * texture and an audio clip, each serialized through its fixture tree. The serialized-file seeds
 * embed these objects in whole files, either with type trees or stripped. The object-fields and
 * type-tree-rebuild seeds pair a blob-encoded tree with an object, in the byte layout those
 * targets read.
 */
#include "SeedWriter.h"

#include "fuzz/FuzzInput.h"
#include <string_view>

#include "fixtures/ClassTrees.h"
#include "fixtures/SerializedBuilder.h"

#include <string_view>

namespace tarnwick::fuzz {

namespace {

using namespace tarnwick::fixtures;

// Only the fields named here get values; the rest of each object follows from its tree and
// objectBytesOf.
std::vector<uint8_t> text() {
    return objectBytesOf(typeTreeOf(textAssetTree),
                         {{"m_Name", std::string("Lines")}, {"m_Script", std::string("GAME")}});
}
std::vector<uint8_t> texture() {
    return objectBytesOf(typeTreeOf(smallTextureTree),
                         {{"m_Name", std::string("Logo")},
                          {"m_Width", int64_t{4}},
                          {"m_TextureFormat", int64_t{12}},
                          {"image data", std::vector<uint8_t>(16, 0x77)}});
}
std::vector<uint8_t> clip() {
    return objectBytesOf(typeTreeOf(audioClipTree),
                         {{"m_Name", std::string("Theme")},
                          {"m_Resource.m_Source", std::string("a.resource")},
                          {"m_Resource.m_Size", int64_t{100}}});
}

// Each class is registered with its tree, and the object is then added under the type index that
// registration returned. Formats 20 and up also get a reference type for class 114. Every file
// also gets one external file and one script type.
std::vector<uint8_t> fileWithTrees(int32_t format) {
    SerializedBuilder builder(format, "2019.4.22f1");
    builder.withTypeTrees();
    const int32_t textType = builder.type(49, typeTreeOf(textAssetTree));
    const int32_t textureType = builder.type(28, typeTreeOf(smallTextureTree));
    const int32_t clipType = builder.type(83, typeTreeOf(audioClipTree));
    if (format >= 20)
        builder.refType(114, typeTreeOf(textAssetTree));
    builder.object(textType, text()).object(textureType, texture()).object(clipType, clip());
    builder.external("library/unity default resources").scriptType(0, 11);
    return builder.build();
}

// A player file: no trees, the release layouts of its engine version.
std::vector<uint8_t> strippedFile(int32_t format, const char* version) {
    // Types are registered without trees here, and the script type is given an explicit empty tree
    // and a 0.
    SerializedBuilder builder(format, version);
    const int32_t textType = builder.type(49);
    const int32_t clipType = builder.type(83);
    const int32_t scriptType = builder.type(114, {}, 0);
    builder.object(textType, text()).object(clipType, clip());
    builder.object(scriptType, std::vector<uint8_t>(32, 0));
    return builder.build();
}

} // namespace

void writeSerializedFileSeeds(SeedWriter& seeds) {
    // Formats 16 and 18 are left out of this list.
    for (int32_t format : {9, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21, 22})
        seeds.add(fileWithTrees(format));
    seeds.add(strippedFile(17, "2018.1.6f1"));
    seeds.add(strippedFile(21, "2019.4.18f1"));
    seeds.add(strippedFile(22, "2022.3.20f1"));
}

void writeObjectFieldsSeeds(SeedWriter& seeds) {
    const std::pair<const char*, std::vector<uint8_t>> objects[] = {
        {textAssetTree, text()}, {smallTextureTree, texture()}, {audioClipTree, clip()}};
    // Mode 0 writes the tree in format 17 nodes and mode 1 in format 19 nodes, matching bit 0 of
    // the mode the targets read. The object needs no length because it is the rest of the input.
    for (const auto& [description, object] : objects) {
        for (const uint8_t mode : {0, 1}) {
            const std::vector<uint8_t> tree =
                blobTypeTreeBytes(typeTreeOf(description), mode == 1 ? 19 : 17);
            seeds.add(InputWriter()
                          .u8(mode)
                          .i32(static_cast<int32_t>(tree.size()))
                          .bytes(tree)
                          .bytes(object)
                          .take());
        }
    }
}

// The trees and objects of the fields seeds, each with a longer, a shorter and an empty
// replacement of each of its first three length-prefixed fields.
void writeTypeTreeRebuildSeeds(SeedWriter& seeds) {
    // There are 3 objects × 2 modes × 3 field choices × 3 replacements, giving 54 seeds. The
    // target picks the field as the choice modulo its count of length-prefixed fields.
    const std::pair<const char*, std::vector<uint8_t>> objects[] = {
        {textAssetTree, text()}, {smallTextureTree, texture()}, {audioClipTree, clip()}};
    constexpr std::string_view replacements[] = {"a longer replacement of the field", "abc", ""};
    for (const auto& [description, object] : objects)
        for (const uint8_t mode : {0, 1})
            for (uint8_t field = 0; field < 3; ++field)
                for (const std::string_view replacement : replacements) {
                    // The tree bytes do not change across the inner loops; they are simply rebuilt
                    // for each seed.
                    const std::vector<uint8_t> tree =
                        blobTypeTreeBytes(typeTreeOf(description), mode == 1 ? 19 : 17);
                    // The order of the writes must match what the rebuild target reads: mode,
                    // field, tree length, tree, object length, object, and then the replacement as
                    // the rest. An empty replacement adds no bytes at all.
                    seeds.add(InputWriter()
                                  .u8(mode)
                                  .u8(field)
                                  .i32(static_cast<int32_t>(tree.size()))
                                  .bytes(tree)
                                  .i32(static_cast<int32_t>(object.size()))
                                  .bytes(object)
                                  .bytes({reinterpret_cast<const uint8_t*>(replacement.data()),
                                          replacement.size()})
                                  .take());
                }
}

} // namespace tarnwick::fuzz
