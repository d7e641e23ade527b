// Checks of written files by readers that share no code with ours: Pillow and ImageMagick decode
// the DDS files, fontTools parses the TrueType data (tests/scripts/*.py).
#include "ExportTestSupport.h"

#include "assets/AssetsTable.h"
#include "assets/FileSystem.h"
#include "export/Extraction.h"
#include "export/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

namespace {

const std::filesystem::path scripts = TARNWICK_TEST_SCRIPTS;
const char* const dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The Debian interpreter first: python3-pil and python3-fonttools install into it.
std::string python() {
    if (std::filesystem::exists("/usr/bin/python3"))
        return "/usr/bin/python3";
    return std::system("command -v python3 >/dev/null 2>&1") == 0 ? "python3" : "";
}

struct ScriptRun {
    int status;
    std::string output;
};

ScriptRun runScript(const std::string& script, const std::string& args) {
    const std::string command = python() + " " + (scripts / script).string() + " " + args + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return {-1, "cannot start: " + command};
    std::string output;
    std::array<char, 512> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr)
        output += buffer.data();
    const int status = ::pclose(pipe.release());
    return {WEXITSTATUS(status), output};
}

class IndependentReaders : public ::testing::Test {
  protected:
    void SetUp() override {
        if (python().empty())
            GTEST_SKIP() << "python3 is not installed";
    }
    TempFolder folder_;
};

struct Pixel {
    int x, y, r, g, b, a;
};

struct DdsCase {
    const char* name;
    TextureSpec texture;
    std::vector<Pixel> expected; // from the source format's meaning, not from our converter
};

std::vector<uint8_t> repeat(std::vector<uint8_t> unit, std::size_t times) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// DXT1 block: colour 0 red, colour 1 blue; pixel (1,0) takes colour 1, the rest colour 0.
const std::vector<uint8_t> dxt1Block{0x00, 0xF8, 0x1F, 0x00, 0x04, 0x00, 0x00, 0x00};
// DXT5 block: alpha 200 and 50, pixel (1,0) takes alpha 1 and colour 1; then the DXT1 colours.
const std::vector<uint8_t> dxt5Block{200,  50,   0x08, 0,    0,    0,    0,    0,
                                     0x00, 0xF8, 0x1F, 0x00, 0x04, 0x00, 0x00, 0x00};

// Bytes of a full mip chain of blocks of `blockBytes` below a w × h texture.
std::vector<uint8_t> blockChain(const std::vector<uint8_t>& block, int w, int h) {
    std::vector<uint8_t> out;
    while (true) {
        const auto blocks =
            static_cast<std::size_t>(std::max(1, (w + 3) / 4) * std::max(1, (h + 3) / 4));
        const std::vector<uint8_t> level = repeat(block, blocks);
        out.insert(out.end(), level.begin(), level.end());
        if (w == 1 && h == 1)
            return out;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

std::vector<uint8_t> rgbaChain(int w, int h) {
    std::vector<uint8_t> out;
    for (int level = 0;; ++level) {
        for (int i = 0; i < w * h; ++i)
            out.insert(out.end(), {uint8_t(10 + level), uint8_t(i), 30, 255});
        if (w == 1 && h == 1)
            return out;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

TEST_F(IndependentReaders, DecodeEveryUncompressedAndDxtDdsWeWrite) {
    const std::vector<DdsCase> cases = {
        {"rgb24",
         {.width = 2, .height = 1, .format = 3, .pixels = {10, 20, 30, 40, 50, 60}},
         {{0, 0, 10, 20, 30, 255}, {1, 0, 40, 50, 60, 255}}},
        {"rgba32",
         {.width = 2, .height = 1, .format = 4, .pixels = {10, 20, 30, 40, 50, 60, 70, 80}},
         {{0, 0, 10, 20, 30, 40}, {1, 0, 50, 60, 70, 80}}},
        {"argb32",
         {.width = 2, .height = 1, .format = 5, .pixels = {40, 10, 20, 30, 80, 50, 60, 70}},
         {{0, 0, 10, 20, 30, 40}, {1, 0, 50, 60, 70, 80}}},
        {"rgb565",
         {.width = 2,
          .height = 2,
          .format = 7,
          .pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}},
         {{0, 0, 255, 0, 0, 255},
          {1, 0, 0, 255, 0, 255},
          {0, 1, 0, 0, 255, 255},
          {1, 1, 255, 255, 255, 255}}},
        {"argb4444",
         {.width = 2, .height = 1, .format = 2, .pixels = {0x00, 0xF8, 0xF0, 0x80}},
         {{0, 0, 0x88, 0, 0, 255}, {1, 0, 0, 255, 0, 0x88}}},
        {"rgba4444",
         {.width = 2, .height = 1, .format = 13, .pixels = {0x0F, 0xF0, 0x34, 0x12}},
         {{0, 0, 255, 0, 0, 255}, {1, 0, 0x11, 0x22, 0x33, 0x44}}},
        {"dxt1",
         {.width = 4, .height = 4, .format = 10, .pixels = dxt1Block},
         {{0, 0, 255, 0, 0, 255}, {1, 0, 0, 0, 255, 255}, {3, 3, 255, 0, 0, 255}}},
        {"dxt5",
         {.width = 4, .height = 4, .format = 12, .pixels = dxt5Block},
         {{0, 0, 255, 0, 0, 200}, {1, 0, 0, 0, 255, 50}, {3, 3, 255, 0, 0, 200}}},
        {"dxt5-chain",
         {.width = 400,
          .height = 400,
          .format = 12,
          .mipMapFlag = 1,
          .pixels = blockChain(dxt5Block, 400, 400)},
         {{0, 0, 255, 0, 0, 200}, {5, 4, 0, 0, 255, 50}, {399, 399, 255, 0, 0, 200}}},
        {"dxt1-chain",
         {.width = 256,
          .height = 128,
          .format = 10,
          .mipMapFlag = 1,
          .pixels = blockChain(dxt1Block, 256, 128)},
         {{0, 0, 255, 0, 0, 255}, {1, 0, 0, 0, 255, 255}}},
        {"rgba32-chain",
         {.width = 64, .height = 32, .format = 4, .mipMapFlag = 1, .pixels = rgbaChain(64, 32)},
         {{0, 0, 10, 0, 30, 255}, {5, 1, 10, 69, 30, 255}}},
    };
    for (const DdsCase& c : cases) {
        const std::filesystem::path file = folder_ / (std::string(c.name) + ".dds");
        writeAll(file, convertTexture(textureData(c.texture), {4, 6}).bytes);
        std::string args = file.string() + " " + std::to_string(c.texture.width) + " " +
                           std::to_string(c.texture.height);
        for (const Pixel& p : c.expected)
            args += " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                    std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) +
                    "," + std::to_string(p.a);
        const ScriptRun run = runScript("check_dds.py", args);
        EXPECT_EQ(run.status, 0) << c.name << ":\n" << run.output;
    }
}

TEST_F(IndependentReaders, AnExtractedTrueTypeFontParsesAndEqualsTheEmbeddedData) {
    ASSERT_TRUE(std::filesystem::exists(dejaVuSans)) << "install fonts-dejavu-core";
    RealFileSystem disk;
    FontSpec font;
    font.fontData = disk.readFile(dejaVuSans);
    font.names = {"DejaVu Sans"};
    const BuiltAssets built =
        AssetsBuilder(15, "5.0.2f1").add(128, fontObject("DejaVuSans", font)).build();
    const TableLocation table = locateTable(built.bytes);
    const std::vector<RowTexts> rows = {rowTextsOf(
        buildObjectRow(built.bytes, decodeEntry(built.bytes, table, 1), "level0").cells)};
    const ExtractionContext context{
        built.bytes,
        "Version: 5.0.2f1",
        {},
        ExtractionTarget{
            OutputFolder{folder_.path(), "level0"},
            disk,
            {[](const std::string&) {}, [](const std::string& text) { ADD_FAILURE() << text; }}}};
    extractAll(context, rows);

    const ScriptRun run = runScript(
        "check_ttf.py", (folder_ / "level0/DejaVuSans.font_raw.ttf").string() + " " + dejaVuSans);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("DejaVu Sans"), std::string::npos) << run.output;
}

} // namespace
