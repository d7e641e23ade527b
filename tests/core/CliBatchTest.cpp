// Batch work on the command line: picking objects over many files, and importing a whole set
// of edited files from a manifest.
#include "ExportTestSupport.h"

#include "assets/ObjectRow.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using tarnwick::testing::CliRun;
using tarnwick::testing::readText;
using tarnwick::testing::runCli;
using tarnwick::testing::runCliBehind;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

namespace {

// Builds two game files, level0 and level1, each with two text assets and a texture. texture_
// keeps the bytes an export of that texture yields, for later comparison.
class CliBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        TextureSpec spec{2, 2, 5, 0, std::vector<uint8_t>(16, 0x21), 56};
        for (const char* level : {"level0", "level1"})
            writeAll(game_ / level, AssetsBuilder(15, "5.0.2f1")
                                        .add(49, textAsset("Intro", "GAME one"))
                                        .add(49, textAsset("Notes", "plain"))
                                        .add(28, texture("Logo", spec))
                                        .build()
                                        .bytes);
        writeAll(game_ / "level0.resS", {1, 2, 3}); // beside the files, never an assets file
        texture_ = textureData(spec);
    }

    CliRun run(const std::string& args) { return runCli(args, scratch_.path()); }
    // Every command writes its extracted files under app_, in one subfolder per game file.
    std::string app() const { return " --out " + app_.path().string(); }

    TempFolder game_, app_, scratch_;
    std::vector<uint8_t> texture_;
};

// With --class 49 only the text assets are exported. Their extensions come from the text's opening
// bytes, so "GAME one" becomes .lang while "plain" becomes .txt.
TEST_F(CliBatch, ExtractPicksObjectsByClassAndPatternOverAFolder) {
    CliRun result = run("extract " + game_.path().string() + app() + " --class 49");
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* level : {"level0", "level1"}) {
        EXPECT_EQ(readText(app_ / (std::string(level) + "/Intro.lang")), "GAME one");
        EXPECT_EQ(readText(app_ / (std::string(level) + "/Notes.txt")), "plain");
        EXPECT_FALSE(std::filesystem::exists(app_ / (std::string(level) + "/Logo.tex")));
    }
    // Each written file is listed after " ->", and the run ends with DONE!.
    EXPECT_NE(result.out.find(" ->level1/Notes.txt\n"), std::string::npos) << result.out;
    EXPECT_TRUE(result.out.ends_with("DONE!\n"));

    // Extracting again into the same folder keeps the earlier file and writes a "_2" copy. --match
    // is tested against the "level/name" path, so Notes.txt gets no copy.
    result = run("extract " + (game_ / "level1").string() + app() + " --match '*/*.lang'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readText(app_ / "level1/Intro.lang_2"), "GAME one");
    EXPECT_FALSE(std::filesystem::exists(app_ / "level1/Notes.txt_2"));

    // Both are usage failures with status 2: --rows with a folder, and a --class that is not a
    // number. The latter reports the cell conversion message.
    result = run("extract " + game_.path().string() + app() + " --rows 1");
    EXPECT_EQ(result.status, 2);
    result = run("extract " + (game_ / "level1").string() + app() + " --class text");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("'text' is not a valid integer value"), std::string::npos);
}

// The manifest skips "#" lines and blank lines, and accepts a tab or a blank between entry and
// kind. Entries 1 and 2 take their raw files and entry 3 its .dds.
TEST_F(CliBatch, ImportRunsEveryLineOfAManifestThenSaves) {
    writeAll(app_ / "level0/Intro.lang", bytesOf("GAME two, longer now"));
    writeAll(app_ / "level0/Notes.txt", bytesOf("PLAIN"));
    writeAll(app_ / "level0/Logo.tex", texture_);
    std::vector<uint8_t> dds(128, 0);
    // After 128 zero bytes come texture_.size() - 56 bytes of 0x7E, so the pixel data differs from
    // the original 0x21 bytes.
    dds.insert(dds.end(), texture_.size() - 56, 0x7E);
    writeAll(app_ / "level0/Logo.tex.dds", dds);
    writeAll(scratch_ / "edits.tsv", bytesOf("# entry\tkind\n1\traw\n\n2 raw\n3\tdds\n"));

    const std::string saved = (scratch_ / "out.assets").string();
    const CliRun result = run("import " + (game_ / "level0").string() + app() + " --manifest " +
                              (scratch_ / "edits.tsv").string() + " --save " + saved);
    EXPECT_EQ(result.status, 0) << result.err;

    const std::vector<uint8_t> image = tarnwick::testing::readAll(saved);
    // Each object's window is read back from its row's offset and size cells. The longer "GAME
    // two" text shows that the saved image holds a grown object.
    const TableLocation table = locateTable(image);
    ASSERT_EQ(table.readableCount, 3);
    const auto windowOf = [&](int32_t entry) {
        const ObjectRow row = buildObjectRow(image, decodeEntry(image, table, entry), "level0");
        const auto offset =
            static_cast<std::size_t>(std::stoi(std::string(row.cells.cell(colOffset))));
        const auto size = static_cast<std::size_t>(std::stoi(std::string(row.cells.cell(colSize))));
        return std::string(image.begin() + offset, image.begin() + offset + size);
    };
    EXPECT_EQ(windowOf(1), "GAME two, longer now");
    EXPECT_EQ(windowOf(2), "PLAIN");
    EXPECT_NE(windowOf(3).find(std::string(16, '\x7E')), std::string::npos);
}

// The manifest an extraction writes names each row's own file, numbered copies included, and the
// import reads it as it stands.
TEST_F(CliBatch, ExtractWritesTheManifestThatImportReads) {
    const TextureSpec spec{2, 2, 5, 0, std::vector<uint8_t>(16, 0x21), 56};
    // Two objects share the name Dialog, so extraction must number the second file.
    writeAll(game_ / "level2", AssetsBuilder(15, "5.0.2f1")
                                   .add(49, textAsset("Dialog", "first"))
                                   .add(49, textAsset("Dialog", "second"))
                                   .add(28, texture("Logo", spec))
                                   .build()
                                   .bytes);
    const std::string level = (game_ / "level2").string();
    const std::string manifest = (scratch_ / "level2.tsv").string();
    CliRun result = run("extract " + level + app() + " --manifest-out " + manifest);
    ASSERT_EQ(result.status, 0) << result.err;

    // Fields are split on tabs into entry, kind and path, and "#" header lines are dropped.
    std::vector<std::array<std::string, 3>> lines;
    std::istringstream text(readText(manifest));
    for (std::string line; std::getline(text, line);) {
        if (line.starts_with('#'))
            continue;
        std::istringstream fields(line);
        std::array<std::string, 3> cells;
        for (std::string& cell : cells)
            std::getline(fields, cell, '\t');
        lines.push_back(cells);
    }
    ASSERT_EQ(lines.size(), 3u) << readText(manifest);
    EXPECT_EQ(lines[0][0] + lines[0][1], "1raw");
    EXPECT_EQ(lines[1][0] + lines[1][1], "2raw");
    // The duplicate row names its own numbered copy, so the import can tell the two objects apart.
    EXPECT_EQ(lines[1][2], lines[0][2] + "_2");
    EXPECT_EQ(lines[2], (std::array<std::string, 3>{"3", "dds", "level2/Logo.tex"}));
    EXPECT_NE(result.out.find(" ->" + lines[1][2] + "\n"), std::string::npos) << result.out;

    writeAll(app_ / lines[1][2], bytesOf("second, translated"));
    // The .dds that extraction wrote beside the texture is edited past its 128-byte start and then
    // imported.
    std::vector<uint8_t> dds = tarnwick::testing::readAll(app_ / "level2/Logo.tex.dds");
    std::fill(dds.begin() + 128, dds.end(), 0x7E);
    writeAll(app_ / "level2/Logo.tex.dds", dds);
    const std::string saved = (scratch_ / "out.assets").string();
    result = run("import " + level + app() + " --manifest " + manifest + " --save " + saved);
    ASSERT_EQ(result.status, 0) << result.err;

    const std::vector<uint8_t> image = tarnwick::testing::readAll(saved);
    const TableLocation table = locateTable(image);
    ASSERT_EQ(table.readableCount, 3);
    const auto windowOf = [&](int32_t entry) {
        const ObjectRow row = buildObjectRow(image, decodeEntry(image, table, entry), "level2");
        const auto offset =
            static_cast<std::size_t>(std::stoi(std::string(row.cells.cell(colOffset))));
        const auto size = static_cast<std::size_t>(std::stoi(std::string(row.cells.cell(colSize))));
        return std::string(image.begin() + offset, image.begin() + offset + size);
    };
    // The first Dialog is untouched, which proves each row reached only its own object.
    EXPECT_EQ(windowOf(1), "first");
    EXPECT_EQ(windowOf(2), "second, translated");
    EXPECT_NE(windowOf(3).find(std::string(16, '\x7E')), std::string::npos);

    // --manifest-out with a folder of several files is refused with status 2.
    result = run("extract " + game_.path().string() + app() + " --manifest-out " + manifest);
    EXPECT_EQ(result.status, 2);
}

TEST_F(CliBatch, ABadManifestWritesNothing) {
    const std::string saved = (scratch_ / "out.assets").string();
    writeAll(scratch_ / "bad.tsv", bytesOf("1 raw\n2 copy\n"));
    CliRun result = run("import " + (game_ / "level0").string() + app() + " --manifest " +
                        (scratch_ / "bad.tsv").string() + " --save " + saved);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("bad.tsv, line 2"), std::string::npos) << result.err;

    result = run("import " + (game_ / "level0").string() + app() + " --manifest " +
                 (scratch_ / "missing.tsv").string() + " --save " + saved);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("missing.tsv"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(saved));
}

// A folder the user may not list is a failure, not a folder without asset files. The command runs
// as an unprivileged user, for whom the folder's permissions hold (they do not hold for root).
TEST_F(CliBatch, AFolderThatCannotBeReadIsAFailure) {
    namespace fs = std::filesystem;
    const fs::path locked = game_ / "locked";
    fs::create_directory(locked);
    fs::copy_file(game_ / "level0", locked / "level0");
    // The game folder and the locked folder may be entered but not listed by others, while the
    // copied file stays readable by all.
    fs::permissions(game_.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(locked, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(locked / "level0", fs::perms::all);
    // Root ignores these permissions, so under root the command drops to an unprivileged user and
    // group via setpriv.
    const std::string unprivileged =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // list, info and extract must each fail with status 1, name the folder in the error and write
    // nothing to stdout.
    for (const std::string& command :
         {std::string("list "), std::string("info "), "extract" + app() + " "}) {
        const CliRun result =
            runCliBehind(unprivileged, command + locked.string(), scratch_.path());
        EXPECT_EQ(result.status, 1) << command << result.err;
        EXPECT_NE(result.err.find("Cannot read folder \"" + locked.string() + "\": "),
                  std::string::npos)
            << command << result.err;
        EXPECT_EQ(result.out, "") << command;
    }
    // Granting read permission lets the same listing succeed, which shows that the earlier failure
    // came from the permissions alone.
    fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::add);
    const CliRun listed = runCliBehind(unprivileged, "list " + locked.string(), scratch_.path());
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("level0/Intro.lang"), std::string::npos) << listed.out;
}

} // namespace
