/*
 * Runs Extract All over real asset files from the TARNWICK_REALFILES folder and checks what lands
 * on disk against the source. Rows are built for every readable table entry the way a listing
 * builds them. They are extracted into a temporary folder, with companions read from disk, and
 * each written file is compared with the bytes its row's offset and size name. A row pointing into
 * a companion .resource is compared with that file's window instead. Texture rows also have their
 * DDS checked for length, dimensions and every pixel byte.
 */
#include "ExportTestSupport.h"

#include "assets/AssetsTable.h"
#include "assets/CellParsers.h"
#include "assets/Companions.h"
#include "assets/FileSystem.h"
#include "assets/textures/TextureConverter.h"
#include "export/Extraction.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::readAll;
using tarnwick::testing::TempFolder;

namespace {

// One real file and what extracting it must give; resourceFile stays empty when no sound bank is
// expected, and ddsOverhead is 0 where the file holds no textures.
struct RealFile {
    const char* file;
    std::size_t textures;
    std::size_t ddsOverhead;       // DDS length minus .tex length: 128 minus the pixel start
    std::string resourceFile = {}; // the companion its one clip's sound bank lies in
};

// Lets gtest print the file name instead of raw bytes when it names a parameterized case.
void PrintTo(const RealFile& file, std::ostream* out) {
    *out << file.file;
}

class ExtractRealFile : public ::testing::TestWithParam<RealFile> {};

// Extract All over a real file writes every object's exact bytes, and its textures' DDS files
// hold every pixel byte after a 128-byte header.
TEST_P(ExtractRealFile, EveryObjectRoundTripsByteForByte) {
    const RealFile& c = GetParam();
    RealFileSystem disk;
    const std::string path = std::string(TARNWICK_REALFILES) + "/" + c.file;
    const std::vector<uint8_t> image = disk.readFile(path);
    const TableLocation table = locateTable(image);
    const std::string baseName = assetsBaseNameOf(path);
    std::vector<RowTexts> rows;
    // Table entries are numbered from 1 up to readableCount inclusive.
    for (int32_t i = 1; i <= table.readableCount; ++i)
        rows.push_back(
            rowTextsOf(buildObjectRow(image, decodeEntry(image, table, i), baseName).cells));

    TempFolder app;
    std::vector<std::string> log;
    // The third info text serves as the version caption, which textureVersionDigits reads below
    // when it picks the texture header layout.
    const std::string caption = fileInfoTexts(table)[2];
    DiskCompanions companions(disk, path);
    ExtractionContext context{
        image,
        caption,
        {},
        ExtractionTarget{OutputFolder{app.path(), baseName},
                         disk,
                         {[&](const std::string& line) { log.push_back(line); },
                          [](const std::string& text) { ADD_FAILURE() << text; }}}};
    context.companions = &companions;
    extractAll(context, rows);
    // Every row must have logged exactly one line, so no row was skipped; a converter message
    // would already have failed the test through the second callback.
    ASSERT_EQ(log.size(), rows.size());

    std::size_t textures = 0;
    std::size_t soundBanks = 0;
    for (const RowTexts& row : rows) {
        const std::vector<uint8_t> written = readAll(app / row.filename);
        // A row whose offset cell reads like "resource: 100" points into the companion file, not
        // into the image, and its offset is the number after the blank.
        if (row.offset.starts_with("resource: ")) {
            ++soundBanks;
            const std::vector<uint8_t> resource =
                readAll(std::filesystem::path(TARNWICK_REALFILES) / c.resourceFile);
            const auto offset = static_cast<std::size_t>(numberAfterBlank(row.offset));
            const auto size = static_cast<std::size_t>(parseCellInteger(row.size));
            ASSERT_LE(offset + size, resource.size());
            EXPECT_EQ(written, std::vector<uint8_t>(resource.begin() + offset,
                                                    resource.begin() + offset + size));
            // The copied window must begin with the FSB5 sound bank signature, which shows the
            // offset was taken from the right file.
            EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "FSB5");
            continue;
        }
        const auto offset = static_cast<std::size_t>(parseCellInteger(row.offset));
        const auto size = static_cast<std::size_t>(parseCellInteger(row.size));
        const std::vector<uint8_t> expected(image.begin() + offset, image.begin() + offset + size);
        ASSERT_EQ(written, expected) << row.filename;
        // numberBeforeBlank takes the leading type number from a cell such as "83 (AudioClip -
        // VORBIS)"; only type 28 rows get the texture checks.
        if (numberBeforeBlank(row.type) != 28)
            continue;
        ++textures;
        const std::vector<uint8_t> dds = readAll(app / (row.filename + ".dds"));
        const TextureHeader header =
            readTextureHeader(written, textureVersionDigits(caption, written));
        // The DDS must hold the whole .tex minus its header plus a 128-byte DDS header, which is
        // the overhead each case gives.
        EXPECT_EQ(dds.size(), written.size() + c.ddsOverhead) << row.filename;
        EXPECT_EQ(static_cast<std::size_t>(header.pixelDataSize),
                  written.size() - header.pixelStart);
        // DDS keeps the height at byte 12 and the width at byte 16, counting the 4-byte magic.
        EXPECT_EQ(fixtures::getI32LE(dds, 12), header.height);
        EXPECT_EQ(fixtures::getI32LE(dds, 16), header.width);
        ASSERT_TRUE(header.format == 5 || header.format == 12)
            << "these files hold ARGB32 and DXT5";
        const std::span<const uint8_t> pixels = std::span(written).subspan(header.pixelStart);
        // Whole 4-byte groups are compared from DDS byte 128 on; for ARGB32, byte k of a group
        // equals source byte 3−k, so source A R G B becomes B G R A, while DXT5 bytes match one
        // for one.
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            // DXT5 is copied unchanged, ARGB32 written as BGRA.
            const bool argb = header.format == 5;
            for (std::size_t k = 0; k < 4; ++k)
                ASSERT_EQ(dds[128 + i + k], pixels[i + (argb ? 3 - k : k)])
                    << row.filename << " " << i;
        }
    }
    EXPECT_EQ(textures, c.textures);
    EXPECT_EQ(soundBanks, c.resourceFile.empty() ? 0u : 1u);
}

// v9_mainData has no textures, so its overhead is never used; only the v15 file expects one sound
// bank, in sharedassets4.resource.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, ExtractRealFile,
    ::testing::Values(RealFile{"v8_sharedassets0.assets", 7, 76}, RealFile{"v9_mainData", 0, 0},
                      RealFile{"v15_sharedassets4.assets", 1, 72, "sharedassets4.resource"}));

} // namespace
