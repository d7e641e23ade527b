#include "ExportTestSupport.h"
#include "assets/AssetsErrors.h"
#include "assets/SerializedFile.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/PlayerLevel.h"
#include "import/ModelImport.h"
#include "import/Save.h"
#include "import/SaveJournal.h"
#include "import/SavePlayerFile.h"
#include "import/SaveTogether.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tarnwick;
using fixtures::MemoryFileSystem;
using fixtures::SimulatedCrash;
using tarnwick::testing::CliRun;
using tarnwick::testing::readAll;
using tarnwick::testing::runCli;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

const char* const fileNames[] = {"level0", "level0.resS", "level0.resource"};

// The three files of a player level, in the order of `fileNames`.
using FileSet = std::vector<std::vector<uint8_t>>;

// A player level whose text, texture pixels (in level0.resS) and sound bank (in level0.resource)
// are all edited, saved over itself: every file of the save is replaced.
class SaveCrash : public ::testing::Test {
  protected:
    void SetUp() override {
        const fixtures::PlayerLevel level = fixtures::playerLevel(22, "2022.3.20f1", false);
        oldSet_ = {level.image, level.resS, level.resource};
        MemoryFileSystem source = diskWith(oldSet_);
        std::vector<uint8_t> image = level.image;
        SerializedFile file = readSerializedFile(image);
        DiskEditableCompanions companions(source, "/game/level0");
        const std::vector<uint8_t> text = fixtures::bytesOf("A new text, longer than the old one");
        importOriginalIntoModel({image, file, companions}, 1, text);
        companions.replace("level0.resS", 16, std::vector<uint8_t>(32, 0x77));
        companions.replace("level0.resource", 0, std::vector<uint8_t>(4, 0x55));
        savePlayerFile(source, "/game/level0", image, file, companions, "/game/level0");
        newSet_ = setOn(source);
        for (std::size_t i = 0; i < newSet_.size(); ++i)
            ASSERT_NE(newSet_[i], oldSet_[i]) << fileNames[i];
    }

    static MemoryFileSystem diskWith(const FileSet& set) {
        MemoryFileSystem disk;
        for (std::size_t i = 0; i < set.size(); ++i)
            disk.put(std::filesystem::path("/game") / fileNames[i], set[i]);
        return disk;
    }

    static FileSet setOn(MemoryFileSystem& disk) {
        FileSet set;
        for (const char* name : fileNames)
            set.push_back(disk.files.count(std::string("/game/") + name) != 0
                              ? disk.files.at(std::string("/game/") + name)
                              : std::vector<uint8_t>());
        return set;
    }

    std::vector<SavedFile> newFiles() const {
        std::vector<SavedFile> files;
        for (std::size_t i = 0; i < newSet_.size(); ++i)
            files.push_back({std::filesystem::path("/game") / fileNames[i], newSet_[i]});
        return files;
    }

    // The disk holds the whole old set or the whole new set, readable, and nothing else.
    // Returns whether it is the new set.
    bool expectWholeSet(MemoryFileSystem& disk, const std::string& when) {
        const FileSet set = setOn(disk);
        EXPECT_TRUE(set == oldSet_ || set == newSet_) << when;
        EXPECT_EQ(disk.files.size(), 3u) << when << ": a save's file is left";
        std::vector<uint8_t> image = set.front();
        EXPECT_NO_THROW(readSerializedFile(image)) << when;
        return set == newSet_;
    }

    FileSet oldSet_, newSet_;
};

// Kills the save at each change it makes to the disk in turn; the next open of the level (or the
// next save) finds the whole old set or the whole new set.
TEST_F(SaveCrash, AtEveryStepTheNextOpenLeavesTheWholeOldOrNewSet) {
    int crashes = 0;
    bool sawOld = false, sawNew = false;
    for (int step = 0;; ++step) {
        MemoryFileSystem disk = diskWith(oldSet_);
        disk.crashAtStep = step;
        try {
            saveFilesTogether(disk, newFiles());
        } catch (const SimulatedCrash&) {
            ++crashes;
        }
        disk.crashAtStep.reset();
        if (crashes <= step)
            break; // the save ran to its end
        finishInterruptedSave(disk, "/game/level0");
        (expectWholeSet(disk, "killed at step " + std::to_string(step)) ? sawNew : sawOld) = true;
    }
    EXPECT_GE(crashes, 8) << "three files set aside and replaced, and the journal's steps";
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

// A rename that fails makes the save undo itself; killed at each step of that undo, the next open
// still finds a whole set.
TEST_F(SaveCrash, AKillWhileAFailedSaveIsUndoneStillLeavesAWholeSet) {
    for (const char* failing : {"/game/level0.resource", "/game/level0.resource.tarnwick-old"}) {
        for (int step = 0;; ++step) {
            MemoryFileSystem disk = diskWith(oldSet_);
            disk.failReplaceTo = {failing};
            disk.crashAtStep = step;
            bool crashed = false;
            try {
                saveFilesTogether(disk, newFiles());
            } catch (const SimulatedCrash&) {
                crashed = true;
            } catch (const FileIoError&) {
            }
            disk.crashAtStep.reset();
            disk.failReplaceTo.clear(); // the fault was of that moment
            const std::string when =
                std::string(failing) + ", killed at step " + std::to_string(step);
            if (!crashed) {
                EXPECT_FALSE(expectWholeSet(disk, when)) << "the failed save undid itself";
                EXPECT_GT(step, 10) << failing;
                break;
            }
            finishInterruptedSave(disk, "/game/level0");
            expectWholeSet(disk, when);
        }
    }
}

// The next save of the first file finishes an interrupted one before it writes.
TEST_F(SaveCrash, TheNextSaveFinishesAnInterruptedOneFirst) {
    MemoryFileSystem disk = diskWith(oldSet_);
    disk.crashAtStep = 8; // among the renames
    EXPECT_THROW(saveFilesTogether(disk, newFiles()), SimulatedCrash);
    disk.crashAtStep.reset();
    const std::vector<uint8_t> image = newSet_.front();
    saveAssetsImage(disk, "/game/level0", image);
    EXPECT_EQ(setOn(disk), newSet_);
    EXPECT_EQ(disk.files.size(), 3u);
}

// A save killed in the middle of a rename by a real SIGKILL: the child process kills itself at its
// n-th rename; the command line's listing of the folder then finds the level whole.
class KillingDisk : public RealFileSystem {
  public:
    explicit KillingDisk(int killAt) : killAt_(killAt) {}
    void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (renames_++ == killAt_)
            ::kill(::getpid(), SIGKILL);
        RealFileSystem::replaceFile(from, to);
    }

  private:
    int killAt_;
    int renames_ = 0;
};

TEST_F(SaveCrash, AProcessKilledAtEachRenameLeavesAWholeSetThatTheCommandLineLists) {
    bool sawOld = false, sawNew = false;
    for (int rename = 0; rename < 7; ++rename) {
        TempFolder folder;
        for (std::size_t i = 0; i < oldSet_.size(); ++i)
            writeAll(folder.path() / fileNames[i], oldSet_[i]);
        std::vector<SavedFile> files;
        for (std::size_t i = 0; i < newSet_.size(); ++i)
            files.push_back({folder.path() / fileNames[i], newSet_[i]});
        const pid_t child = ::fork();
        if (child == 0) {
            KillingDisk disk(rename);
            saveFilesTogether(disk, files);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << rename;

        const CliRun listed = runCli("list " + folder.path().string(), folder.path());
        EXPECT_EQ(listed.status, 0) << rename << ": " << listed.err;
        EXPECT_NE(listed.out.find("level0/Intro"), std::string::npos) << listed.out;
        FileSet set;
        for (const char* name : fileNames)
            set.push_back(readAll(folder.path() / name));
        EXPECT_TRUE(set == oldSet_ || set == newSet_) << rename;
        (set == newSet_ ? sawNew : sawOld) = true;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"level0", "level0.resS", "level0.resource",
                                                  "stderr", "stdout"}))
            << rename;
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

} // namespace
