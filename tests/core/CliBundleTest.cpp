/*
 * Runs the command-line tool on packed containers and checks what it lists, reports, extracts and
 * saves. The containers are UnityFS bundles with each block compression, gzipped web data and web
 * player files, all built from the same three inner files by innerFiles. Extracting a container is
 * checked against extracting each inner serialized file alone. Imports edit the extracted files,
 * save a new bundle and extract it again to compare. Folder inputs check which files are taken by
 * their signature. Real bundles under TARNWICK_REALFILES check object counts.
 */
#include "ExportTestSupport.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/BundleBuilder.h"
#include "fixtures/EditableBundle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using tarnwick::testing::CliRun;
using tarnwick::testing::readAll;
using tarnwick::testing::runCli;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;
using ::testing::HasSubstr;

namespace {

std::vector<PackedFile> innerFiles() {
    return {{"CAB-aaa", smallSerializedFile("first"), serializedFileNodeFlag},
            {"CAB-aaa.resS", noiseBytes(2000, 3), 0},
            {"CAB-bbb", smallSerializedFile("second one"), serializedFileNodeFlag}};
}

// name is both the file written into the temporary folder and, with its dots replaced, the
// instance's test name. build is a captureless lambda converted to a plain function pointer.
struct PackedCase {
    const char* name;
    std::vector<uint8_t> (*build)();
};

// The LZ4 case's 1024-byte blocks are smaller than the 2000-byte .resS node alone, so its data
// cannot sit in a single block.
const PackedCase packedCases[] = {
    {"stored.bundle", [] { return buildUnityFs(innerFiles(), {.blocks = Compression::None}); }},
    {"lzma.bundle",
     [] { return buildUnityFs(innerFiles(), {.blocks = Compression::Lzma, .blockSize = 4096}); }},
    {"lz4.bundle",
     [] { return buildUnityFs(innerFiles(), {.blocks = Compression::Lz4, .blockSize = 1024}); }},
    {"lz4hc.bundle", [] { return buildUnityFs(innerFiles(), {.blocks = Compression::Lz4HC}); }},
    {"web.data", [] { return buildWebData(innerFiles(), Compression::Gzip); }},
    {"player.unity3d", [] { return buildWebPlayer(innerFiles()); }},
};

// Each parameter gets a fresh TempFolder, so the container and the out/ and own/ trees of one
// packing never meet those of another.
class CliBundleTest : public ::testing::TestWithParam<PackedCase> {
  protected:
    CliRun run(const std::string& args) { return runCli(args, folder_.path()); }
    TempFolder folder_;
};

// Extracting the container gives, under BASE/INNER/, the same files as extracting each inner file
// on its own gives under its own name.
TEST_P(CliBundleTest, ExtractsEveryInnerObjectAsItsOwnFileWould) {
    const std::filesystem::path packed = folder_.path() / GetParam().name;
    writeAll(packed, GetParam().build());
    const CliRun listed = run("list " + packed.string());
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Five newlines are one header line plus one row per object: two objects in each of the two
    // serialized inner files. The .resS node adds no row.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 5);

    const CliRun extracted =
        run("extract " + packed.string() + " --out " + (folder_.path() / "out").string());
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    // The stem names the container's folder under out, for example "lz4hc.bundle" gives "lz4hc"
    // and "player.unity3d" gives "player".
    const std::string base = packed.stem().string();
    for (const PackedFile& file : innerFiles()) {
        if (file.flags == 0)
            continue;
        // The lone copy is named INNER.assets, so its extraction lands in own/INNER. That is the
        // folder the loop below reads, for example own/CAB-aaa for CAB-aaa.assets.
        const std::filesystem::path alone = folder_.path() / (file.name + ".assets");
        writeAll(alone, file.bytes);
        ASSERT_EQ(
            run("extract " + alone.string() + " --out " + (folder_.path() / "own").string()).status,
            0);
        int compared = 0;
        // Every file of the lone extraction must exist under out/BASE/INNER with the same name and
        // the same bytes. The loop goes only one way, so extra files in the bundle's tree are not
        // caught here.
        for (const auto& entry :
             std::filesystem::directory_iterator(folder_.path() / "own" / file.name)) {
            const std::filesystem::path inBundle =
                folder_.path() / "out" / base / file.name / entry.path().filename();
            ASSERT_TRUE(std::filesystem::exists(inBundle)) << inBundle;
            EXPECT_EQ(readAll(inBundle), readAll(entry.path())) << inBundle;
            ++compared;
        }
        // Two files per inner file, one for each of its objects. A count of zero would mean the
        // lone extraction wrote nothing, which the loop alone would not notice.
        EXPECT_EQ(compared, 2);
    }
}

// gtest accepts only letters, digits and underscores in parameter names, so dots become
// underscores, for example "web.data" gives "web_data".
INSTANTIATE_TEST_SUITE_P(EachPacking, CliBundleTest, ::testing::ValuesIn(packedCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(CliBundle, InfoAndJsonNameTheContainerAndTheInnerFiles) {
    TempFolder folder;
    const std::filesystem::path packed = folder.path() / "game.bundle";
    writeAll(packed, buildUnityFs(innerFiles(), {.blocks = Compression::Lz4}));
    const CliRun info = runCli("info " + packed.string(), folder.path());
    EXPECT_EQ(info.status, 0);
    EXPECT_THAT(info.out, HasSubstr(" (UnityFS, LZ4)\n"));
    // Four files in three inner files: the .resS node counts as an inner file but holds no
    // objects. Below the container's own line, each serialized inner file gets its own line.
    EXPECT_THAT(info.out, HasSubstr("Files: 4 in 3 inner files\ngame.bundle -> FILES=4\n"
                                    "CAB-aaa -> FILES=2\nCAB-bbb -> FILES=2\n"));
    const CliRun json = runCli("list --json " + packed.string(), folder.path());
    EXPECT_EQ(json.status, 0);
    // One '{' beyond the rows is discounted, and the remaining four are one per object.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '{') - 1, 4);
    EXPECT_THAT(json.out, HasSubstr("\"inner\": \"CAB-bbb\"}"));
}

TEST(CliBundle, RealBundlesListAndExtractEveryObject) {
    TempFolder folder;
    struct Real {
        const char* path;
        int objects;
    };
    // Each real bundle is listed and then extracted into the same scratch folder, each under its
    // own stem, so the check after the loop can still find the first one's files.
    for (const Real real :
         {Real{"unity2018.4_lzma_skin", 45}, Real{"unity2019.4_lz4hc_sprites.bundle", 9}}) {
        const std::string path = std::string(TARNWICK_REALFILES) + "/modern/bundles/" + real.path;
        const CliRun listed = runCli("list " + path, folder.path());
        EXPECT_EQ(listed.status, 0) << listed.err;
        // One header line plus one row per object.
        EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), real.objects + 1);
        const CliRun extracted =
            runCli("extract " + path + " --out " + folder.path().string(), folder.path());
        EXPECT_EQ(extracted.status, 0) << extracted.err;
        EXPECT_EQ(extracted.err, "");
        const std::string lines = extracted.out;
        std::size_t count = 0;
        // Each search starts one past the last hit, so every "Extract:" line is counted once. With
        // stderr empty, the count equalling the object count means every object was written.
        for (std::size_t at = lines.find("Extract:"); at != std::string::npos;
             at = lines.find("Extract:", at + 1))
            ++count;
        EXPECT_EQ(count, static_cast<std::size_t>(real.objects));
    }
    // The ETC2 textures' pixels come from the bundle's .resS node.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "unity2019.4_lz4hc_sprites" /
                                        "CAB-0b7ed0cc59962b02206ff2aa1946878c" / "Kite.tex.pvr"));
}

// A folder stands for the bundles in it whatever their names: Addressables and "CAB-..." files
// have no extension and are found by their signature; other files without a known name are not.
TEST(CliBundle, FolderInputsFindBundlesWithoutExtensionBySignature) {
    // Five files: an LZ4 bundle and gzipped web data, both without extensions; a plain serialized
    // file; 8000 'U' bytes; and an empty file.
    TempFolder game, scratch;
    writeAll(game.path() / "CAB-0f1e2d3c",
             buildUnityFs(innerFiles(), {.blocks = Compression::Lz4}));
    writeAll(game.path() / "4b1f09e2", buildWebData(innerFiles(), Compression::Gzip));
    writeAll(game.path() / "level1", smallSerializedFile("plain"));
    writeAll(game.path() / "notes", std::vector<uint8_t>(8000, 'U'));
    writeAll(game.path() / "empty", {});
    const CliRun info = runCli("info " + game.path().string(), scratch.path());
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("\n4b1f09e2 -> FILES=4\n"));
    EXPECT_THAT(info.out, HasSubstr("\nCAB-0f1e2d3c -> FILES=4\n"));
    EXPECT_THAT(info.out, HasSubstr("\nlevel1 -> FILES=2\n"));
    // Seven '>' marks: one line for each of the three inputs taken, plus two inner-file lines for
    // each of the two containers. notes and empty add no line, and the two checks below show they
    // add no error either.
    EXPECT_EQ(std::count(info.out.begin(), info.out.end(), '>'), 3 + 2 * 2) << info.out;
    EXPECT_EQ(info.err.find("notes"), std::string::npos) << info.err;
    EXPECT_EQ(info.err.find("empty"), std::string::npos) << info.err;
}

// A save killed while writing leaves its temporary beside the bundle, with the bundle's first
// bytes: a folder does not take it (nor a set-aside old file) as an input, and the bundle's open
// removes the stale temporary.
TEST(CliBundle, FolderInputsLeaveOutTheFilesOfASaveAndTheOpenClearsAStaleOne) {
    // The -saving file holds only the bundle's first 200 bytes, like a save cut short. The -old
    // file is a full copy of the bundle.
    TempFolder game, scratch;
    const std::vector<uint8_t> bundle = buildUnityFs(innerFiles(), {.blocks = Compression::Lz4});
    writeAll(game.path() / "game.bundle", bundle);
    writeAll(game.path() / "game.bundle.tarnwick-saving",
             std::vector<uint8_t>(bundle.begin(), bundle.begin() + 200));
    writeAll(game.path() / "game.bundle.tarnwick-old", bundle);
    const CliRun info = runCli("info " + game.path().string(), scratch.path());
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("\ngame.bundle -> FILES=4\n"));
    EXPECT_EQ(info.out.find("tarnwick-"), std::string::npos) << info.out;
    EXPECT_EQ(info.err, "");
    // Opening game.bundle removed the stale temporary beside it, even though the command was only
    // info.
    EXPECT_FALSE(std::filesystem::exists(game.path() / "game.bundle.tarnwick-saving"));
    EXPECT_EQ(readAll(game.path() / "game.bundle.tarnwick-old"), bundle)
        << "without a journal nothing tells that the old file is no longer needed";
}

// Without --compression a saved bundle keeps the compression of its own blocks.
TEST(CliBundle, SavedBundleKeepsItsOwnCompressionByDefault) {
    // None is in the loop, so an uncompressed bundle must also stay uncompressed.
    for (const Compression blocks : {Compression::Lzma, Compression::Lz4, Compression::None}) {
        TempFolder folder;
        const std::filesystem::path packed = folder.path() / "game.bundle";
        writeAll(packed, buildUnityFs(innerFiles(), {.blocks = blocks}));
        const std::filesystem::path out = folder.path() / "out";
        ASSERT_EQ(
            runCli("extract " + packed.string() + " --out " + out.string(), folder.path()).status,
            0);
        const std::filesystem::path saved = folder.path() / "new.bundle";
        // --raw 1 re-imports row 1's extracted file unchanged, so only the choice of compression
        // differs from the input.
        const CliRun imported = runCli("import " + packed.string() + " --out " + out.string() +
                                           " --raw 1 --save " + saved.string(),
                                       folder.path());
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_THAT(runCli("info " + saved.string(), folder.path()).out,
                    HasSubstr(std::string("(UnityFS, ") + compressionName(blocks) + ")"));
    }
}

// A longer text in the first inner file moves the second; the second's text is imported at its
// new place, and the bundle is saved with the chosen compression. Extracting the saved bundle gives
// the edited texts and every other file as before.
TEST(CliBundle, ImportsIntoInnerFilesAndSavesTheBundleWithTheChosenCompression) {
    TempFolder folder;
    const std::filesystem::path packed = folder.path() / "game.bundle";
    writeAll(packed, buildUnityFs(innerFiles(), {.blocks = Compression::Lz4}));
    const std::filesystem::path before = folder.path() / "before";
    ASSERT_EQ(
        runCli("extract " + packed.string() + " --out " + before.string(), folder.path()).status,
        0);
    const std::filesystem::path first = before / "game" / "CAB-aaa" / "Lines.txt";
    const std::filesystem::path second = before / "game" / "CAB-bbb" / "Lines.txt";
    ASSERT_TRUE(std::filesystem::exists(first) && std::filesystem::exists(second));
    // The longer text grows CAB-aaa. CAB-bbb's edit keeps its size and changes only the first
    // byte, so its import depends on finding the object after the move.
    writeAll(first, bytesOf("a translation much longer than the first text"));
    std::vector<uint8_t> sameSize = readAll(second);
    sameSize.front() = 'S';
    writeAll(second, sameSize);

    const std::filesystem::path saved = folder.path() / "new.bundle";
    // Rows count across the bundle with two per inner file, so --raw 1 and --raw 3 are the
    // Lines.txt texts of CAB-aaa and CAB-bbb. --compression lzma overrides the source's LZ4.
    const CliRun imported =
        runCli("import " + packed.string() + " --out " + before.string() +
                   " --raw 1 --raw 3 --save " + saved.string() + " --compression lzma",
               folder.path());
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "DONE (5)!\nDONE!\nDONE!\n")
        << "the format 15 file is rebuilt in layout A";
    EXPECT_THAT(runCli("info " + saved.string(), folder.path()).out, HasSubstr("(UnityFS, LZMA)"));

    const std::filesystem::path after = folder.path() / "after";
    const CliRun extracted =
        runCli("extract " + saved.string() + " --out " + after.string(), folder.path());
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(before / "game")) {
        if (!entry.is_regular_file())
            continue;
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), before);
        // relative is for example "game/CAB-aaa/Lines.txt". substr(4) drops "game", and the "new"
        // prefix gives "new/CAB-aaa/Lines.txt", because the saved new.bundle extracts under its
        // own stem.
        const std::filesystem::path again = after / ("new" + relative.string().substr(4));
        ASSERT_TRUE(std::filesystem::exists(again)) << again;
        EXPECT_EQ(readAll(again), readAll(entry.path())) << relative;
        ++compared;
    }
    // Four files: two per serialized inner file. The edited ones are compared against their edited
    // bytes in before.
    EXPECT_EQ(compared, 4);
}

// In the type-tree file of a bundle a longer text is rebuilt and a texture takes its edited DDS
// file into the bundle's .resS node; the saved bundle extracts to the edited files.
TEST(CliBundle, RebuildsATypeTreeTextAndImportsAStreamedTextureOfABundle) {
    TempFolder folder;
    const std::filesystem::path packed = folder.path() / "edit.bundle";
    writeAll(packed, editableBundle());
    const std::filesystem::path out = folder.path() / "out";
    ASSERT_EQ(runCli("extract " + packed.string() + " --out " + out.string(), folder.path()).status,
              0);
    const std::filesystem::path text = out / "edit" / "CAB-model" / "Intro.txt";
    const std::filesystem::path dds = out / "edit" / "CAB-model" / "Sky.tex.dds";
    ASSERT_EQ(readAll(text), bytesOf("Hello there"));
    writeAll(text, bytesOf("Hello there, and welcome to the translated game"));
    std::vector<uint8_t> pixels = readAll(dds);
    // Bytes from 128 on, past the standard DDS header of 4 magic bytes and 124 header bytes,
    // become 255 - i truncated to 8 bits. For example i = 128 gives 127, i = 255 gives 0 and i =
    // 256 gives 255, so the header stays intact.
    for (std::size_t i = 128; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(255 - i);
    writeAll(dds, pixels);

    // The save goes into a subfolder because OUT keeps the input's name. That keeps the stem
    // "edit", so both extractions share the same edit/... paths.
    const std::filesystem::path saved = folder.path() / "saved" / "edit.bundle";
    std::filesystem::create_directories(saved.parent_path());
    const CliRun imported =
        runCli("import " + packed.string() + " --out " + out.string() + " --raw " +
                   std::to_string(editableModelTextRow) + " --dds " +
                   std::to_string(editableTextureRow) + " --save " + saved.string(),
               folder.path());
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::filesystem::path again = folder.path() / "again";
    ASSERT_EQ(
        runCli("extract " + saved.string() + " --out " + again.string(), folder.path()).status, 0);
    EXPECT_EQ(readAll(again / "edit" / "CAB-model" / "Intro.txt"),
              bytesOf("Hello there, and welcome to the translated game"));
    EXPECT_EQ(readAll(again / "edit" / "CAB-model" / "Sky.tex.dds"), pixels);
    // CAB-old took no import, and its text must come back unchanged after the rebuild of
    // CAB-model.
    EXPECT_EQ(readAll(again / "edit" / "CAB-old" / "Lines.txt"),
              readAll(out / "edit" / "CAB-old" / "Lines.txt"));
}

TEST(CliBundle, CompressionIsAChoiceForBundlesOnly) {
    TempFolder folder;
    const std::filesystem::path data = folder.path() / "game.data";
    // Web data built with buildWebData's default compression, which is then imported three ways.
    writeAll(data, buildWebData(innerFiles()));
    const CliRun web = runCli("import " + data.string() + " --save " +
                                  (folder.path() / "new.data").string() + " --compression lzma",
                              folder.path());
    EXPECT_EQ(web.status, 1);
    EXPECT_THAT(web.err, HasSubstr("--compression applies only to bundles"));
    // The refused option leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "new.data"));
    const CliRun unknown = runCli("import " + data.string() + " --save " +
                                      (folder.path() / "new.data").string() + " --compression zip",
                                  folder.path());
    // An unknown compression name is a usage error rather than an import error.
    EXPECT_THAT(unknown.err, HasSubstr("usage:"));
    const CliRun plain =
        runCli("import " + data.string() + " --save " + (folder.path() / "new.data").string(),
               folder.path());
    EXPECT_EQ(plain.status, 0) << plain.err;
    // An import with no rows named and no --compression saves a byte-for-byte copy of the input.
    EXPECT_EQ(readAll(folder.path() / "new.data"), readAll(data));
}

} // namespace
