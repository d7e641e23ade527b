/*
 * Checks the parser, the object rows and the CLI against two real player files on disk, and the
 * lookup of companion files. The ModernRealFile fixture reads one file in SetUp, loads each
 * companion on first use keyed by its filename, and records every streamed range under its stored
 * path. After its loop, the decoding test uses those ranges to check that no two ranges in one
 * companion overlap. Other tests build row cells and run list and info on the same files, and read
 * streamed ranges from a memory disk to check names, bounds and errors.
 */
#include "ExportTestSupport.h"
#include "assets/Companions.h"
#include "assets/FileSystem.h"
#include "assets/ModelRows.h"
#include "assets/ObjectInfo.h"
#include "assets/SerializedFile.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace tarnwick;

namespace {

// Expected facts about one real file: format version, Unity version text, object count, and how
// many textures and clips it holds.
struct ModernFile {
    const char* path; // under the real files' folder
    int32_t format;
    const char* unityVersion;
    std::size_t objects;
    std::size_t textures;
    std::size_t clips;
};

std::string realPath(const char* path) {
    return std::string(TARNWICK_REALFILES) + "/" + path;
}

class ModernRealFile : public ::testing::TestWithParam<ModernFile> {
  protected:
    void SetUp() override {
        image_ = disk_.readFile(realPath(GetParam().path));
        file_ = readSerializedFile(image_);
    }

    // The bytes of a companion named as an object names it, from beside the file.
    std::vector<uint8_t>& companion(const std::string& storedPath) {
        // Only the filename is the key, so a stored path such as archive:/x/name.resS and a bare
        // name.resS share one loaded companion.
        const std::string name = std::filesystem::path(storedPath).filename().string();
        auto found = companions_.find(name);
        if (found == companions_.end()) {
            const auto beside = std::filesystem::path(realPath(GetParam().path)).parent_path();
            // A companion is read from disk the first time it is asked for; the returned reference
            // stays valid because std::map does not move its elements on later insertions.
            found = companions_.emplace(name, disk_.readFile(beside / name)).first;
        }
        return found->second;
    }

    // Streamed ranges inside their companion, none overlapping another.
    void checkStreamed(const StreamedRange& range, const std::string& what) {
        const std::vector<uint8_t>& bytes = companion(range.path);
        // The range's end, offset plus size, must lie within the companion.
        EXPECT_LE(range.offset + range.size, bytes.size()) << what;
        // Ranges are kept as [start, end) pairs under the stored path for the overlap check at the
        // end of the decoding test.
        ranges_[range.path].emplace_back(range.offset, range.offset + range.size);
    }

    RealFileSystem disk_;
    std::vector<uint8_t> image_;
    SerializedFile file_;
    std::map<std::string, std::vector<uint8_t>> companions_;
    std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>> ranges_;
};

TEST_P(ModernRealFile, MetadataEndsWhereTheHeaderSaysAndObjectsTileTheData) {
    const ModernFile& c = GetParam();
    // The message reads the first problem only when the assertion fails, that is, when there is
    // one.
    ASSERT_TRUE(file_.problems.empty()) << file_.problems.front();
    EXPECT_EQ(file_.header.formatVersion, c.format);
    EXPECT_EQ(file_.unityVersionText, c.unityVersion);
    EXPECT_FALSE(file_.typeTreeEnabled);
    EXPECT_EQ(file_.header.fileSize, image_.size());
    // The metadata must end right after the header, at header size plus metadata size.
    EXPECT_EQ(file_.metadataEnd, file_.header.size + file_.header.metadataSize);
    ASSERT_EQ(file_.objects.size(), c.objects);
    // Starting at the data offset, each object must begin at or after the previous end with a gap
    // under 16 bytes: a previous end of 1000 allows offsets 1000 to 1015.
    uint64_t previousEnd = file_.header.dataOffset;
    for (const ObjectEntry& object : file_.objects) {
        EXPECT_GE(object.offset, previousEnd);
        EXPECT_LT(object.offset - previousEnd, 16u) << "objects follow each other, aligned";
        previousEnd = object.offset + object.size;
        EXPECT_NE(file_.typeOf(object), nullptr);
    }
    // The last object must end exactly at the end of the file, so no bytes trail the objects.
    EXPECT_EQ(previousEnd, image_.size());
}

TEST_P(ModernRealFile, DecodedClassesReadToTheirExactEndAndStreamInsideTheirCompanions) {
    std::size_t textures = 0, clips = 0;
    for (const ObjectEntry& object : file_.objects) {
        const auto bytes = file_.objectBytes(image_, object);
        const ObjectContext context = contextOf(file_, object);
        const std::string what = "path id " + std::to_string(object.pathId);
        // Classes whose data starts with a name must have it read without throwing.
        if (startsWithName(object.classId)) {
            EXPECT_NO_THROW(readObjectName(object.classId, bytes, context)) << what;
        }
        if (object.classId == 28) {
            ++textures;
            const Texture2DInfo texture = readTexture2D(bytes, context);
            // The decoder's end position must equal the object size, so every byte of the texture
            // is consumed.
            EXPECT_EQ(texture.end, object.size) << what;
            EXPECT_GT(texture.width, 0);
            // Every texture in these files keeps its pixels in a companion, and the streamed range
            // must hold at least the complete image.
            ASSERT_TRUE(texture.streamData.inCompanion()) << what;
            EXPECT_GE(texture.streamData.size, texture.completeImageSize);
            checkStreamed(texture.streamData, what);
        }
        if (object.classId == 83) {
            ++clips;
            const AudioClipInfo clip = readAudioClip(bytes, context);
            EXPECT_EQ(clip.end, object.size) << what;
            // Every clip here is expected to have compression format 1, which the failure message
            // calls Vorbis.
            EXPECT_EQ(clip.compressionFormat, 1) << "Vorbis";
            ASSERT_TRUE(clip.resource.inCompanion());
            checkStreamed(clip.resource, what);
            const auto& bank = companion(clip.resource.path);
            // The bank at the clip's offset in its companion must start with the FSB5 magic.
            EXPECT_TRUE(std::equal(bank.begin() + static_cast<long>(clip.resource.offset),
                                   bank.begin() + static_cast<long>(clip.resource.offset) + 4,
                                   "FSB5"))
                << what;
        }
    }
    EXPECT_EQ(textures, GetParam().textures);
    EXPECT_EQ(clips, GetParam().clips);
    // After sorting by start, each range must end at or before the next one begins: [0, 100) then
    // [100, 150) passes, [0, 101) then [100, 150) fails.
    for (auto& [path, ranges] : ranges_) {
        std::sort(ranges.begin(), ranges.end());
        for (std::size_t i = 1; i < ranges.size(); ++i)
            EXPECT_LE(ranges[i - 1].second, ranges[i].first) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, ModernRealFile,
    ::testing::Values(
        ModernFile{"modern/unity2018.1_player/sharedassets2.assets", 17, "2018.1.6f1", 40, 5, 1},
        ModernFile{"modern/unity2022.3_player/sharedassets0.assets", 22, "2022.3.20f1", 20, 7, 3}));

struct ModernCells {
    const char* path;
    int32_t row;
    const char* cells; // columns 1 to 4, joined by '|'
};

class ModernRealRows : public ::testing::TestWithParam<ModernCells> {};

TEST_P(ModernRealRows, CellTexts) {
    const ModernCells& c = GetParam();
    RealFileSystem disk;
    const std::string path = realPath(c.path);
    const std::vector<uint8_t> image = disk.readFile(path);
    const TableLocation table = locateObjects(image);
    ASSERT_TRUE(table.model);
    EXPECT_TRUE(table.problems.empty());
    // The base name comes from the file's path, and a row that builds cleanly has an empty
    // problem.
    const ObjectRow row = buildListedRow(image, table, c.row, assetsBaseNameOf(path));
    EXPECT_EQ(row.problem, "");
    std::string cells;
    // Cells from the filename column to the type column are joined by '|', with none after the
    // last.
    for (int column = colFilename; column <= colType; ++column)
        cells += std::string(row.cells.cell(column)) + (column < colType ? "|" : "");
    EXPECT_EQ(cells, c.cells);
}

// Streamed objects show their companion and offset in the offset cell, as in resS: 65572, while
// objects inside the file show a bare offset.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, ModernRealRows,
    ::testing::Values(
        ModernCells{
            "modern/unity2018.1_player/sharedassets2.assets", 16,
            "sharedassets2/slashefect_uv_map_4.tex|resS: 65572|1398128|28 (Texture2D - DXT5)"},
        ModernCells{
            "modern/unity2018.1_player/sharedassets2.assets", 32,
            "sharedassets2/水・落水・着水・ぽっちゃん04.fsb|resource: 0|171968|83 (AudioClip - "
            "VORBIS)"},
        ModernCells{"modern/unity2018.1_player/sharedassets2.assets", 18,
                    "sharedassets2/球.43|17496|150084|43 (Mesh)"},
        ModernCells{"modern/unity2022.3_player/sharedassets0.assets", 14,
                    "sharedassets0/earthmap1k.tex|resS: 2097280|349544|28 (Texture2D - DXT1)"},
        ModernCells{"modern/unity2022.3_player/sharedassets0.assets", 2,
                    "sharedassets0/Boşluk.mat|932|800|21 (Material)"},
        ModernCells{"modern/unity2022.3_player/sharedassets0.assets", 19,
                    "sharedassets0/burning.fsb|resource: 33056|59680|83 (AudioClip - VORBIS)"}));

TEST(ModernRealFilesCli, ListAndInfoOpenThroughTheModel) {
    tarnwick::testing::TempFolder scratch;
    const std::string path = realPath("modern/unity2022.3_player/sharedassets0.assets");
    tarnwick::testing::CliRun run = tarnwick::testing::runCli("list " + path, scratch.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // The list output has 21 newlines, one more than the file's 20 objects, and entry 20 appears
    // as a tab-separated row.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 21);
    EXPECT_NE(run.out.find("\n20\tsharedassets0/dronedarkandscary.fsb\tresource: 92736\t36288\t"),
              std::string::npos)
        << run.out;
    run = tarnwick::testing::runCli("info " + path, scratch.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Version: 2022.3.20f1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("sharedassets0.assets -> FILES=20"), std::string::npos);
}

} // namespace

namespace {

TEST(Companions, FoundBesideTheFileByTheNameTheObjectGives) {
    // A companion resolves to the stored name's filename joined to the opened file's folder; an
    // archive: path keeps only its last part.
    EXPECT_EQ(companionPath("/games/a/sharedassets0.assets", "sharedassets0.assets.resS"),
              std::filesystem::path("/games/a/sharedassets0.assets.resS"));
    EXPECT_EQ(companionPath("/b/CAB-1", "archive:/CAB-1/CAB-1.resS"),
              std::filesystem::path("/b/CAB-1.resS"));

    tarnwick::fixtures::MemoryFileSystem disk;
    disk.put("/g/level0.resS", {1, 2, 3, 4, 5, 6});
    // A range is {name, offset, size}: offset 2 and size 3 over the bytes 1 to 6 gives 3, 4, 5.
    EXPECT_EQ(readStreamedRange(disk, "/g/level0", {"level0.resS", 2, 3}),
              (std::vector<uint8_t>{3, 4, 5}));
    try {
        // Offset 4 plus size 3 reaches 7, past the 6 bytes, so a DamagedFileError names both
        // sizes.
        readStreamedRange(disk, "/g/level0", {"level0.resS", 4, 3});
        ADD_FAILURE() << "a range past the companion's end was read";
    } catch (const DamagedFileError& error) {
        EXPECT_NE(std::string(error.what()).find("(6 bytes) is shorter than the range 4 + 3"),
                  std::string::npos)
            << error.what();
    }
    // A companion missing from the disk raises FileIoError instead.
    EXPECT_THROW(readStreamedRange(disk, "/g/level0", {"level0.resource", 0, 1}), FileIoError);
}

// One source serves ranges of several companions in turn, each from its own file.
TEST(Companions, DiskSourceServesRangesOfSeveralCompanions) {
    tarnwick::fixtures::MemoryFileSystem disk;
    disk.put("/g/level0.resS", {1, 2, 3, 4});
    disk.put("/g/level0.resource", {9, 8, 7});
    DiskCompanions companions(disk, "/g/level0");
    // One DiskCompanions reads from several companions, each found by its filename beside
    // /g/level0.
    EXPECT_EQ(companions.read({"level0.resS", 1, 2}), (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(companions.read({"archive:/x/level0.resource", 0, 3}),
              (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(companions.read({"level0.resS", 3, 1}), (std::vector<uint8_t>{4}));
    // 3 + 2 = 5 runs past the 4-byte companion, so it is damaged; an empty name finds no file and
    // gives FileIoError.
    EXPECT_THROW(companions.read({"level0.resS", 3, 2}), DamagedFileError);
    EXPECT_THROW(companions.read({"", 0, 1}), FileIoError);
    const std::vector<uint8_t> node{5, 6};
    // An empty range ending exactly at the end of a 2-byte buffer is allowed; one starting at 3
    // lies past it and is damaged.
    EXPECT_EQ(cutStreamedRange(node, {"n", 2, 0}, "node"), std::vector<uint8_t>{});
    EXPECT_THROW(cutStreamedRange(node, {"n", 3, 0}, "node"), DamagedFileError);
}

// Every streamed texture and clip of the real player files reads from its companion.
TEST(Companions, RealPlayerFilesStreamFromTheirCompanions) {
    RealFileSystem disk;
    for (const char* path : {"modern/unity2018.1_player/sharedassets2.assets",
                             "modern/unity2022.3_player/sharedassets0.assets"}) {
        const std::vector<uint8_t> image = disk.readFile(realPath(path));
        const SerializedFile file = readSerializedFile(image);
        for (const ObjectEntry& object : file.objects) {
            const auto bytes = file.objectBytes(image, object);
            if (object.classId == 83) {
                const auto clip = readAudioClip(bytes, contextOf(file, object));
                // Each clip's bank read from its companion starts with FSB5.
                const auto bank = readStreamedRange(disk, realPath(path), clip.resource);
                EXPECT_EQ(std::string(bank.begin(), bank.begin() + 4), "FSB5");
            }
            if (object.classId == 28) {
                const auto texture = readTexture2D(bytes, contextOf(file, object));
                // Each texture's streamed read returns exactly the range's size.
                EXPECT_EQ(readStreamedRange(disk, realPath(path), texture.streamData).size(),
                          texture.streamData.size);
            }
        }
    }
}

} // namespace
