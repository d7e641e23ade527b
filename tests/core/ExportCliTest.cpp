/*
 * Runs the command-line program on assets files built by the fixtures and checks its exit status,
 * its stdout and stderr text and the files it writes, for the extract, extract-ress, tex2dds and
 * filelist commands. The ExportCli fixture gives each test two fresh temporary folders. work_
 * holds the inputs and is the working folder of every run; app_ receives the output and must stay
 * empty when a command is refused. Expected texture files are computed with convertTexture or
 * TEXtoDDS and compared byte for byte, and the log offsets are formatted with hex8.
 */
#include "ExportTestSupport.h"

#include "assets/textures/TextureConverter.h"
#include "export/LegacyTextureConverter.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/PlayerLevel.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using tarnwick::testing::CliRun;
using tarnwick::testing::readAll;
using tarnwick::testing::readText;
using tarnwick::testing::runCli;
using tarnwick::testing::runCliWithin;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

namespace {

// Formats a value as eight upper-case hex digits, the way the log lines print offsets: 300 gives
// 0000012C. A negative value is cast to uint32_t first, so -1 gives FFFFFFFF.
std::string hex8(int32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(value));
    return text;
}

class ExportCli : public ::testing::Test {
  protected:
    CliRun run(const std::string& args) { return runCli(args, work_.path()); }
    // Appending an empty element leaves the app_ path with a trailing separator, and that string
    // is what --out receives.
    std::string out() const { return (app_ / "").string(); }

    // Both folders are new for every test, which the is_empty checks on app_ rely on.
    TempFolder work_, app_;
};

TEST_F(ExportCli, ExtractPrintsTheWindowsLogLinesAndDone) {
    const TextureSpec logo{
        .width = 2, .height = 2, .format = 4, .pixels = std::vector<uint8_t>(16, 3)};
    const BuiltAssets built = AssetsBuilder(15, "4.6.1f1")
                                  .add(49, textAsset("Intro", "GAME text"))
                                  .add(28, texture("Logo", logo))
                                  .add(128, fontObject("Arial", {}))
                                  .build();
    writeAll(work_ / "level0.assets", built.bytes);
    const std::string file = (work_ / "level0.assets").string();
    const std::string size = std::to_string(textureData(logo).size());
    // The logged offset lies a fixed distance into each object, 16 bytes for the text and 8 for
    // the texture, and SIZE=9 is the length of "GAME text".
    const std::string intro = "Extract:   TYPE=49 OFFSET=" + hex8(built.objectOffsets[0] + 16) +
                              " SIZE=9 ->level0/Intro.lang\n";
    const std::string tex = "Extract:   TYPE=28 OFFSET=" + hex8(built.objectOffsets[1] + 8) +
                            " SIZE=" + size + " ->level0/Logo.tex";

    CliRun result = run("extract " + file + " --out " + out());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The first two lines are the text and texture lines in object order; the font's line is only
    // searched for anywhere in the output, and the run ends with DONE!.
    EXPECT_EQ(result.out.substr(0, intro.size() + tex.size() + 1), intro + tex + "\n");
    EXPECT_TRUE(result.out.find("Запись таблицы шрифта level0/Arial.font_raw не найдена!\n") !=
                std::string::npos);
    EXPECT_TRUE(result.out.ends_with("\nDONE!\n"));
    // By default the texture also gets a .dds beside its raw output, equal to convertTexture with
    // the arguments shown, and the font also gets a .ttf.
    EXPECT_EQ(readAll(app_ / "level0/Logo.tex.dds"),
              convertTexture(textureData(logo), {4, 6}).bytes);
    EXPECT_TRUE(std::filesystem::exists(app_ / "level0/Arial.font_raw.ttf"));

    // Rerunning into the same folder numbers the files with _2; --rows 2,1 logs the entries in the
    // order given, texture before text, and --legacy makes the .dds equal TEXtoDDS.
    result = run("extract " + file + " --out " + out() + " --rows 2,1 --legacy --no-font-fix");
    EXPECT_EQ(result.status, 0) << result.err;
    // The substr drops the text line's newline, so the _2 suffix goes before it.
    EXPECT_EQ(result.out, tex + "_2\n" + intro.substr(0, intro.size() - 1) + "_2\nDONE!\n");
    EXPECT_EQ(readAll(app_ / "level0/Logo.tex_2.dds"), TEXtoDDS(textureData(logo)));

    // With --rows 3 only the font runs again; its raw output is numbered _2 because the first
    // run's output is still there, and with --no-convert and --no-font-fix no .ttf is written.
    result = run("extract " + file + " --out " + out() + " --rows 3 --no-convert --no-font-fix");
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(std::filesystem::exists(app_ / "level0/Arial.font_raw_2.ttf"));
    EXPECT_TRUE(std::filesystem::exists(app_ / "level0/Arial.font_raw_2"));
}

TEST_F(ExportCli, ExtractStopsAtTheFirstErrorWithoutDone) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(49, textAsset("One", "1"))
                                  .add(83, audioInResS("Theme", 14, 50, 12))
                                  .add(49, textAsset("Three", "3"))
                                  .build();
    writeAll(work_ / "level0.assets", built.bytes);
    const CliRun result = run("extract " + (work_ / "level0.assets").string() + " --out " + out());
    // The clip between the two text objects ends the run with status 1 and the parse message on
    // stderr. The first object's line is already printed, the third object is never written and no
    // DONE! follows.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "'resS: 12' is not a valid integer value\n");
    EXPECT_TRUE(result.out.ends_with("->level0/One.txt\n")) << result.out;
    EXPECT_FALSE(std::filesystem::exists(app_ / "level0/Three.txt"));
}

TEST_F(ExportCli, BadArgumentsAreUsageErrors) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1").add(49, textAsset("One", "1")).build();
    writeAll(work_ / "level0.assets", built.bytes);
    const std::string file = (work_ / "level0.assets").string();
    // Each argument list is malformed or names an entry the one-object file lacks: entry 0, entry
    // 2, an open range, --out with no folder, an unknown option, extract-ress without --row or
    // with a range, tex2dds with no file, and filelist with two files.
    for (const std::string& args : std::vector<std::string>{
             "extract", "extract " + file + " --rows 0", "extract " + file + " --rows 2",
             "extract " + file + " --rows 1-", "extract " + file + " --out",
             "extract " + file + " --bogus", "extract-ress " + file,
             "extract-ress " + file + " --row 1-2", "tex2dds", "filelist a b"}) {
        const CliRun result = run(args);
        EXPECT_EQ(result.status, 2) << args;
        EXPECT_NE(result.err.find("usage: tarnwick-cli"), std::string::npos) << args;
    }
    // A missing input file is a failure of the run, status 1, not a usage error, and none of these
    // commands writes to app_.
    EXPECT_EQ(run("extract " + (work_ / "missing.assets").string()).status, 1);
    EXPECT_TRUE(std::filesystem::is_empty(app_.path()));
}

// A symbolic link at an output path, leading to a file outside the output folder or nowhere, is
// never written through: the file it leads to stays as it was (or is not made), the link stays.
// A link that leads nowhere is refused; an object's name taken by a link to a file goes to the
// next free name, but a converted file beside it is refused; so is a link in place of a folder.
TEST_F(ExportCli, ALinkAtAnOutputPathIsNeverWrittenThrough) {
    const TextureSpec logo{
        .width = 2, .height = 2, .format = 4, .pixels = std::vector<uint8_t>(16, 3)};
    const BuiltAssets built = AssetsBuilder(15, "4.6.1f1")
                                  .add(49, textAsset("Intro", "GAME text"))
                                  .add(28, texture("Logo", logo))
                                  .build();
    writeAll(work_ / "level0.assets", built.bytes);
    const std::vector<uint8_t> victim{'m', 'i', 'n', 'e'};
    // Each case puts a link at one output path, leading either to a missing file or to victim, and
    // gives the status the run must end with.
    const struct {
        const char* output;
        const char* rows;
        bool dangling;
        int status;
    } cases[] = {
        {"Intro.lang", "1", true, 1},
        {"Intro.lang", "1", false, 0},
        {"Logo.tex.dds", "2", true, 1},
        {"Logo.tex.dds", "2", false, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.output) + (each.dangling ? " to nowhere" : " to a file"));
        // The output folder and victim are rebuilt for each case, so one case's files cannot
        // decide the next.
        std::filesystem::remove_all(app_ / "level0");
        std::filesystem::create_directories(app_ / "level0");
        writeAll(work_ / "victim", victim);
        std::filesystem::create_symlink(work_ / (each.dangling ? "nowhere" : "victim"),
                                        app_ / "level0" / each.output);
        const CliRun result = run("extract " + (work_ / "level0.assets").string() + " --out " +
                                  out() + " --rows " + each.rows);
        EXPECT_EQ(result.status, each.status) << result.err;
        if (each.status != 0) {
            EXPECT_NE(result.err.find("a symbolic link is in its place"), std::string::npos)
                << result.err;
        }
        // Whatever the status, victim keeps its bytes, nowhere is never created and the link
        // itself stays in place.
        EXPECT_EQ(readAll(work_ / "victim"), victim);
        EXPECT_FALSE(std::filesystem::exists(work_ / "nowhere"));
        EXPECT_TRUE(std::filesystem::is_symlink(app_ / "level0" / each.output));
    }
    std::filesystem::remove_all(app_ / "level0");
    std::filesystem::create_directories(work_ / "elsewhere");
    // Last, level0 itself is a link to a folder outside app_; extracting into it fails and leaves
    // that folder empty.
    std::filesystem::create_directory_symlink(work_ / "elsewhere", app_ / "level0");
    const CliRun intoLink =
        run("extract " + (work_ / "level0.assets").string() + " --out " + out() + " --rows 1");
    EXPECT_EQ(intoLink.status, 1);
    EXPECT_NE(intoLink.err.find("a symbolic link is in its place"), std::string::npos)
        << intoLink.err;
    EXPECT_TRUE(std::filesystem::is_empty(work_ / "elsewhere"));
}

// The same unreadable number is the user's mistake in an argument (status 2, with the usage) and
// a failure of the run in a cell (status 1, see ExtractStopsAtTheFirstErrorWithoutDone).
TEST_F(ExportCli, AnArgumentTheFileCannotTakeIsAnsweredWithTheUsage) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1").add(49, textAsset("One", "1")).build();
    writeAll(work_ / "level0.assets", built.bytes);
    const std::string file = (work_ / "level0.assets").string();
    const struct {
        std::string args;
        std::string errStart;
    } cases[] = {
        {"extract " + file + " --rows 2",
         "tarnwick-cli extract: entry 2 is not in the list (1 entries)\nusage: tarnwick-cli "
         "extract FILE"},
        {"extract " + file + " --class x",
         "tarnwick-cli extract: 'x' is not a valid integer value\nusage: tarnwick-cli extract "
         "FILE"},
        {"extract-ress " + file + " --row 2",
         "tarnwick-cli extract-ress: entry 2 is not in the list (1 entries)\nusage: "
         "tarnwick-cli extract-ress FILE"},
        {"extract-ress " + file + " --row y",
         "tarnwick-cli extract-ress: 'y' is not a valid integer value\nusage: tarnwick-cli "
         "extract-ress FILE"},
    };
    for (const auto& each : cases) {
        const CliRun result = run(each.args + " --out " + out());
        EXPECT_EQ(result.status, 2) << each.args;
        EXPECT_TRUE(result.err.starts_with(each.errStart)) << each.args << "\n" << result.err;
        // Nothing reaches stdout, and the check after the loop shows nothing was written either.
        EXPECT_EQ(result.out, "") << each.args;
    }
    EXPECT_TRUE(std::filesystem::is_empty(app_.path()));
}

// Entry numbers up to the largest 32-bit one and ranges of a billion entries are checked against
// the list before anything is expanded; they once ran without end or took gigabytes.
TEST_F(ExportCli, HugeEntryNumbersAndRangesAreCheckedAgainstTheListFirst) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1").add(49, textAsset("One", "1")).build();
    writeAll(work_ / "level0.assets", built.bytes);
    const std::string file = (work_ / "level0.assets").string();
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"extract " + file + " --rows 2147483647",
         "entry 2147483647 is not in the list (1 entries)"},
        {"extract " + file + " --rows 1,2147483647",
         "entry 2147483647 is not in the list (1 entries)"},
        {"extract " + file + " --rows 1-1000000000",
         "entries 1-1000000000 are not all in the list (1 entries)"},
        {"extract " + file + " --rows 2147483647-2147483647",
         "entry 2147483647 is not in the list (1 entries)"},
        {"extract-ress " + file + " --row 2147483647",
         "entry 2147483647 is not in the list (1 entries)"},
    };
    for (const auto& each : cases) {
        // Each run goes through runCliWithin with the bound 60, so a run that never finishes fails
        // the test instead of stalling it.
        const CliRun result = runCliWithin(60, each.args + " --out " + out(), work_.path());
        EXPECT_EQ(result.status, 2) << each.args;
        EXPECT_NE(result.err.find(each.message), std::string::npos) << each.args << result.err;
    }
    // One past the 32-bit maximum cannot be read as an entry number at all, and that too is a
    // usage error.
    EXPECT_EQ(runCliWithin(60, "extract " + file + " --rows 2147483648", work_.path()).status, 2);
    EXPECT_TRUE(std::filesystem::is_empty(app_.path()));
}

// A clip whose sound bank cannot be read from its companion is a failure of the command, reported
// on stderr; the other objects are still written.
TEST_F(ExportCli, AnUnreadableCompanionIsAFailureOnStderr) {
    const PlayerLevel level = playerLevel(22, "2022.3.20f1", false);
    // Only the first 4 bytes of the sound bank, too few to read the bank from.
    const std::vector<uint8_t> shortBank(level.resource.begin(), level.resource.begin() + 4);
    // The loop runs once with no level0.resource at all and once with the cut-short one, each in
    // fresh folders.
    for (const std::optional<std::vector<uint8_t>>& resource :
         {std::optional<std::vector<uint8_t>>{}, std::optional(shortBank)}) {
        TempFolder game, app;
        writeAll(game / "level0", level.image);
        writeAll(game / "level0.resS", level.resS);
        if (resource)
            writeAll(game / "level0.resource", *resource);
        const std::string file = (game / "level0").string();
        const std::string outFolder = " --out " + app.path().string();
        const CliRun result = run("extract " + file + outFolder);
        // The clip's failure goes to stderr with status 1, yet the run goes on: stdout holds no
        // Cannot line and ends with DONE!, and the text object is written.
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("Cannot extract 'level0/Wind."), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("Cannot"), std::string::npos) << result.out;
        EXPECT_TRUE(result.out.ends_with("DONE!\n")) << result.out;
        EXPECT_TRUE(std::filesystem::exists(app / "level0/Intro.txt"));
        // Extracting entry 1 alone succeeds, so only the clip depends on the companion.
        EXPECT_EQ(run("extract " + file + outFolder + " --rows 1").status, 0);
    }
}

TEST_F(ExportCli, ExtractWritesBelowTheProgramsFolderByDefault) {
    // The process id keeps the folder name apart from other runs, since the output lands beside
    // the program and not in a temporary folder.
    const std::string base = "tarnwick-default-" + std::to_string(::getpid());
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1").add(49, textAsset("One", "1")).build();
    writeAll(work_ / (base + ".assets"), built.bytes);
    const std::filesystem::path expected =
        std::filesystem::path(TARNWICK_CLI).parent_path() / base / "One.txt";
    const CliRun result = run("extract " + (work_ / (base + ".assets")).string());
    // Existence is recorded before the folder is removed, so the cleanup runs before any check
    // reports.
    const bool written = std::filesystem::exists(expected);
    std::filesystem::remove_all(expected.parent_path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(written) << expected;
}

TEST_F(ExportCli, ExtractResSNumbersARepeatInItsLogLine) {
    const BuiltAssets built =
        AssetsBuilder(15, "5.0.2f1").add(83, audioInResS("Theme", 14, 6, 2)).build();
    writeAll(work_ / "level0.assets", built.bytes);
    // Nine bytes, 0 to 8; the clip's 6 bytes from offset 2 are 2 to 7, as OFFSET=00000002 SIZE=6
    // and the written file show.
    writeAll(work_ / "level0.assets.resS", {0, 1, 2, 3, 4, 5, 6, 7, 8});
    const std::string args =
        "extract-ress " + (work_ / "level0.assets").string() + " --row 1 --out " + out();
    CliRun result = run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Extract:   TYPE=83 (AudioClip - OGGVORBIS) OFFSET=00000002 SIZE=6 "
                          "->level0/Theme.ogg\nDONE!\n");
    EXPECT_EQ(readAll(app_ / "level0/Theme.ogg"), (std::vector<uint8_t>{2, 3, 4, 5, 6, 7}));
    // A second run into the same folder numbers the file _2 in its log line.
    result = run(args);
    EXPECT_TRUE(result.out.starts_with("Extract:   TYPE=83 (AudioClip - OGGVORBIS) OFFSET=00000002 "
                                       "SIZE=6 ->level0/Theme.ogg_2\n"));
    std::filesystem::remove(work_ / "level0.assets.resS");
    // Without the companion the run fails and names it, and, unlike a failing clip during extract,
    // stdout gets nothing, not even DONE!.
    result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("level0.assets.resS"), std::string::npos);
    EXPECT_EQ(result.out, "");
}

TEST_F(ExportCli, Tex2DdsConvertsBesideTheFile) {
    const std::vector<uint8_t> data =
        textureData({.format = 5, .pixels = std::vector<uint8_t>(64, 8)});
    writeAll(work_ / "logo.tex", data);
    CliRun result = run("tex2dds " + (work_ / "logo.tex").string());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "DONE!\n");
    // tex2dds writes logo.tex.dds next to its input and prints only DONE!.
    EXPECT_EQ(readAll(work_ / "logo.tex.dds"), convertTexture(data, {4, 1}).bytes);
    result = run("tex2dds " + (work_ / "logo.tex").string() + " --legacy");
    // The --legacy run writes over the same logo.tex.dds rather than numbering a new file.
    EXPECT_EQ(readAll(work_ / "logo.tex.dds"), TEXtoDDS(data));

    writeAll(work_ / "dxt3.tex", textureData({.format = 11, .pixels = {1, 2, 3, 4}}));
    result = run("tex2dds " + (work_ / "dxt3.tex").string());
    // Format 11 is refused: status 1 with the message on stderr, DONE! still printed and no .dds
    // made.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error! Unsupport type!\n");
    EXPECT_EQ(result.out, "DONE!\n");
    EXPECT_FALSE(std::filesystem::exists(work_ / "dxt3.tex.dds"));
}

TEST_F(ExportCli, FileListGoesBesideTheAssetsFile) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(49, textAsset("One", "1"))
                                  .add(49, textAsset("Two", "2"))
                                  .build();
    writeAll(work_ / "level1.assets", built.bytes);
    const CliRun result = run("filelist " + (work_ / "level1.assets").string());
    EXPECT_EQ(result.status, 0);
    // The list is named from the file's stem plus .FileList.txt, in the same folder, with one
    // CRLF-ended path per object in object order.
    EXPECT_EQ(result.out, "File list saved to " + (work_ / "level1.FileList.txt").string() + "\n");
    EXPECT_EQ(readText(work_ / "level1.FileList.txt"), "level1/One.txt\r\nlevel1/Two.txt\r\n");

    writeAll(work_ / "empty.assets", AssetsBuilder(15, "5.0.2f1").build().bytes);
    EXPECT_EQ(run("filelist " + (work_ / "empty.assets").string()).status, 0);
    EXPECT_EQ(readText(work_ / "empty.FileList.txt"), "\r\n") << "the empty list's one row";
}

} // namespace

namespace {

// ARGB4444 textures of a file built for iOS (platform 9) are written with the masks of their
// R, G, B, A order by both converters; another platform keeps alpha in the high nibble.
TEST_F(ExportCli, Argb4444MasksFollowTheFilesPlatform) {
    const TextureSpec icon{
        .width = 2, .height = 1, .format = 2, .pixels = {0x0F, 0xFB, 0x2F, 0xFC}};
    struct {
        int32_t platform;
        const char* legacyFlag;
        Argb4444Order order;
    } const cases[] = {{9, "", Argb4444Order::Rgba},
                       {9, " --legacy", Argb4444Order::Rgba},
                       {5, "", Argb4444Order::Argb},
                       {5, " --legacy", Argb4444Order::Argb}};
    // Numbers the output folders 1 to 4, one per case.
    int runs = 0;
    for (const auto& c : cases) {
        // A folder per run: a second extraction into the same one would number its files.
        const std::filesystem::path folder = app_ / std::to_string(++runs);
        const BuiltAssets built = AssetsBuilder(9, "3.5.0b6")
                                      .targetPlatform(c.platform)
                                      .add(28, texture("Icon", icon))
                                      .build();
        writeAll(work_ / "level0.assets", built.bytes);
        const CliRun result = run("extract " + (work_ / "level0.assets").string() + " --out " +
                                  folder.string() + c.legacyFlag);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<uint8_t> data = textureData(icon);
        // A non-empty legacyFlag picks the TEXtoDDS expectation, and the case's order goes to
        // whichever converter is picked, so both paths must follow the platform.
        const std::vector<uint8_t> expected =
            *c.legacyFlag ? TEXtoDDS(data, c.order) : convertTexture(data, {3, 5}, c.order).bytes;
        EXPECT_EQ(readAll(folder / "level0/Icon.tex.dds"), expected)
            << "platform " << c.platform << c.legacyFlag;
    }
}

} // namespace
