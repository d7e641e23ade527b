// The real player files of Unity 2018.1 and 2022.3 extracted by tarnwick-cli: every texture to a
// DDS that our loader and Pillow decode to the same picture, every clip to its FSB5 bank.
#include "ExportTestSupport.h"
#include "assets/ContainerListing.h"
#include "assets/ModelRows.h"
#include "assets/ObjectInfo.h"
#include "assets/SerializedFile.h"
#include "imaging/PvrImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace tarnwick;
using tarnwick::testing::readAll;
using tarnwick::testing::TempFolder;

struct RealFile {
    const char* path;
    const char* baseName;
    int textures;
    int clips;
};

bool pillowInstalled() {
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

// Pillow's picture as R, G, B, A bytes from the top; empty when it cannot read the file.
std::vector<uint8_t> decodeWithPillow(const std::filesystem::path& file) {
    const std::filesystem::path out = file.string() + ".rgba";
    const std::string command =
        "/usr/bin/python3 " +
        (std::filesystem::path(TARNWICK_TEST_SCRIPTS) / "decode_image.py").string() + " '" +
        file.string() + "' '" + out.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    return readAll(out);
}

int largestDifference(const ArgbImage& ours, const std::vector<uint8_t>& theirs) {
    int largest = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const uint32_t p = ours.at(x, y);
            const std::size_t at = (std::size_t(y) * std::size_t(ours.width) + std::size_t(x)) * 4;
            const int mine[4] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF),
                                 int(p >> 24)};
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(mine[c] - int(theirs[at + std::size_t(c)])));
        }
    return largest;
}

class ModernExtractRealFile : public ::testing::TestWithParam<RealFile> {};

TEST_P(ModernExtractRealFile, TexturesToDecodableDdsAndClipsToFsb5) {
    const std::string path = std::string(TARNWICK_REALFILES) + "/" + GetParam().path;
    TempFolder out;
    const auto run = tarnwick::testing::runCli(
        "extract '" + path + "' --out " + out.path().string(), out.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("Cannot"), std::string::npos) << run.out;

    const std::vector<uint8_t> image = readAll(path);
    const TableLocation table = locateObjects(image);
    ASSERT_TRUE(table.model);
    const bool pillow = pillowInstalled();
    int textures = 0, clips = 0;
    for (int32_t entry = 1; entry <= table.readableCount; ++entry) {
        const ObjectRow row = buildListedRow(image, table, entry, GetParam().baseName);
        const std::string filename(row.cells.cell(colFilename));
        const ObjectEntry& object = table.model->objects[std::size_t(entry) - 1];
        const auto bytes = table.model->objectBytes(image, object);
        if (object.classId == 28) {
            ++textures;
            const Texture2DInfo texture = readTexture2D(bytes, contextOf(*table.model, object));
            const std::filesystem::path dds = out.path() / (filename + ".dds");
            const LoadedImage ours = loadTextureFile(readAll(dds));
            ASSERT_TRUE(ours.decoded()) << dds;
            EXPECT_EQ(ours.image.width, texture.width) << dds;
            EXPECT_EQ(ours.image.height, texture.height) << dds;
            if (!pillow)
                continue;
            const std::vector<uint8_t> theirs = decodeWithPillow(dds);
            ASSERT_EQ(theirs.size(), std::size_t(texture.width) * std::size_t(texture.height) * 4)
                << dds;
            EXPECT_LE(largestDifference(ours.image, theirs), 8) << dds;
        }
        if (object.classId == 83) {
            ++clips;
            const std::vector<uint8_t> bank = readAll(out.path() / filename);
            ASSERT_GE(bank.size(), 4u);
            EXPECT_EQ(std::string(bank.begin(), bank.begin() + 4), "FSB5") << filename;
            EXPECT_EQ(std::to_string(bank.size()), row.cells.cell(colSize)) << filename;
        }
    }
    EXPECT_EQ(textures, GetParam().textures);
    EXPECT_EQ(clips, GetParam().clips);
}

// The imports know only the fixed object layouts of the older formats: after extracting, an import
// of a row of a modern file is refused and nothing is saved, where it would write into the wrong
// fields (the 64-bit offsets of format 22 above all).
TEST_P(ModernExtractRealFile, ImportsAreRefusedAndNothingIsSaved) {
    const std::string path = std::string(TARNWICK_REALFILES) + "/" + GetParam().path;
    TempFolder out;
    const std::string folder = " --out " + out.path().string();
    ASSERT_EQ(tarnwick::testing::runCli("extract '" + path + "'" + folder, out.path()).status, 0);
    const std::filesystem::path saved = out.path() / "saved.assets";
    const auto run = tarnwick::testing::runCli(
        "import '" + path + "'" + folder + " --raw 2 --save " + saved.string(), out.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(modelImportMessage), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(saved));
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, ModernExtractRealFile,
    ::testing::Values(
        RealFile{"modern/unity2022.3_player/sharedassets0.assets", "sharedassets0", 7, 3},
        RealFile{"modern/unity2018.1_player/sharedassets2.assets", "sharedassets2", 5, 1}));

} // namespace
