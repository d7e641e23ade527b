/*
 * Tests the exported file list. fileListText ends each cell with CR LF, and fileListPath turns
 * level1.assets into level1.FileList.txt in the same folder. saveFileList writes that file through
 * the given file system and returns the message line. It throws FileIoError with the target path
 * when the folder cannot be written.
 */
#include "ExportTestSupport.h"

#include "assets/AssetsErrors.h"
#include "assets/FileSystem.h"
#include "export/FileList.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tarnwick;
using tarnwick::testing::readText;
using tarnwick::testing::TempFolder;

namespace {

TEST(FileList, HoldsEveryFilenameCellFollowedByCrLf) {
    const std::vector<std::string> cells{"level1/b.txt", "level1/a.tex", "level1/Hidden/c.shader"};
    EXPECT_EQ(fileListText(cells), "level1/b.txt\r\nlevel1/a.tex\r\nlevel1/Hidden/c.shader\r\n");
    // A list made of one empty cell still gives one line, holding only CR LF.
    EXPECT_EQ(fileListText(std::vector<std::string>{""}), "\r\n") << "the empty list's one row";
}

// The working folder is moved elsewhere during the save to prove the target is built from the
// assets path. It is restored right after, so the later checks and tests run in the original
// folder.
TEST(FileList, IsWrittenBesideTheAssetsFileNotInTheWorkingFolder) {
    TempFolder assets, elsewhere;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());
    RealFileSystem disk;
    const std::vector<std::string> cells{"level1/one.txt", "level1/two.tex"};
    const std::string line = saveFileList(disk, assets / "level1.assets", cells);
    std::filesystem::current_path(before);

    EXPECT_EQ(fileListPath(assets / "level1.assets"), assets / "level1.FileList.txt");
    EXPECT_EQ(line, "File list saved to " + (assets / "level1.FileList.txt").string());
    EXPECT_EQ(readText(assets / "level1.FileList.txt"), "level1/one.txt\r\nlevel1/two.tex\r\n");
    // An empty working folder shows that nothing was written relative to it.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));

    const std::vector<std::string> sorted{"level1/two.tex", "level1/one.txt"};
    // The second save replaces the whole file rather than appending, and keeps the order of the
    // cells as given.
    saveFileList(disk, assets / "level1.assets", sorted);
    EXPECT_EQ(readText(assets / "level1.FileList.txt"), "level1/two.tex\r\nlevel1/one.txt\r\n")
        << "a second save replaces the first, in the list's order";
}

TEST(FileList, AnUnwritableFolderGivesAnErrorNamingTheFile) {
    RealFileSystem disk;
    const std::vector<std::string> cells{"x/y"};
    try {
        // This folder does not exist, so the write fails. FAIL() marks the test failed if no
        // exception comes.
        saveFileList(disk, "/nonexistent-folder/level1.assets", cells);
        FAIL();
    } catch (const FileIoError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent-folder/level1.FileList.txt"),
                  std::string::npos);
    }
}

} // namespace
