// tarnwick-cli on the real 2022.3 player file: extract, edit, import, save, extract the saved file.
#include "ExportTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using tarnwick::testing::readAll;
using tarnwick::testing::runCli;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

// The real 2022.3 player file that both tests extract and import from; it is only read, and saves
// go into the work folder.
const std::filesystem::path player =
    std::filesystem::path(TARNWICK_REALFILES) / "modern/unity2022.3_player/sharedassets0.assets";

TEST(ModernImportCli, EditedFilesComeBackFromTheSavedFile) {
    TempFolder work;
    const std::filesystem::path out = work.path() / "out", again = work.path() / "again";
    ASSERT_EQ(runCli("extract '" + player.string() + "' --out " + out.string(), work.path()).status,
              0);
    // Entry 3 is a material (its raw object grows), 9 a DXT1 texture streamed from the .resS
    // (other pixels), 18 a clip whose bank lies in the .resource (it grows).
    const std::filesystem::path material = out / "sharedassets0/earthmap1k.mat";
    const std::filesystem::path dds = out / "sharedassets0/venusmap.tex.dds";
    const std::filesystem::path bank = out / "sharedassets0/dronehum.fsb";
    // The edits: 3 bytes appended to the material, bytes 200 to 399 of the DDS overwritten so its
    // size stays the same, and 77 bytes appended to the bank.
    std::vector<uint8_t> raw = readAll(material), pixels = readAll(dds), sound = readAll(bank);
    ASSERT_FALSE(raw.empty() || pixels.empty() || sound.empty());
    raw.insert(raw.end(), {1, 2, 3});
    // Each byte takes the low 8 bits of its index, so byte 300 becomes 44.
    for (std::size_t i = 200; i < 400; ++i)
        pixels[i] = static_cast<uint8_t>(i);
    sound.insert(sound.end(), 77, 0x55);
    writeAll(material, raw);
    writeAll(dds, pixels);
    writeAll(bank, sound);

    const std::filesystem::path saved = work.path() / "saved/sharedassets0.assets";
    std::filesystem::create_directories(saved.parent_path());
    // The imports read the edited files from the extraction folder given by --out, all in one call
    // that ends with the save.
    const auto run = runCli("import '" + player.string() + "' --out " + out.string() +
                                " --raw 3 --dds 9 --raw 18 --save " + saved.string(),
                            work.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("File Size: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("DONE!"), std::string::npos) << run.out;

    ASSERT_EQ(
        runCli("extract '" + saved.string() + "' --out " + again.string(), work.path()).status, 0);
    EXPECT_EQ(readAll(again / "sharedassets0/earthmap1k.mat"), raw);
    EXPECT_EQ(readAll(again / "sharedassets0/venusmap.tex.dds"), pixels);
    EXPECT_EQ(readAll(again / "sharedassets0/dronehum.fsb"), sound);
    // A texture that was not imported must come out unchanged.
    EXPECT_EQ(readAll(again / "sharedassets0/space.tex.dds"),
              readAll(out / "sharedassets0/space.tex.dds"));
}

TEST(ModernImportCli, ADdsOfAnotherSizeIsRefusedAndNothingIsSaved) {
    TempFolder work;
    const std::filesystem::path out = work.path() / "out";
    ASSERT_EQ(runCli("extract '" + player.string() + "' --out " + out.string(), work.path()).status,
              0);
    const std::filesystem::path dds = out / "sharedassets0/venusmap.tex.dds";
    std::vector<uint8_t> pixels = readAll(dds);
    // Dropping 8 bytes changes the DDS size, and the import refuses it.
    pixels.resize(pixels.size() - 8);
    writeAll(dds, pixels);
    const std::filesystem::path saved = work.path() / "saved.assets";
    const auto run = runCli("import '" + player.string() + "' --out " + out.string() +
                                " --dds 9 --save " + saved.string(),
                            work.path());
    // Exit status 1 and an error naming entry 9; the save does not happen, so the saved path never
    // appears.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("entry 9"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(saved));
}

} // namespace
