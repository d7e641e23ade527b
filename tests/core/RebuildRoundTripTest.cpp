/*
 * Builds a serialized file holding objects of several classes and replaces each one from a file of
 * a different size using importFromOriginalFormat. The image is then saved and reopened, and every
 * row is extracted. Each row must keep its FILENAME and TYPE, and extraction must give back the
 * replacement bytes. This runs for versions 9, 14 and 15. A second test imports into the same
 * object three times, each import starting from the row refreshed by the one before.
 */
#include "assets/ObjectRow.h"
#include "export/Extraction.h"
#include "fixtures/AssetsBuilder.h"
#include "import/RawImport.h"
#include "import/Save.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Builds every readable row under the base name "level0" and expects no row problems.
std::vector<RowCells> rowsOf(std::span<const uint8_t> image) {
    const TableLocation table = locateTable(image);
    std::vector<RowCells> rows;
    for (int32_t i = 1; i <= table.readableCount; ++i) {
        const ObjectRow row = buildObjectRow(image, decodeEntry(image, table, i), "level0");
        EXPECT_EQ(row.problem, "");
        rows.push_back(row.cells);
    }
    return rows;
}

// One object of the file and the edited file put back in its place.
struct EditedObject {
    // Label used in failure messages and traces.
    const char* what;
    int32_t classId;
    // The object as first written into the image.
    std::vector<uint8_t> data;
    // The file that is imported in place of the object.
    std::vector<uint8_t> replacement;
};

std::vector<EditedObject> editedObjects() {
    // The replacement texture's data differs in size from the original (64 pixel bytes of 0x55
    // instead of 16 of 0x44).
    const TextureSpec small{2, 2, 5, 0, std::vector<uint8_t>(16, 0x44), 56};
    const TextureSpec large{4, 4, 5, 0, std::vector<uint8_t>(64, 0x55), 56};
    // Each replacement differs in size from its original, some longer and one shorter, so every
    // import has to move the object.
    return {
        {"named text, longer", 49, textAsset("Intro", "Once upon a time"),
         bytesOf("Once upon a time there was a longer text")},
        {"named text, shorter", 49, textAsset("Dialog:1", "Hello there, friend"), bytesOf("Hi")},
        {"nameless text", 49, textAsset("", "no name"), bytesOf("still no name, but longer")},
        {"named like the file", 49, textAsset("level0_text", "abc"), bytesOf("abcdefgh")},
        {"class without a name", 114, Bytes().i32(7).i32(8).i32(9).take(),
         Bytes().i32(7).i32(8).i32(9).i32(10).i32(11).take()},
        {"texture", 28, texture("Logo", small), textureData(large)},
        {"shader", 48, shaderObject("Unlit", "Shader {}"), bytesOf("Shader { Pass {} }")},
        {"movie", 152, movieTexture("Intro", "OggS movie"), bytesOf("OggS a longer movie")},
        {"inline sound", 83, audioInline("Beep", "OggS beep"), bytesOf("OggS a longer beep")},
    };
}

// The parameter is the format version of the built file.
class RebuildRoundTrip : public ::testing::TestWithParam<int32_t> {};

// Every object is replaced by a file of another size, the image is saved and opened again: each
// row lists its object under the same name, and extracting it gives the replacement file.
TEST_P(RebuildRoundTrip, ReopenedFileListsTheNewDataUnderTheOldNames) {
    const int32_t version = GetParam();
    const std::vector<EditedObject> objects = editedObjects();
    // The engine version of the layouts the objects are written in (an inline sound is Unity 4's).
    AssetsBuilder builder(version, "4.7.2f1");
    for (const EditedObject& object : objects)
        builder.add(object.classId, object.data);
    // Not const: each import rewrites the image in place and can change its size.
    std::vector<uint8_t> image = builder.build().bytes;
    const std::vector<RowCells> opened = rowsOf(image);
    ASSERT_EQ(opened.size(), objects.size());

    MemoryFileSystem disk;
    const OutputFolder folder{"/app", "level0"};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // With output folder "/app", the import reads the file at "/app/" plus the row's FILENAME
        // cell.
        disk.put("/app/" + std::string(opened[i].cell(colFilename)), objects[i].replacement);
        const RawImportOutcome outcome =
            importFromOriginalFormat(image, opened[i], folder, {}, disk);
        ASSERT_TRUE(outcome.succeeded) << objects[i].what << ": " << outcome.logLine;
        // Version 15 reports "DONE (5)!", the other versions "DONE!".
        EXPECT_EQ(outcome.message, version == 15 ? "DONE (5)!" : "DONE!");
        // image.size() is read after the import, so the text must report the size of the rewritten
        // image.
        EXPECT_EQ(outcome.fileSizeText, "File Size: " + std::to_string(image.size()));
    }
    saveAssetsImage(disk, "/games/level0.assets", image);

    const std::vector<uint8_t> saved = disk.readFile("/games/level0.assets");
    const TableLocation table = locateTable(saved);
    EXPECT_TRUE(table.problems.empty());
    // The header's file size must have been kept in step with the rebuilt image.
    EXPECT_EQ(table.header.fileSize, static_cast<int32_t>(saved.size()));
    const std::vector<RowCells> reopened = rowsOf(saved);
    ASSERT_EQ(reopened.size(), objects.size());

    MemoryFileSystem extracted;
    // Extraction writes into a separate memory disk, and both message callbacks discard what they
    // are given.
    const ExtractionContext context{
        saved,
        "Version: 4.7.2f1",
        {false, true, false},
        ExtractionTarget{
            folder, extracted, {[](const std::string&) {}, [](const std::string&) {}}}};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(objects[i].what);
        EXPECT_EQ(reopened[i].cell(colFilename), opened[i].cell(colFilename));
        EXPECT_EQ(reopened[i].cell(colType), opened[i].cell(colType));
        const RowTexts row = rowTextsOf(reopened[i]);
        extractRows(context, {&row, 1});
        // The extracted file must equal the replacement, which proves the reopened row points at
        // the new bytes.
        EXPECT_EQ(extracted.readFile("/app/" + row.filename), objects[i].replacement);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, RebuildRoundTrip, ::testing::Values(9, 14, 15));

// The refreshed row leads a second import of another size to the rebuilt object, which is
// rebuilt again from its own parts.
TEST(RebuildRoundTripTwice, ASecondRebuildStartsFromTheFirst) {
    // Version 15 rebuilds with layout A and version 9 with layout B, so both layouts get rebuilt
    // repeatedly.
    for (int32_t version : {9, 15}) {
        std::vector<uint8_t> image =
            AssetsBuilder(version, "5.0.2f1").add(49, textAsset("Intro", "first")).build().bytes;
        RowCells row = rowsOf(image)[0];
        MemoryFileSystem disk;
        // Lengths of 14, 5 and 27 bytes make the object grow, shrink, then grow again.
        for (std::string_view text : {"second, longer", "third", "the fourth and longest text"}) {
            disk.put("/app/level0/Intro.txt", bytesOf(text));
            const RawImportOutcome outcome =
                importFromOriginalFormat(image, row, {"/app", "level0"}, {}, disk);
            ASSERT_TRUE(outcome.succeeded) << outcome.logLine;
            // The next import must use the refreshed row, because the object has moved and the old
            // row's offset no longer points at it.
            row = *outcome.refreshedRow;
        }
        const std::vector<RowCells> reopened = rowsOf(image);
        EXPECT_EQ(reopened[0].cell(colFilename), "level0/Intro.txt");
        // 27 is the length of the last text imported.
        EXPECT_EQ(reopened[0].cell(colSize), "27");
        EXPECT_EQ(reopened[0].cell(colOffset), row.cell(colOffset));
    }
}

} // namespace
