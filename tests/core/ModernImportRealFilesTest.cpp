// The translator's cycle on the real player files of Unity 2018.1 and 2022.3: what extraction
// writes imported back, saved with the companions, and opened again.
#include "ExportTestSupport.h"
#include "assets/FileSystem.h"
#include "assets/ModelObjects.h"
#include "assets/ModelRows.h"
#include "assets/SerializedFile.h"
#include "import/ModelImport.h"
#include "import/SavePlayerFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace tarnwick;
using tarnwick::testing::readAll;
using tarnwick::testing::TempFolder;

// A real player file under TARNWICK_REALFILES and the base name its row filenames start with.
struct RealPlayer {
    const char* path;
    const char* baseName;
};

// A player file opened from `path` for importing, as the window holds it.
struct OpenedPlayer {
    // Members initialise in declaration order: disk is needed to read bytes, file parses bytes and
    // companions reads through disk, so the fields must keep this order.
    RealFileSystem disk;
    std::filesystem::path path;
    std::vector<uint8_t> bytes;
    SerializedFile file;
    DiskEditableCompanions companions;

    explicit OpenedPlayer(const std::filesystem::path& opened)
        : path(opened), bytes(disk.readFile(opened)), file(readSerializedFile(bytes)),
          companions(disk, opened) {}
    // The target refers to this player's bytes, file and companions, so imports through it change
    // what later rows and saves see.
    ModelTarget target() { return {bytes, file, companions}; }
    int32_t count() const { return static_cast<int32_t>(file.objects.size()); }
    // Entries count from 1, while objects is indexed from 0.
    int32_t classOf(int32_t entry) const {
        return file.objects[static_cast<std::size_t>(entry) - 1].classId;
    }
    // Each row's cells joined by tabs, and any problem the row has.
    std::vector<std::string> rows(std::string_view baseName) {
        std::vector<std::string> all;
        for (int32_t entry = 1; entry <= count(); ++entry) {
            const ObjectRow row = buildModelRow(bytes, file, entry, baseName);
            // A row without a problem starts with a tab, which the second test relies on.
            std::string line = row.problem;
            for (int column = colNumber; column <= colMagic; ++column)
                line += "\t" + std::string(row.cells.cell(column));
            all.push_back(line);
        }
        return all;
    }
};

std::filesystem::path realPath(const RealPlayer& player) {
    return std::filesystem::path(TARNWICK_REALFILES) / player.path;
}

class RealPlayerImport : public ::testing::TestWithParam<RealPlayer> {};

TEST_P(RealPlayerImport, UneditedImportsOfEveryEntrySaveTheSameFilesAndRows) {
    OpenedPlayer opened(realPath(GetParam()));
    const std::vector<uint8_t> original = opened.bytes;
    const std::vector<std::string> rows = opened.rows(GetParam().baseName);
    int imported = 0;
    for (int32_t entry = 1; entry <= opened.count(); ++entry) {
        // Gives each entry's extracted bytes and any converted side files; every entry must yield
        // its data.
        const ModelObjectFiles files =
            modelObjectFiles(opened.bytes, opened.file, entry, opened.companions);
        ASSERT_TRUE(files.data) << entry << ": " << files.problem;
        importOriginalIntoModel(opened.target(), entry, *files.data);
        // Only class 28 entries also import their converted files, through the texture import.
        for (const SideFile& converted : files.converted)
            if (opened.classOf(entry) == 28)
                importTextureIntoModel(opened.target(), entry, converted.bytes);
        ++imported;
    }
    EXPECT_EQ(imported, opened.count());
    // Importing what extraction gives, unedited, must leave the bytes exactly as they were read.
    EXPECT_EQ(opened.bytes, original);

    TempFolder out;
    const std::filesystem::path saved = out.path() / opened.path.filename();
    savePlayerFile(opened.disk, saved, opened.bytes, opened.file, opened.companions, opened.path);
    EXPECT_EQ(readAll(saved), original);
    // Each companion the file refers to must be copied beside the saved file, byte for byte.
    for (const std::string& name : referencedCompanions(opened.bytes, opened.file))
        EXPECT_EQ(readAll(out.path() / name), readAll(opened.path.parent_path() / name)) << name;
    // Reopening the saved file must give the same rows, problems included.
    OpenedPlayer again(saved);
    EXPECT_EQ(again.rows(GetParam().baseName), rows);
}

// A raw object made longer, a texture's DDS with other pixels and a longer sound bank: after the
// save and a new open, extraction gives exactly the edited files, and the opened file's own
// files are untouched.
TEST_P(RealPlayerImport, EditedObjectsComeBackAfterSavingAndOpeningAgain) {
    OpenedPlayer opened(realPath(GetParam()));
    int32_t material = 0, texture = 0, clip = 0;
    // Walking down from the last entry leaves each variable at the lowest entry of its class: 21
    // material, 28 texture, 83 clip.
    for (int32_t entry = opened.count(); entry >= 1; --entry) {
        const int32_t classId = opened.classOf(entry);
        (classId == 21 ? material : classId == 28 ? texture : classId == 83 ? clip : entry) = entry;
    }
    ASSERT_TRUE(material && texture && clip);
    std::vector<uint8_t> raw =
        *modelObjectFiles(opened.bytes, opened.file, material, opened.companions).data;
    raw.insert(raw.end(), {'e', 'd', 'i', 't'});
    std::vector<uint8_t> dds =
        modelTextureFile(opened.bytes, opened.file, texture, opened.companions).bytes;
    // Bit-inverting 64 bytes in the middle changes the pixels without changing the DDS size.
    for (std::size_t i = dds.size() / 2; i < dds.size() / 2 + 64; ++i)
        dds[i] = static_cast<uint8_t>(~dds[i]);
    std::vector<uint8_t> bank =
        *modelObjectFiles(opened.bytes, opened.file, clip, opened.companions).data;
    bank.insert(bank.end(), 100, 0x42);

    // The grown material makes the file be rebuilt, while the same-size texture and the grown bank
    // go to the companions instead, as the returned ModelEdit values show.
    EXPECT_EQ(importOriginalIntoModel(opened.target(), material, raw), ModelEdit::Rebuilt);
    EXPECT_EQ(importTextureIntoModel(opened.target(), texture, dds), ModelEdit::InCompanion);
    EXPECT_EQ(importOriginalIntoModel(opened.target(), clip, bank), ModelEdit::InCompanion);
    TempFolder out;
    const std::filesystem::path saved = out.path() / opened.path.filename();
    savePlayerFile(opened.disk, saved, opened.bytes, opened.file, opened.companions, opened.path);

    OpenedPlayer again(saved);
    // The header's stored file size must match the saved length after the rebuild.
    EXPECT_EQ(again.file.header.fileSize, readAll(saved).size());
    EXPECT_EQ(modelObjectFiles(again.bytes, again.file, material, again.companions).data, raw);
    EXPECT_EQ(modelTextureFile(again.bytes, again.file, texture, again.companions).bytes, dds);
    EXPECT_EQ(modelObjectFiles(again.bytes, again.file, clip, again.companions).data, bank);
    // Every row of the reopened file must start with a tab, that is, have an empty problem.
    for (const std::string& row : again.rows(GetParam().baseName))
        EXPECT_EQ(row.front(), '\t') << "a row without problem: " << row;
    // The file opened first and its companions must be untouched: its bytes match the disk and its
    // clip still gives the unedited bank.
    OpenedPlayer untouched(realPath(GetParam()));
    EXPECT_EQ(untouched.bytes, readAll(realPath(GetParam())));
    EXPECT_NE(modelObjectFiles(untouched.bytes, untouched.file, clip, untouched.companions).data,
              bank);
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, RealPlayerImport,
    ::testing::Values(RealPlayer{"modern/unity2022.3_player/sharedassets0.assets", "sharedassets0"},
                      RealPlayer{"modern/unity2018.1_player/sharedassets2.assets",
                                 "sharedassets2"}));

} // namespace
