/*
 * Tests saving an edited player level together with its companion files. SetUp puts a fixture
 * level and its .resS and .resource on an in-memory disk under /game, imports a longer text into
 * object 1, and replaces 32 bytes of level0.resS from offset 16. Each test then calls
 * savePlayerFile with a different target and compares every file on the disk with the fixture's
 * original bytes, with bytes_ and with editedResS(). That shows which files were written, that any
 * fault leaves every target as it was, and that a changed companion is never written over the
 * opened file's own copy. The last test calls saveFilesTogether directly.
 */
#include "import/SavePlayerFile.h"
#include "assets/AssetsErrors.h"
#include "assets/SerializedFile.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/PlayerLevel.h"
#include "import/ModelImport.h"
#include "import/SaveTogether.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace tarnwick;
using fixtures::MemoryFileSystem;

// Copies the characters of text as raw bytes with no terminator, for imported text and for fake
// file contents.
std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// A level opened from /game, its texture's pixels (in level0.resS) and its text edited.
class SavePlayer : public ::testing::Test {
  protected:
    // The three files go on the disk before anything reads them. bytes_ and file_ are the image
    // and parse that the import edits and that save() passes on.
    void SetUp() override {
        level_ = fixtures::playerLevel(22, "2022.3.20f1", false);
        disk_.put("/game/level0", level_.image);
        disk_.put("/game/level0.resS", level_.resS);
        disk_.put("/game/level0.resource", level_.resource);
        bytes_ = level_.image;
        file_ = readSerializedFile(bytes_);
        const ModelTarget target{bytes_, file_, companions_};
        importOriginalIntoModel(target, 1, bytesOf("A new text, longer than the old one"));
        const std::vector<uint8_t> pixels(32, 0x77);
        // Overwrites level0.resS from offset 16 with 32 bytes of 0x77, so the save has one changed
        // companion and one unchanged one (.resource).
        companions_.replace("level0.resS", 16, pixels);
    }

    void save(const std::filesystem::path& target) {
        savePlayerFile(disk_, target, bytes_, file_, companions_, "/game/level0");
    }

    // Builds the expected .resS: the fixture's bytes with everything from offset 16 to the end set
    // to 0x77, the region the replacement in SetUp covers.
    std::vector<uint8_t> editedResS() const {
        std::vector<uint8_t> edited = level_.resS;
        std::fill(edited.begin() + 16, edited.end(), 0x77);
        return edited;
    }

    // The files of the opened level are as they were.
    void expectOpenedLevelUnchanged() {
        EXPECT_EQ(disk_.files.at("/game/level0"), level_.image);
        EXPECT_EQ(disk_.files.at("/game/level0.resS"), level_.resS);
        EXPECT_EQ(disk_.files.at("/game/level0.resource"), level_.resource);
    }

    fixtures::PlayerLevel level_;
    MemoryFileSystem disk_;
    // Declared after disk_ because members are built in declaration order, so disk_ already exists
    // when companions_ is handed it.
    DiskEditableCompanions companions_{disk_, "/game/level0"};
    std::vector<uint8_t> bytes_;
    SerializedFile file_;
};

// The names come from the objects' stored companion paths, in the order the test expects.
TEST_F(SavePlayer, TheCompanionsAreFoundUnderTheNamesTheObjectsStore) {
    EXPECT_EQ(referencedCompanions(bytes_, file_),
              (std::vector<std::string>{"level0.resS", "level0.resource"}));
}

// A count of three means that no .tarnwick-saving temporary and no .tarnwick-old file is left
// beside the targets.
TEST_F(SavePlayer, OverTheOpenedFileOnlyTheChangedCompanionIsWritten) {
    save("/game/level0");
    EXPECT_EQ(disk_.files.at("/game/level0"), bytes_);
    EXPECT_EQ(disk_.files.at("/game/level0.resS"), editedResS());
    EXPECT_EQ(disk_.files.at("/game/level0.resource"), level_.resource);
    EXPECT_EQ(disk_.files.size(), 3u) << "no temporary or old file is left";
}

// Saving into another folder writes all three files there, the unchanged .resource too, so that
// the saved level is complete on its own.
TEST_F(SavePlayer, IntoAnotherFolderEveryCompanionGoesBesideTheSavedFile) {
    save("/mod/level0");
    expectOpenedLevelUnchanged();
    EXPECT_EQ(disk_.files.at("/mod/level0"), bytes_);
    EXPECT_EQ(disk_.files.at("/mod/level0.resS"), editedResS());
    EXPECT_EQ(disk_.files.at("/mod/level0.resource"), level_.resource);
}

// A changed .resS saved under a new name in /game would overwrite the opened level's own .resS, so
// the save throws this exact message and writes nothing.
TEST_F(SavePlayer, UnderAnotherNameBesideTheOpenedFileAChangedCompanionIsRefused) {
    EXPECT_THAT([&] { save("/game/level0-translated"); },
                ::testing::ThrowsMessage<UnsupportedFormatError>(::testing::StrEq(
                    "Not saved: the imports changed level0.resS, and saving as "
                    "\"/game/level0-translated\" would write it into the opened file's folder, "
                    "over the opened file's own level0.resS. Save into another folder, or over "
                    "the opened file.")));
    expectOpenedLevelUnchanged();
    EXPECT_EQ(disk_.files.count("/game/level0-translated"), 0u);
    // Without changed companions the saved file shares the unchanged ones.
    companions_.reset();
    save("/game/level0-translated");
    EXPECT_EQ(disk_.files.at("/game/level0-translated"), bytes_);
    expectOpenedLevelUnchanged();
}

// A fault at any file of the save: every target keeps what it had, no temporary file stays.
TEST_F(SavePlayer, AFailedWriteOrRenameOfAnyFileLeavesEveryTargetAsItWas) {
    // Each pair is a path and whether writing to it fails (true) or replacing onto it fails
    // (false). The paths are the per-file .tarnwick-saving temporaries, a target, and the
    // .tarnwick-old names used while targets are replaced.
    const std::vector<std::pair<bool, std::string>> faults = {
        {true, "/game/level0.resS.tarnwick-saving"},
        {true, "/game/level0.tarnwick-saving"},
        {false, "/game/level0.resS"},
        {false, "/game/level0.tarnwick-old"},
        {false, "/game/level0.resS.tarnwick-old"}};
    for (const auto& [writing, path] : faults) {
        // Both fault sets are cleared each round, so exactly one fault is active per save.
        disk_.failWritesTo.clear();
        disk_.failReplaceTo.clear();
        (writing ? disk_.failWritesTo : disk_.failReplaceTo).insert(path);
        EXPECT_THROW(save("/game/level0"), FileIoError) << path;
        expectOpenedLevelUnchanged();
        // Three files means every temporary and .tarnwick-old file made before the fault was
        // removed again.
        EXPECT_EQ(disk_.files.size(), 3u) << path;
    }
    // A failure on the .resource temporary in /mod must leave no file at all in /mod.
    disk_.failWritesTo = {"/mod/level0.resource.tarnwick-saving"};
    EXPECT_THROW(save("/mod/level0"), FileIoError);
    EXPECT_EQ(disk_.files.size(), 3u) << "nothing new in the other folder";
}

// /b is read-only, so the save throws before /a changes and leaves no temporary. Once the flag is
// cleared, the same call replaces both files.
TEST(SaveTogether, AReadOnlyTargetIsRefusedBeforeAnythingIsWritten) {
    MemoryFileSystem disk;
    disk.put("/a", bytesOf("old a"));
    disk.put("/b", bytesOf("old b"));
    disk.readOnly.insert("/b");
    const std::vector<uint8_t> a = bytesOf("new a"), b = bytesOf("new b");
    const SavedFile files[] = {{"/a", a}, {"/b", b}};
    EXPECT_THROW(saveFilesTogether(disk, files), FileIoError);
    EXPECT_EQ(disk.files.at("/a"), bytesOf("old a"));
    EXPECT_EQ(disk.files.size(), 2u);
    disk.readOnly.clear();
    saveFilesTogether(disk, files);
    EXPECT_EQ(disk.files.at("/a"), a);
    EXPECT_EQ(disk.files.at("/b"), b);
}

} // namespace
