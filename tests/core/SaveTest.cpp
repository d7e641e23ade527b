#include "import/Save.h"
#include "assets/AssetsErrors.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

TEST(SaveTexts, AreTheWindowsOwn) {
    EXPECT_EQ(saveQuestionCaption, "Tarnwick");
    EXPECT_EQ(saveQuestionText,
              "The file already exists! Replace the file?\r\nФайл уже существует! Заменить файл?");
    EXPECT_EQ(saveDialogTitle, "Select name for new assets-file");
    EXPECT_EQ(saveDialogFilterDescription, "*.assets");
    EXPECT_EQ(saveDialogFilterPattern, "*.assets");
    EXPECT_EQ(saveDoneMessage, "DONE!");
}

std::vector<uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class SaveOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tarnwick-save-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder_;
    RealFileSystem disk_;
    const std::vector<uint8_t> image_ =
        AssetsBuilder(9).add(49, textAsset("A", "text")).build().bytes;
};

TEST_F(SaveOnDisk, WritesTheWholeImageAndLeavesNoTemporaryFile) {
    saveAssetsImage(disk_, folder_ / "out.assets", image_);
    EXPECT_EQ(readAll(folder_ / "out.assets"), image_);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"out.assets"});
}

TEST_F(SaveOnDisk, TwoSavesGiveTwoIdenticalFilesAndANameWithoutExtensionStaysSo) {
    saveAssetsImage(disk_, folder_ / "first.assets", image_);
    saveAssetsImage(disk_, folder_ / "second", image_);
    EXPECT_EQ(readAll(folder_ / "first.assets"), readAll(folder_ / "second"));
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"first.assets", "second"}));
}

TEST_F(SaveOnDisk, ReplacesTheOpenedFileItself) {
    const std::filesystem::path opened = folder_ / "level0.assets";
    writeAll(opened, image_);
    std::vector<uint8_t> changed = disk_.readFile(opened);
    changed.push_back(0x42);
    saveAssetsImage(disk_, opened, changed);
    EXPECT_EQ(readAll(opened), changed);
}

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
    EXPECT_THROW(saveAssetsImage(disk_, folder_ / "missing" / "out.assets", image_), FileIoError);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{});
}

// A full disk: the write fails half-way. The old target keeps every byte.
TEST(SaveFaults, AFailedWriteLeavesTheOldTargetUntouched) {
    MemoryFileSystem disk;
    const std::vector<uint8_t> old{9, 9, 9, 9};
    disk.put("/games/level0.assets", old);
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
    EXPECT_EQ(image, std::vector<uint8_t>(64, 0x33));
}

TEST(SaveFaults, AFailedRenameLeavesTheOldTargetUntouched) {
    MemoryFileSystem disk;
    disk.put("/games/level0.assets", {1, 2});
    disk.failReplace = true;
    EXPECT_THROW(saveAssetsImage(disk, "/games/level0.assets", std::vector<uint8_t>(8, 5)),
                 FileIoError);
    EXPECT_EQ(disk.readFile("/games/level0.assets"), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(disk.files.size(), 1u);
}

TEST(SaveFaults, TheTemporaryFileLiesBesideTheTarget) {
    EXPECT_EQ(saveTemporaryPath("/games/level0.assets").parent_path(), "/games");
    EXPECT_NE(saveTemporaryPath("/games/level0.assets"), "/games/level0.assets");
}

} // namespace
