// The real player files of Unity 2018.1 and 2022.3 extracted by tarnwick-cli: every texture to a
// DDS that our loader and Pillow decode to the same picture, every clip to its FSB5 bank.
#include "ExportTestSupport.h"
#include "app/imaging/PvrImage.h"
#include "assets/ContainerListing.h"
#include "assets/ModelRows.h"
#include "assets/ObjectInfo.h"
#include "assets/SerializedFile.h"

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

// One real player file under TARNWICK_REALFILES, the base name its row filenames start with, and
// how many textures and clips its objects hold.
struct RealFile {
    const char* path;
    const char* baseName;
    int textures;
    int clips;
};

// The shell exits with 0 only if python3 can import PIL; without it the tests below skip the
// comparison against Pillow.
bool pillowInstalled() {
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

// Pillow's picture as R, G, B, A bytes from the top; empty when it cannot read the file.
std::vector<uint8_t> decodeWithPillow(const std::filesystem::path& file) {
    // Pillow's output goes to a file beside the DDS with .rgba appended; a non-zero exit from the
    // script gives an empty result, which the caller's size assertion then reports.
    const std::filesystem::path out = file.string() + ".rgba";
    const std::string command =
        "/usr/bin/python3 " +
        (std::filesystem::path(TARNWICK_TEST_SCRIPTS) / "decode_image.py").string() + " '" +
        file.string() + "' '" + out.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    return readAll(out);
}

// Returns the biggest difference on any channel between our decoded image and Pillow's.
// Precondition: theirs holds width * height * 4 bytes, which the caller asserts before calling.
int largestDifference(const ArgbImage& ours, const std::vector<uint8_t>& theirs) {
    int largest = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const uint32_t p = ours.at(x, y);
            // Byte index of the pixel in Pillow's row-major RGBA layout: for width 4, pixel (2, 1)
            // starts at (1 * 4 + 2) * 4 = 24.
            const std::size_t at = (std::size_t(y) * std::size_t(ours.width) + std::size_t(x)) * 4;
            // Our pixels pack alpha in the top byte with red, green and blue below it, so they are
            // unpacked into R, G, B, A to line up with Pillow's order.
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
    // The CLI must not report any entry it could not extract.
    EXPECT_EQ(run.out.find("Cannot"), std::string::npos) << run.out;

    const std::vector<uint8_t> image = readAll(path);
    const TableLocation table = locateObjects(image);
    ASSERT_TRUE(table.model);
    const bool pillow = pillowInstalled();
    int textures = 0, clips = 0;
    // Entries count from 1 up to the readable count, while objects is indexed from 0.
    for (int32_t entry = 1; entry <= table.readableCount; ++entry) {
        const ObjectRow row = buildListedRow(image, table, entry, GetParam().baseName);
        const std::string filename(row.cells.cell(colFilename));
        const ObjectEntry& object = table.model->objects[std::size_t(entry) - 1];
        const auto bytes = table.model->objectBytes(image, object);
        // Class 28 objects are textures (such rows read Texture2D in their type cell), each
        // extracted under its row filename plus .dds.
        if (object.classId == 28) {
            ++textures;
            const Texture2DInfo texture = readTexture2D(bytes, contextOf(*table.model, object));
            const std::filesystem::path dds = out.path() / (filename + ".dds");
            // Our own loader must decode the DDS to the texture's stated size; Pillow must then
            // agree within 8 on every channel of every pixel.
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
        // Class 83 objects are clips; their row filename is used as it stands, and the file must
        // be an FSB5 bank whose size matches the size cell.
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

// Extracted files imported back unchanged, each texture through its DDS and each clip and text
// through its own file, then saved into another folder: the saved file and the companions beside
// it are the originals byte for byte, found under the names the file stores.
TEST_P(ModernExtractRealFile, UneditedImportsSaveTheSameFileAndCompanions) {
    const std::filesystem::path path = std::string(TARNWICK_REALFILES) + "/" + GetParam().path;
    TempFolder out;
    const std::string folder = " --out " + out.path().string();
    ASSERT_EQ(
        tarnwick::testing::runCli("extract '" + path.string() + "'" + folder, out.path()).status,
        0);
    const std::vector<uint8_t> image = readAll(path);
    const TableLocation table = locateObjects(image);
    ASSERT_TRUE(table.model);
    std::string imports;
    int dds = 0, raw = 0;
    for (std::size_t i = 0; i < table.model->objects.size(); ++i) {
        const int32_t classId = table.model->objects[i].classId;
        // The ++ inside the condition counts the object and is never zero, so every texture gets a
        // --dds argument with its 1-based entry number.
        if (classId == 28 && ++dds)
            imports += " --dds " + std::to_string(i + 1);
        // Raw imports take the clips and the class 49 objects, which is why raw may exceed the
        // clip count.
        if ((classId == 83 || classId == 49) && ++raw)
            imports += " --raw " + std::to_string(i + 1);
    }
    ASSERT_EQ(dds, GetParam().textures);
    ASSERT_GE(raw, GetParam().clips);
    const std::filesystem::path saved = out.path() / "saved" / path.filename();
    std::filesystem::create_directories(saved.parent_path());
    // All imports run in one CLI call and the result is saved into a separate folder, so the real
    // file is not written over.
    const auto run = tarnwick::testing::runCli("import '" + path.string() + "'" + folder + imports +
                                                   " --save " + saved.string(),
                                               out.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readAll(saved), image);
    // A companion may be named after the whole file (sharedassets0.assets.resS) or after its stem
    // (sharedassets0.resS); the first that exists is compared, and when neither exists that
    // companion is skipped.
    for (const char* companion : {".resS", ".resource"}) {
        const std::filesystem::path original =
            path.parent_path() / (path.stem().string() + companion);
        const std::filesystem::path named = path.string() + companion;
        const std::filesystem::path source = std::filesystem::exists(named) ? named : original;
        if (!std::filesystem::exists(source))
            continue;
        // The save must put a byte-identical copy beside the saved file under the same name.
        const std::filesystem::path beside = saved.parent_path() / source.filename();
        ASSERT_TRUE(std::filesystem::exists(beside)) << beside;
        EXPECT_EQ(readAll(beside), readAll(source)) << beside;
    }
}

// Expected counts: 7 textures and 3 clips for the 2022.3 player, 5 textures and 1 clip for the
// 2018.1 one.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, ModernExtractRealFile,
    ::testing::Values(
        RealFile{"modern/unity2022.3_player/sharedassets0.assets", "sharedassets0", 7, 3},
        RealFile{"modern/unity2018.1_player/sharedassets2.assets", "sharedassets2", 5, 1}));

} // namespace
