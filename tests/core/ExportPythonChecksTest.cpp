// Checks of written files by readers that share no code with ours: Pillow and ImageMagick decode
// the DDS files, fontTools parses the TrueType data (tests/scripts/*.py).
#include "ExportTestSupport.h"

#include "assets/AssetsTable.h"
#include "assets/FileSystem.h"
#include "assets/textures/TextureConverter.h"
#include "export/Extraction.h"
#include "fixtures/AssetsBuilder.h"
#include "imaging/PvrImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

namespace {

// Folder of the Python checkers; runScript joins each script name onto it.
const std::filesystem::path scripts = TARNWICK_TEST_SCRIPTS;
// The font test uses this file both as the font it embeds and as the reference it compares
// against, and it fails rather than skips when the file is missing.
const char* const dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The Debian interpreter first: python3-pil and python3-fonttools install into it.
std::string python() {
    // Returns an empty string when neither this path nor a python3 on PATH exists, and the fixture
    // then skips every test.
    if (std::filesystem::exists("/usr/bin/python3"))
        return "/usr/bin/python3";
    // `command -v` exits 0 only when the shell resolves the name, so a bare "python3" is returned
    // only then.
    return std::system("command -v python3 >/dev/null 2>&1") == 0 ? "python3" : "";
}

// A checker's exit code and everything it printed, stderr included, kept for the failure message.
struct ScriptRun {
    int status;
    std::string output;
};

// Builds one shell line "interpreter script args" and merges stderr into stdout, so a traceback
// lands in `output`.
ScriptRun runScript(const std::string& script, const std::string& args) {
    const std::string command = python() + " " + (scripts / script).string() + " " + args + " 2>&1";
    // The deleter closes the pipe if reading ends early; a failed popen gives status −1 and the
    // command as output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return {-1, "cannot start: " + command};
    std::string output;
    std::array<char, 512> buffer;
    // fgets stops at a newline or after 511 characters, so long lines arrive in pieces that are
    // appended in order.
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr)
        output += buffer.data();
    // release() hands the pipe over so the deleter does not close it a second time; WEXITSTATUS
    // turns the wait status into the script's exit code, and 0 means every check passed.
    const int status = ::pclose(pipe.release());
    return {WEXITSTATUS(status), output};
}

// Each test gets its own temporary folder, removed afterwards, and is skipped as a whole when no
// interpreter is found.
class IndependentReaders : public ::testing::Test {
  protected:
    void SetUp() override {
        if (python().empty())
            GTEST_SKIP() << "python3 is not installed";
    }
    TempFolder folder_;
};

// One pixel a checker must read at (x, y), with each channel from 0 to 255.
struct Pixel {
    int x, y, r, g, b, a;
};

// One texture that our converter writes as DDS, and the pixels an outside decoder must find in it.
struct DdsCase {
    const char* name;
    TextureSpec texture;
    std::vector<Pixel> expected; // from the source format's meaning, not from our converter
};

// Concatenates `times` copies of `unit`; zero copies give an empty vector.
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
    // Each level holds ceil(w/4)·ceil(h/4) copies of the block; for 400×400 the sides go 400, 200,
    // 100, 50, 25, 12, 6, 3, 1 and the levels hold 10000, 2500, 625, 169, 49, 9, 4, 1 and 1
    // blocks.
    std::vector<uint8_t> out;
    while (true) {
        const auto blocks =
            static_cast<std::size_t>(std::max(1, (w + 3) / 4) * std::max(1, (h + 3) / 4));
        const std::vector<uint8_t> level = repeat(block, blocks);
        out.insert(out.end(), level.begin(), level.end());
        // The loop ends only once both sides are 1, so the 1×1 level is included.
        if (w == 1 && h == 1)
            return out;
        // Halving rounds down and stops at 1, so for 256×128 the width keeps halving after the
        // height reaches 1, through 2×1 to 1×1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

// Uncompressed mip chain in which red is 10 plus the level, green is the pixel's index within its
// level cut to a byte, blue is 30 and alpha 255; in 64×32 the pixel (5,1) has index 1·64+5 = 69,
// as the rgba32-chain case expects.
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

// Each case's DDS is written to disk, and check_dds.py gets the file, its width and height, and
// each expected pixel as "x,y,r,g,b,a"; a nonzero exit fails that case with the script's output.
TEST_F(IndependentReaders, DecodeEveryUncompressedAndDxtDdsWeWrite) {
    // Chain cases check only pixels of the top level; in dxt5-chain, (5,4) lies in block (1,1) at
    // its position (1,0), the one pixel taking colour 1 and alpha 1, so it reads blue with alpha
    // 50.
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
        // This is the same call whose output the extraction test expects in a .tex.dds file, so
        // the checked file is what extraction writes.
        writeAll(file, convertTexture(textureData(c.texture), {4, 6}).bytes);
        std::string args = file.string() + " " + std::to_string(c.texture.width) + " " +
                           std::to_string(c.texture.height);
        // The expected pixels follow the size as separate arguments, six comma-joined numbers
        // each.
        for (const Pixel& p : c.expected)
            args += " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                    std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) +
                    "," + std::to_string(p.a);
        const ScriptRun run = runScript("check_dds.py", args);
        // EXPECT rather than ASSERT, so one failing format still lets the remaining cases run.
        EXPECT_EQ(run.status, 0) << c.name << ":\n" << run.output;
    }
}

// Builds an assets file holding the installed DejaVu Sans as a font object, runs Extract All on
// it, and gives check_ttf.py the extracted .ttf and the original file.
TEST_F(IndependentReaders, AnExtractedTrueTypeFontParsesAndEqualsTheEmbeddedData) {
    ASSERT_TRUE(std::filesystem::exists(dejaVuSans)) << "install fonts-dejavu-core";
    RealFileSystem disk;
    FontSpec font;
    font.fontData = disk.readFile(dejaVuSans);
    font.names = {"DejaVu Sans"};
    const BuiltAssets built =
        AssetsBuilder(15, "5.0.2f1").add(128, fontObject("DejaVuSans", font)).build();
    const TableLocation table = locateTable(built.bytes);
    // Entry 1 is the only object; its row is built the way a listing builds it.
    const std::vector<RowTexts> rows = {rowTextsOf(
        buildObjectRow(built.bytes, decodeEntry(built.bytes, table, 1), "level0").cells)};
    // The caption's version matches the builder's, and the sink drops log lines but turns every
    // message into a test failure.
    const ExtractionContext context{
        built.bytes,
        "Version: 5.0.2f1",
        {},
        ExtractionTarget{
            OutputFolder{folder_.path(), "level0"},
            disk,
            {[](const std::string&) {}, [](const std::string& text) { ADD_FAILURE() << text; }}}};
    extractAll(context, rows);

    // The path is the object name plus the font converter's .font_raw.ttf suffix, under the level0
    // output folder.
    const ScriptRun run = runScript(
        "check_ttf.py", (folder_ / "level0/DejaVuSans.font_raw.ttf").string() + " " + dejaVuSans);
    EXPECT_EQ(run.status, 0) << run.output;
    // The checker's output must also contain the family name the object was given.
    EXPECT_NE(run.output.find("DejaVu Sans"), std::string::npos) << run.output;
}

} // namespace

namespace {

// 16-byte blocks of every mode: `modeBit` is the lowest set bit of byte 0 (BC7) or the 2- and
// 5-bit mode numbers in turn (BC6H); the other bits come from a fixed pseudo-random sequence.
std::vector<uint8_t> blocksOfEveryMode(std::size_t count,
                                       uint8_t (*modeByte)(std::size_t i, uint8_t random)) {
    // All bytes start out pseudo-random; only byte 0 of each 16-byte block is then replaced by the
    // mode byte.
    std::vector<uint8_t> bytes(count * 16);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        // A linear congruential step from a fixed seed, so every run builds the same blocks; bits
        // 16 to 23 of the state become the byte.
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
    for (std::size_t i = 0; i < count; ++i)
        bytes[16 * i] = modeByte(i, bytes[16 * i]);
    return bytes;
}

// Block i uses mode i mod 8: the random byte is shifted above bit `mode` and that bit is set, so
// it is the lowest set bit; for i = 3 bits 0–2 are 0 and bit 3 is 1, and bits shifted past bit 7
// are lost.
uint8_t bc7ModeByte(std::size_t i, uint8_t random) {
    const int mode = int(i % 8);
    return uint8_t((random << (mode + 1)) | (1 << mode));
}

// Cycles through the listed values; 0 and 1 replace the low 2 bits of the random byte and the rest
// the low 5 bits, so 6 gives low bits 00110 under random bits 5–7.
uint8_t bc6hModeByte(std::size_t i, uint8_t random) {
    constexpr uint8_t modes[] = {0, 1, 2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15};
    const uint8_t mode = modes[i % std::size(modes)];
    return mode < 2 ? uint8_t((random & 0xFC) | mode) : uint8_t((random & 0xE0) | mode);
}

struct PillowPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// decode_image.py writes Pillow's pixels as raw RGBA to the file's name plus ".rgba" and prints
// "width height"; a failed run or an unreadable first line adds a failure and returns a 0×0
// picture with no pixels.
PillowPicture decodeWithPillow(const std::filesystem::path& file) {
    const std::filesystem::path out = file.string() + ".rgba";
    const ScriptRun run = runScript("decode_image.py", file.string() + " " + out.string());
    PillowPicture picture;
    if (run.status != 0 ||
        std::sscanf(run.output.c_str(), "%d %d", &picture.width, &picture.height) != 2) {
        ADD_FAILURE() << file << ": " << run.output;
        return picture;
    }
    picture.rgba = tarnwick::testing::readAll(out);
    return picture;
}

// The largest difference of one channel between our picture and Pillow's; `grey` compares our
// red with each of Pillow's colour channels (a one-channel picture that Pillow reads as grey).
int largestDifference(const ArgbImage& ours, const PillowPicture& theirs, bool grey) {
    // Pixel (x, y) starts at byte (y·width + x)·4 of Pillow's buffer, so (3,1) in a 256-wide
    // picture starts at 1036, while ours is packed with alpha in the top byte and blue in the
    // lowest. The caller must first check that both pictures have the same size, since nothing
    // here bounds the index.
    int largest = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const uint32_t p = ours.at(x, y);
            const std::size_t at = (std::size_t(y) * std::size_t(ours.width) + std::size_t(x)) * 4;
            const int red = int(p >> 16 & 0xFF);
            // In grey mode our red stands in for green and blue as well, and alpha is still
            // compared as it is.
            const int mine[4] = {red, grey ? red : int(p >> 8 & 0xFF), grey ? red : int(p & 0xFF),
                                 int(p >> 24)};
            for (std::size_t c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(mine[c] - int(theirs.rgba[at + c])));
        }
    return largest;
}

// Our DX10 file turned into the older DDS layout with a FourCC, for readers that know only that.
std::vector<uint8_t> withFourCC(std::vector<uint8_t> dx10File, const char* fourCC) {
    // Drops the 20 bytes after the 128-byte header, where a DX10 file keeps its extension header,
    // and writes the FourCC at offset 84, the pixel format's FourCC field; the rest of the header
    // stays as it was.
    dx10File.erase(dx10File.begin() + 128, dx10File.begin() + 148);
    std::copy_n(fourCC, 4, dx10File.begin() + 84);
    return dx10File;
}

// Our converter writes 256×16 BC files, our loader decodes them back, and the result must match
// Pillow's decoding of the same file within each case's tolerance.
TEST_F(IndependentReaders, PillowDecodesOurBcFilesToOurPixels) {
    struct Case {
        const char* name;
        int32_t format;
        std::vector<uint8_t> pixels;
        const char* legacyFourCC; // Pillow reads BC4 only under a FourCC, as grey
        int tolerance;            // BC6H: Pillow rounds half floats to bytes its own way
    };
    // The BC7 and BC6H data cover every mode by cycling over consecutive blocks, while the BC5 and
    // BC4 data keep the pseudo-random bytes as they are, since their lambda returns the byte
    // unchanged.
    const std::vector<Case> cases = {
        {"bc7", 25, blocksOfEveryMode(64 * 16, bc7ModeByte), nullptr, 0},
        {"bc6h", 24, blocksOfEveryMode(64 * 16, bc6hModeByte), nullptr, 1},
        {"bc5", 27, blocksOfEveryMode(64 * 16, [](std::size_t, uint8_t r) { return r; }), nullptr,
         0},
        {"bc4", 26, blocksOfEveryMode(32 * 16, [](std::size_t, uint8_t r) { return r; }), "ATI1",
         0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> dds =
            convertTextureImage(
                {.width = 256, .height = 16, .format = c.format, .pixels = c.pixels})
                .bytes;
        // Decoded from the DDS bytes rather than from the source blocks, so the comparison covers
        // the file as it was written.
        const LoadedImage ours = loadTextureFile(dds);
        ASSERT_TRUE(ours.decoded()) << c.name;
        const std::filesystem::path file = folder_ / (std::string(c.name) + ".dds");
        // Only BC4 goes to disk in the legacy layout; `ours` was still decoded from the DX10
        // bytes.
        writeAll(file, c.legacyFourCC ? withFourCC(dds, c.legacyFourCC) : dds);
        const PillowPicture theirs = decodeWithPillow(file);
        // Checked before largestDifference, which indexes Pillow's buffer by our picture's size.
        ASSERT_EQ(theirs.width, 256) << c.name;
        ASSERT_EQ(theirs.height, 16) << c.name;
        // A legacy FourCC also marks the case that Pillow reads as grey.
        EXPECT_LE(largestDifference(ours.image, theirs, c.legacyFourCC != nullptr), c.tolerance)
            << c.name;
    }
}

} // namespace

namespace {

// ETC1 blocks from a fixed pseudo-random sequence; a differential block whose offset would leave
// the 5-bit range (which ETC1 leaves undefined) is made individual.
std::vector<uint8_t> etc1Blocks(std::size_t count) {
    // Each 16-byte chunk holds two 8-byte ETC1 blocks, so count/2 + 1 chunks cover count blocks;
    // resize cuts off the excess.
    std::vector<uint8_t> bytes =
        blocksOfEveryMode(count / 2 + 1, [](std::size_t, uint8_t r) { return r; });
    bytes.resize(count * 8);
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t* block = &bytes[8 * i];
        // Bytes 0–2 each hold a 5-bit base in the top bits and a 3-bit two's-complement delta in
        // the low bits; 0xFB has base 31 and delta 3, giving 34, which is outside 0..31.
        const auto overflows = [block](int byte) {
            const int base = block[byte] >> 3, delta = block[byte] & 7;
            const int sum = base + delta - (delta >= 4 ? 8 : 0);
            return sum < 0 || sum > 31;
        };
        // Bit 1 of byte 3 marks a block as differential; clearing it keeps the other bytes, which
        // are then read as an individual block.
        if ((block[3] & 2) && (overflows(0) || overflows(1) || overflows(2)))
            block[3] &= uint8_t(~2);
    }
    return bytes;
}

// Android's etc1tool decodes a PKM of our blocks to PNG, Pillow reads that PNG, and our
// converter's decoding of the same blocks must equal it exactly.
TEST_F(IndependentReaders, AndroidsEtc1ToolDecodesEtc1BlocksToOurPixels) {
    const char* const etc1tool = "/usr/bin/etc1tool";
    if (!std::filesystem::exists(etc1tool))
        GTEST_SKIP() << "install etc1tool (Debian package etc1tool)";
    constexpr int width = 64, height = 32;
    // 64×32 pixels in 4×4 blocks: (64/4·32)/4 = 128 blocks of 8 bytes.
    const std::vector<uint8_t> blocks = etc1Blocks(std::size_t(width / 4 * height / 4));

    // A PKM file: "PKM 10", format 0 (ETC1), padded and real sides, big-endian.
    std::vector<uint8_t> pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
    // Each side takes two big-endian bytes, so 64 becomes 0x00 0x40; the padded and real sides are
    // equal because both are multiples of 4.
    for (int side : {width, height, width, height})
        pkm.insert(pkm.end(), {uint8_t(side >> 8), uint8_t(side)});
    pkm.insert(pkm.end(), blocks.begin(), blocks.end());
    const std::filesystem::path file = folder_ / "etc1.pkm", png = folder_ / "etc1.png";
    writeAll(file, pkm);
    const std::string command = std::string(etc1tool) + " " + file.string() + " --decode -o " +
                                png.string() + " >/dev/null 2>&1";
    // The tool's own output is discarded, so a failure shows only the command.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const PillowPicture theirs = decodeWithPillow(png);
    ASSERT_EQ(theirs.width, width);
    ASSERT_EQ(theirs.height, height);

    // Our side is the same blocks given to the DDS converter as format 34 and loaded back.
    const LoadedImage ours = loadTextureFile(
        convertTextureImage({.width = width, .height = height, .format = 34, .pixels = blocks})
            .bytes);
    ASSERT_TRUE(ours.decoded());
    EXPECT_EQ(largestDifference(ours.image, theirs, false), 0);
}

} // namespace
