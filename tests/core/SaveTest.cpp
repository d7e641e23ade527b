/*
 * Tests the single-file and multi-file saves, both on a real file system in a per-test temporary
 * folder and on MemoryFileSystem with injected faults. The real-disk tests cover plain writes,
 * replacing the opened file, folders or missing folders as targets, and symbolic links that are
 * followed, that loop, or that sit at a temporary's name. They also check that permissions and
 * owner are kept and that a file the user may not write is refused. The fault tests check that a
 * failed write, a failed rename or a stale temporary leaves only the target, holding its old or
 * its new bytes. The fixed texts of the save dialog and messages are pinned exactly.
 */
#include "import/Save.h"
#include "assets/AssetsErrors.h"
#include "fixtures/AssetsBuilder.h"
#include "import/SaveJournal.h"
#include "import/SaveTogether.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

// Compared byte for byte, including the CRLF that separates the two languages in the question
// text.
TEST(SaveTexts, AreTheWindowsOwn) {
    EXPECT_EQ(saveQuestionCaption, "Tarnwick");
    EXPECT_EQ(saveQuestionText,
              "The file already exists! Replace the file?\r\nФайл уже существует! Заменить файл?");
    EXPECT_EQ(saveDialogTitle, "Select name for new assets-file");
    EXPECT_EQ(saveDialogFilterDescription, "*.assets");
    EXPECT_EQ(saveDialogFilterPattern, "*.assets");
    EXPECT_EQ(saveDoneMessage, "DONE!");
}

// Reads the whole file in binary mode. A path that cannot be opened gives an empty vector, because
// the stream iterator starts at its end.
std::vector<uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is flushed and closed at the end of the statement, and write errors are not
// reported.
void writeAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class SaveOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        // The name joins the process id and the test name, so concurrent test processes and
        // separate tests never share a folder. TearDown removes it with everything inside.
        folder_ = std::filesystem::temp_directory_path() /
                  ("tarnwick-save-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Sorted so that comparisons do not depend on the order directory iteration returns.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder_;
    RealFileSystem disk_;
    // A small format-9 image with one class-49 object, used as the bytes every save writes.
    const std::vector<uint8_t> image_ =
        AssetsBuilder(9).add(49, textAsset("A", "text")).build().bytes;
};

TEST_F(SaveOnDisk, WritesTheWholeImageAndLeavesNoTemporaryFile) {
    saveAssetsImage(disk_, folder_ / "out.assets", image_);
    EXPECT_EQ(readAll(folder_ / "out.assets"), image_);
    // Only the target is left, so the temporary written beside it was renamed or removed.
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"out.assets"});
}

// The name without an extension is used as given: no ".assets" is appended.
TEST_F(SaveOnDisk, TwoSavesGiveTwoIdenticalFilesAndANameWithoutExtensionStaysSo) {
    saveAssetsImage(disk_, folder_ / "first.assets", image_);
    saveAssetsImage(disk_, folder_ / "second", image_);
    EXPECT_EQ(readAll(folder_ / "first.assets"), readAll(folder_ / "second"));
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"first.assets", "second"}));
}

TEST_F(SaveOnDisk, ReplacesTheOpenedFileItself) {
    const std::filesystem::path opened = folder_ / "level0.assets";
    writeAll(opened, image_);
    // The file is read through disk_ and then grown by one byte, so the save replaces the very
    // file it read.
    std::vector<uint8_t> changed = disk_.readFile(opened);
    changed.push_back(0x42);
    saveAssetsImage(disk_, opened, changed);
    EXPECT_EQ(readAll(opened), changed);
}

// The target name is a non-empty folder. The save must throw a message naming the target, keep the
// folder and its file, and leave no temporary.
TEST_F(SaveOnDisk, AFolderAsTargetIsAClearErrorAndStaysAsItWas) {
    std::filesystem::create_directory(folder_ / "target.assets");
    writeAll(folder_ / "target.assets" / "inside", {1, 2, 3});
    try {
        saveAssetsImage(disk_, folder_ / "target.assets", image_);
        FAIL() << "no error";
    } catch (const FileIoError& error) {
        EXPECT_NE(std::string(error.what()).find("was not saved to"), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("target.assets"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "target.assets"));
    EXPECT_EQ(readAll(folder_ / "target.assets" / "inside"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"target.assets"});
}

TEST_F(SaveOnDisk, AMissingFolderIsAClearError) {
    // The parent folder does not exist, so the save throws and nothing is created in folder_.
    EXPECT_THROW(saveAssetsImage(disk_, folder_ / "missing" / "out.assets", image_), FileIoError);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{});
}

// Saving over a link writes the file it points to, beside which the temporary file lies; the link
// stays a link. A link whose file does not exist yet creates that file.
TEST_F(SaveOnDisk, ALinkIsFollowedToTheFileItPointsTo) {
    // link.assets is relative to folder_, second-link.assets chains to it, and dangling.assets
    // points by absolute path to a file that does not exist yet.
    std::filesystem::create_directory(folder_ / "game");
    writeAll(folder_ / "game" / "level0.assets", {1, 2, 3});
    std::filesystem::create_symlink("game/level0.assets", folder_ / "link.assets");
    std::filesystem::create_symlink("link.assets", folder_ / "second-link.assets");
    std::filesystem::create_symlink(folder_ / "game" / "new.assets", folder_ / "dangling.assets");

    saveAssetsImage(disk_, folder_ / "second-link.assets", image_);
    saveAssetsImage(disk_, folder_ / "dangling.assets", image_);
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.assets"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "second-link.assets"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "dangling.assets"));
    EXPECT_EQ(readAll(folder_ / "game" / "level0.assets"), image_);
    EXPECT_EQ(readAll(folder_ / "game" / "new.assets"), image_);
    // folder_ still holds only its four entries, so the temporaries for both saves lay in game/,
    // beside the files the links resolve to.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"dangling.assets", "game", "link.assets",
                                                         "second-link.assets"}));
}

// A link planted at the name of a save's temporary, leading to another file or nowhere, is
// refused and never written through, whether the save writes one file or several: the file it
// leads to, the link and the targets stay as they were.
TEST_F(SaveOnDisk, ALinkAtATemporarysNameIsRefusedAndNeverFollowed) {
    // The planted link points at victim, and victim's bytes must survive every round.
    const std::vector<uint8_t> victim{7, 7, 7}, old{1, 2, 3};
    writeAll(folder_ / "victim", victim);
    for (const bool together : {false, true}) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(together ? "several files" : "one file") +
                         (dangling ? ", a link to nowhere" : ", a link to a file"));
            const std::filesystem::path target = folder_ / "out.assets";
            const std::filesystem::path companion = folder_ / "out.assets.resS";
            writeAll(target, old);
            writeAll(companion, old);
            // In the several-files mode the link sits at the companion's temporary, so out.assets
            // must also keep its old bytes after the refusal.
            const std::filesystem::path planted = saveTemporaryPath(together ? companion : target);
            // Clears anything at that name before the link is made there.
            std::filesystem::remove(planted);
            std::filesystem::create_symlink(folder_ / (dangling ? "nowhere" : "victim"), planted);
            try {
                if (together) {
                    const SavedFile files[] = {{target, image_}, {companion, image_}};
                    saveFilesTogether(disk_, files);
                } else {
                    saveAssetsImage(disk_, target, image_);
                }
                FAIL() << "no error";
            } catch (const FileIoError& error) {
                // The message must quote the planted path, followed by the text saying it is a
                // symbolic link.
                EXPECT_NE(std::string(error.what())
                              .find(planted.string() + "\" for a save: it is a symbolic link"),
                          std::string::npos)
                    << error.what();
            }
            EXPECT_EQ(readAll(folder_ / "victim"), victim);
            // "nowhere" must still not exist, so the dangling link was not written through.
            EXPECT_FALSE(std::filesystem::exists(folder_ / "nowhere"));
            EXPECT_TRUE(std::filesystem::is_symlink(planted));
            EXPECT_EQ(readAll(target), old);
            EXPECT_EQ(readAll(companion), old);
            // Removes the link so that the listing, and the next round, start from the two targets
            // and victim.
            std::filesystem::remove(planted);
            EXPECT_EQ(filesInFolder(),
                      (std::vector<std::string>{"out.assets", "out.assets.resS", "victim"}));
        }
    }
}

// Files named without a folder are saved together in the working folder.
TEST_F(SaveOnDisk, FilesNamedWithoutAFolderAreSavedTogether) {
    // The working folder is restored after the save, even if it threw. Each relative name has an
    // empty parent_path, and the save must resolve that to the working folder.
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    const SavedFile files[] = {{"out.assets", image_}, {"out.assets.resS", image_}};
    EXPECT_NO_THROW(saveFilesTogether(disk_, files));
    std::filesystem::current_path(working);
    EXPECT_EQ(readAll(folder_ / "out.assets.resS"), image_);
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"out.assets", "out.assets.resS"}));
}

// The two links point at each other. The save must stop with the "more than 40 links" error and
// leave both links and no temporary.
TEST_F(SaveOnDisk, ALinkInACircleIsAClearError) {
    std::filesystem::create_symlink("b.assets", folder_ / "a.assets");
    std::filesystem::create_symlink("a.assets", folder_ / "b.assets");
    try {
        saveAssetsImage(disk_, folder_ / "a.assets", image_);
        FAIL() << "no error";
    } catch (const FileIoError& error) {
        EXPECT_NE(std::string(error.what()).find("more than 40 links"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"a.assets", "b.assets"}));
}

// Keeps the permission, set-id and sticky bits and drops the file-type bits.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The replaced file keeps its permissions, also when reached through a link, and its owner where
// the process may give a file away.
TEST_F(SaveOnDisk, AReplacedFileKeepsItsModeAndOwner) {
    // Each mode is set on the target, which is then saved through a relative link. The new file
    // must carry that exact mode and the new bytes. The link is recreated each round.
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0751}}) {
        SCOPED_TRACE(mode);
        const std::filesystem::path target = folder_ / "level0.assets";
        writeAll(target, {1});
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        std::filesystem::remove(folder_ / "link");
        std::filesystem::create_symlink("level0.assets", folder_ / "link");
        saveAssetsImage(disk_, folder_ / "link", image_);
        EXPECT_EQ(modeOf(target), mode);
        EXPECT_EQ(readAll(target), image_);
    }
    // Only root may give a file to another owner, so other users stop here.
    if (::geteuid() != 0)
        return;
    const std::filesystem::path owned = folder_ / "owned.assets";
    writeAll(owned, {1});
    // Gives the file to uid and gid 65534. The replaced file must keep both.
    ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
    saveAssetsImage(disk_, owned, image_);
    struct stat status {};
    ASSERT_EQ(::stat(owned.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
}

// Saves as a user who may not write `target`: as "nobody" when the tests run as root (who may
// write every file), else as the user himself. The exit status tells what happened: 0 saved,
// 1 refused with the message that says why, 2 another error, 3 the user could not be changed.
int saveAsAUserWhoMayNotWrite(const std::filesystem::path& target,
                              const std::vector<uint8_t>& image) {
    // Maps the outcome to an exit code: 0 saved, 1 refused with "you may not write", 2 any other
    // FileIoError.
    const auto save = [&] {
        try {
            RealFileSystem disk;
            saveAssetsImage(disk, target, image);
            return 0;
        } catch (const FileIoError& error) {
            return std::string(error.what()).find("you may not write") != std::string::npos ? 1 : 2;
        }
    };
    // A non-root user already may not write the 0444 file, so the save runs in this process.
    if (::geteuid() != 0)
        return save();
    // Root forks because a lowered uid cannot be raised again. The child drops the group before
    // the user, since setgid fails once the uid is no longer root. _exit skips the test
    // framework's exit handlers in the child.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::_exit(save());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 4 means the child did not exit normally, for example because a signal ended it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

// A read-only file in a folder the user may write: a rename would replace it, but the user may
// not write the file, so the save refuses and the file stays.
TEST_F(SaveOnDisk, AFileTheUserMayNotWriteIsRefused) {
    const std::filesystem::path target = folder_ / "level0.assets";
    writeAll(target, {1, 2, 3});
    // Root ignores permission bits, so root gets a 0644 root-owned file that the child (uid 65534)
    // may not write; others get 0444. Mode 0777 on the folder allows the rename, so the refusal
    // has to come from the check on the file itself.
    ASSERT_EQ(::chmod(target.c_str(), ::geteuid() == 0 ? 0644 : 0444), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    EXPECT_EQ(saveAsAUserWhoMayNotWrite(target, image_), 1);
    EXPECT_EQ(readAll(target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"level0.assets"});
}

TEST(SaveFaults, AFileTheProcessMayNotWriteIsRefusedBeforeAnythingIsWritten) {
    MemoryFileSystem disk;
    // The link is relative, so it resolves to /games/level0.assets. The message must name both the
    // path given and the resolved file.
    disk.put("/games/level0.assets", {1, 2});
    disk.links["/games/link.assets"] = "level0.assets";
    disk.readOnly.insert("/games/level0.assets");
    try {
        saveAssetsImage(disk, "/games/link.assets", std::vector<uint8_t>(8, 5));
        FAIL() << "no error";
    } catch (const FileIoError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The assets file was not saved to \"/games/link.assets\": you may not write the "
                  "file \"/games/level0.assets\", so it is left as it is. Save under another "
                  "name.");
    }
    EXPECT_EQ(disk.readFile("/games/level0.assets"), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(disk.files.size(), 1u);
}

// A full disk: the write fails half-way. The old target keeps every byte.
TEST(SaveFaults, AFailedWriteLeavesTheOldTargetUntouched) {
    MemoryFileSystem disk;
    const std::vector<uint8_t> old{9, 9, 9, 9};
    disk.put("/games/level0.assets", old);
    // Every write fails part-way with an error whose text includes "No space left on device".
    disk.failWrites = true;
    const std::vector<uint8_t> image(64, 0x33);
    try {
        saveAssetsImage(disk, "/games/level0.assets", image);
        FAIL() << "no error";
    } catch (const FileIoError& error) {
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(disk.readFile("/games/level0.assets"), old);
    EXPECT_EQ(disk.files.size(), 1u) << "the half-written temporary file is removed";
    // The save does not alter the image it was given.
    EXPECT_EQ(image, std::vector<uint8_t>(64, 0x33));
}

TEST(SaveFaults, AFailedRenameLeavesTheOldTargetUntouched) {
    MemoryFileSystem disk;
    disk.put("/games/level0.assets", {1, 2});
    // The rename onto the target fails. The target keeps its bytes and the temporary is removed.
    disk.failReplace = true;
    EXPECT_THROW(saveAssetsImage(disk, "/games/level0.assets", std::vector<uint8_t>(8, 5)),
                 FileIoError);
    EXPECT_EQ(disk.readFile("/games/level0.assets"), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(disk.files.size(), 1u);
}

// A save killed while writing leaves its temporary. It is a plain file with the save's own name,
// so the next save of that file and the next open remove it.
TEST(SaveFaults, AStaleTemporaryGoesWithTheNextSaveOrOpen) {
    MemoryFileSystem disk;
    disk.put("/games/level0.assets", {1, 2});
    // A leftover temporary under the save's own name is removed by the next save.
    // finishInterruptedSave also removes it without putting it in place of the target.
    disk.put("/games/level0.assets.tarnwick-saving", {9});
    const std::vector<uint8_t> image(8, 5);
    saveAssetsImage(disk, "/games/level0.assets", image);
    EXPECT_EQ(disk.readFile("/games/level0.assets"), image);
    EXPECT_EQ(disk.files.size(), 1u);
    disk.put("/games/level0.assets.tarnwick-saving", {9});
    finishInterruptedSave(disk, "/games/level0.assets");
    EXPECT_EQ(disk.readFile("/games/level0.assets"), image);
    EXPECT_EQ(disk.files.size(), 1u);
}

TEST(SaveFaults, TheTemporaryFileLiesBesideTheTarget) {
    // Pins only that the temporary shares the target's folder and differs from the target's name.
    EXPECT_EQ(saveTemporaryPath("/games/level0.assets").parent_path(), "/games");
    EXPECT_NE(saveTemporaryPath("/games/level0.assets"), "/games/level0.assets");
}

} // namespace
