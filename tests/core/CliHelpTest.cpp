// Every command's --help: it names each option the command takes, and what it says about
// damage, errors and replaced files is what the command does.
#include "ExportTestSupport.h"

#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

using namespace tarnwick::fixtures;
using tarnwick::testing::CliRun;
using tarnwick::testing::runCli;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

namespace {

// work_ holds the inputs and app_ receives extracted files. help asserts that each --help ends
// with status 0 and returns its stdout.
class CliHelp : public ::testing::Test {
  protected:
    CliRun run(const std::string& args) { return runCli(args, work_.path()); }
    std::string help(const std::string& command) {
        const CliRun result = run(command + " --help");
        EXPECT_EQ(result.status, 0) << command;
        return result.out;
    }

    TempFolder work_, app_;
};

struct CommandOptions {
    const char* command;
    std::vector<const char*> options;
};

TEST_F(CliHelp, NamesEveryOptionOfTheCommand) {
    const CommandOptions commands[] = {
        {"info", {}},
        {"list", {"--json", "--csv"}},
        {"extract",
         {"--out", "--rows", "--class", "--match", "--no-convert", "--legacy", "--no-font-fix",
          "--manifest-out"}},
        {"extract-ress", {"--row", "--out"}},
        {"tex2dds", {"--legacy"}},
        {"filelist", {}},
        {"import",
         {"--out", "--dds", "--raw", "--manifest", "--manual-reverse", "--no-fix-import", "--save",
          "--force"}},
    };
    // Each help must start with "tarnwick-cli COMMAND " and contain each listed option somewhere
    // in its text. Options are checked by substring, so "--raw" would also be found inside a
    // longer option name.
    for (const CommandOptions& c : commands) {
        const std::string text = help(c.command);
        EXPECT_TRUE(text.starts_with(std::string("tarnwick-cli ") + c.command + " ")) << text;
        for (const char* option : c.options)
            EXPECT_NE(text.find(option), std::string::npos) << c.command << " " << option;
    }
}

// The limit every command's opens keep to is named in the program's own help.
TEST_F(CliHelp, NamesTheUnpackLimitOfEveryCommand) {
    const CliRun result = run("--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--unpack-limit SIZE"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("TARNWICK_UNPACK_LIMIT"), std::string::npos) << result.out;
}

// Entry 2 cannot be classified (its text runs past the object) and entry 3 lies past the end of
// the file: the help says the first is still written and the command goes on, the second stops it.
TEST_F(CliHelp, ExtractSaysWhatDamageAndAnUnwritableObjectDo) {
    const std::string text = help("extract");
    EXPECT_EQ(text.find("The first error stops the command"), std::string::npos) << text;
    EXPECT_NE(text.find("Damage does not stop it"), std::string::npos) << text;
    EXPECT_NE(text.find("An object that cannot be written stops the whole command"),
              std::string::npos)
        << text;

    // The middle entry is built by hand: a 3-byte name "Bad", then a text length of 500 followed
    // by only "abc". Its text runs past the object's end.
    BuiltAssets built = AssetsBuilder(9, "4.6.1f1")
                            .add(49, textAsset("Intro", "GAME text"))
                            .add(49, Bytes().i32(3).raw("Bad").zeros(1).i32(500).raw("abc").take())
                            .add(49, textAsset("Outro", "GAME over"))
                            .build();
    writeAll(work_ / "level0.assets", built.bytes);
    const std::string out = " --out " + app_.path().string();
    CliRun result = run("extract " + (work_ / "level0.assets").string() + out);
    EXPECT_EQ(result.status, 1);
    // Damage in entry 2 does not stop the command. The entry is still written raw as Bad.49, and
    // the output ends with Outro and DONE!.
    EXPECT_TRUE(result.out.ends_with("->level0/Outro.lang\nDONE!\n")) << result.out;
    EXPECT_NE(result.out.find("->level0/Bad.49\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("2->ERROR"), std::string::npos) << result.err;

    // Writes 1 << 24, which is 16777216, eight bytes into a table record of the copy. That moves
    // an entry far past the end of the file, as the error checked below reports.
    putI32LE(built.bytes, built.tablePosition(1) + 8, 1 << 24);
    writeAll(work_ / "level1.assets", built.bytes);
    // level1 comes first, so stopping on it must also leave level0 unextracted. level1's Intro,
    // before the bad entry, is still written, and its Outro is not.
    result = run("extract " + (work_ / "level1.assets").string() + " " +
                 (work_ / "level0.assets").string() + out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.find("DONE!"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("->level1/Intro.lang\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Outro"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("level0/"), std::string::npos) << "the next file is not extracted";
    EXPECT_NE(result.err.find("lies outside the assets file"), std::string::npos) << result.err;
}

TEST_F(CliHelp, ImportSaysHowFilesAreChosenAndThatOutIsKept) {
    const std::string text = help("import");
    // Each claim is matched verbatim, including the line break and indentation inside one of them,
    // so rewrapping the help text breaks these matches.
    for (const char* claim : {"--save OUT [--force]", "optionally the file to read",
                              "an existing OUT (the input\n                        file too) is "
                              "refused",
                              "such an entry is imported only from the file its manifest line "
                              "names",
                              "After a rebuild an entry keeps its FILENAME",
                              "saved with its companions (.resS, .resource)"})
        EXPECT_NE(text.find(claim), std::string::npos) << claim << "\n" << text;
}

TEST_F(CliHelp, InfoListAndFilelistSayWhatDamageDoes) {
    // Five bytes are not a serialized file. info, list and filelist must each end with status 1,
    // as their help says.
    writeAll(work_ / "level0", {1, 2, 3, 4, 5});
    const std::string file = (work_ / "level0").string();
    for (const char* command : {"info", "list", "filelist"}) {
        EXPECT_NE(help(command).find("gives status 1"), std::string::npos) << command;
        EXPECT_EQ(run(std::string(command) + " " + file).status, 1) << command;
    }
}

} // namespace
