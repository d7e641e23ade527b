/*
 * Runs the built command-line tool's import command in a temporary folder that holds a small
 * assets file and its extracted files, then checks the exit status, the exact standard output and
 * error text, and the saved file. The fixture builds level0.assets with a text as entry 1 and a
 * texture as entry 2, and writes the matching Intro and Logo files under app/level0. Each test
 * adds or rewrites some of those files, calls run with options, and then decodes the saved file's
 * object table to find the imported bytes. Status 0 means success, 1 a failed import, and 2 a
 * wrong argument that also prints the usage.
 */
#include "ExportTestSupport.h"

#include "assets/ObjectRow.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::fixtures;
using tarnwick::testing::CliRun;
using tarnwick::testing::readAll;
using tarnwick::testing::readText;
using tarnwick::testing::runCli;
using tarnwick::testing::runCliWithin;
using tarnwick::testing::writeAll;

namespace {

// Copies the characters as bytes with no terminator, so the file's size equals the text's length.
void writeText(const std::filesystem::path& path, std::string_view text) {
    writeAll(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A version-15 file level0.assets with a text and a texture, and a folder for the edited files.
class ImportCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep parallel test processes and successive tests from
        // sharing files; TearDown removes the whole folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("tarnwick-import-cli-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_ / "app");
        // The texture spec holds 16 pixel bytes of 0x21 and the value 56, which the tests later
        // add to the texture's offset to reach its pixels.
        const TextureSpec spec{2, 2, 5, 0, std::vector<uint8_t>(16, 0x21), 56};
        original_ = AssetsBuilder(15, "5.0.2f1")
                        .add(49, textAsset("Intro", "GAME one"))
                        .add(28, texture("Logo", spec))
                        .build()
                        .bytes;
        writeAll(folder_ / "level0.assets", original_);
        writeAll(folder_ / "app/level0/Logo.tex", textureData(spec));
        // The DDS beside the raw file is a zero 128-byte header followed by 16 bytes of 0x7E.
        // These are the bytes later looked for at the texture's pixels.
        std::vector<uint8_t> dds(128, 0);
        dds.insert(dds.end(), 16, 0x7E);
        writeAll(folder_ / "app/level0/Logo.tex.dds", dds);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Every call runs the import command with its working folder set to folder_.
    CliRun run(const std::string& args) { return runCli("import " + args, folder_); }
    std::string file() const { return (folder_ / "level0.assets").string(); }
    // Each helper starts with a space so that it can be joined straight onto file().
    std::string app() const { return " --out " + (folder_ / "app").string(); }
    std::string save() const { return " --save " + (folder_ / "out.assets").string(); }

    std::filesystem::path folder_;
    std::vector<uint8_t> original_;
};

TEST_F(ImportCli, ImportsAndSavesWithTheWindowsMessages) {
    writeText(folder_ / "app/level0/Intro.lang", "GAME one, and two");
    const CliRun result = run(file() + app() + " --dds 2 --raw 1" + save());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<uint8_t> saved = readAll(folder_ / "out.assets");
    // The messages follow the order the options are given (here --dds before --raw), and the line
    // with the saved size must match the file actually written.
    EXPECT_EQ(result.out,
              "DONE!\nFile Size: " + std::to_string(saved.size()) + "\nDONE (5)!\nDONE!\n");

    const TableLocation table = locateTable(saved);
    const RowCells text = buildObjectRow(saved, decodeEntry(saved, table, 1), "level0").cells;
    // The imported text "GAME one, and two" is 17 bytes, and the rebuilt row lists that size.
    EXPECT_EQ(text.cell(colSize), "17");
    const RowCells logo = buildObjectRow(saved, decodeEntry(saved, table, 2), "level0").cells;
    // The 0x7E bytes from the DDS sit 56 bytes into the texture object, where the original held
    // 0x21.
    EXPECT_EQ(saved[std::stoul(std::string(logo.cell(colOffset))) + 56], 0x7E);
    // The result goes only to --save; the opened file keeps its original bytes.
    EXPECT_EQ(readAll(folder_ / "level0.assets"), original_) << "the opened file is only read";
}

TEST_F(ImportCli, AFailedRowLeavesTheOutputUnwritten) {
    writeText(folder_ / "app/level0/Logo.tex.dds", "too short");
    writeText(folder_ / "app/level0/Intro.lang", "GAME one, and two");
    // The raw import runs first and prints its lines, but because the DDS import then fails,
    // nothing is saved and the status is 1.
    const CliRun result = run(file() + app() + " --raw 1 --dds 2" + save());
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.starts_with("File Size: ")) << result.out;
    EXPECT_TRUE(result.out.ends_with("\nDONE (5)!\nDONE!\n")) << result.out;
    EXPECT_NE(result.err.find("ERROR! Wrong size dds!\n"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.assets"));
}

TEST_F(ImportCli, AFailedOriginalFormatImportPrintsItsLogLine) {
    // No Intro.lang is written here, so the raw import cannot open it. Its log line is matched
    // word for word, including its non-English text.
    const CliRun result = run(file() + app() + " --raw 1" + save());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("FileIoError поднята ошибка, с сообщением : Cannot open file"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.assets"));
}

TEST_F(ImportCli, FilesAreReadBelowTheProgramsFolderByDefault) {
    // Without --out, the files are looked for next to the command-line program, and the error
    // names that full path.
    const CliRun result = run(file() + " --raw 1" + save());
    EXPECT_EQ(result.status, 1);
    const std::string expected =
        (std::filesystem::path(TARNWICK_CLI).parent_path() / "level0/Intro.lang").string();
    EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
}

TEST_F(ImportCli, AnEntryOutsideTheListIsAnError) {
    const CliRun result = run(file() + app() + " --raw 3" + save());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("entry 3 is not in the list (2 entries)"), std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.assets"));
}

// Entry numbers up to the largest 32-bit one and ranges of a billion entries fail at once.
TEST_F(ImportCli, HugeEntryNumbersAndRangesAreCheckedAgainstTheListFirst) {
    // Each number or range is compared with the list's size of two entries. The third case must
    // report the whole range as one error rather than go through a billion entries.
    const std::pair<std::string, std::string> cases[] = {
        {" --dds 2147483647", "entry 2147483647 is not in the list (2 entries)"},
        {" --raw 2147483647", "entry 2147483647 is not in the list (2 entries)"},
        {" --dds 2,1-1000000000", "entries 1-1000000000 are not all in the list (2 entries)"},
    };
    for (const auto& [option, message] : cases) {
        const CliRun result =
            runCliWithin(60, "import " + file() + app() + option + save(), folder_);
        EXPECT_EQ(result.status, 1) << option;
        EXPECT_NE(result.err.find(message), std::string::npos) << option << result.err;
    }
    // --raw takes single entries, so a range there is a usage error with status 2, not a failed
    // import.
    EXPECT_EQ(run(file() + app() + " --raw 1-2" + save()).status, 2);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.assets"));
}

// A number that cannot be read among the arguments is answered with its message and the usage;
// a manifest that cannot be read fails the command without it.
TEST_F(ImportCli, AnUnreadableArgumentIsAUsageErrorAndAMissingManifestAFailure) {
    // A list item that is not a number gives status 2, its message, and then the usage text.
    CliRun result = run(file() + app() + " --dds 2,x" + save());
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(
        result.err.starts_with("'x' is not a valid integer value\nusage: tarnwick-cli import FILE"))
        << result.err;

    // A manifest path that does not exist fails with status 1 and names the file, but prints no
    // usage.
    result = run(file() + app() + " --manifest " + (folder_ / "none.tsv").string() + save());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("none.tsv"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("usage:"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.assets"));
}

// OUT is written only when it does not exist, or with --force; the opened file itself included.
TEST_F(ImportCli, AnExistingOutputIsReplacedOnlyWithForce) {
    writeText(folder_ / "app/level0/Intro.lang", "GAME two");
    writeText(folder_ / "out.assets", "old");
    // An existing OUT stops the command before any import: stdout stays empty, and the old file
    // still reads "old".
    CliRun result = run(file() + app() + " --raw 1" + save());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Not saved: " + (folder_ / "out.assets").string() +
                              " already exists and is replaced only with --force; nothing was "
                              "imported\n");
    EXPECT_EQ(readText(folder_ / "out.assets"), "old");

    // Saving onto the opened file is also refused without --force, so level0.assets keeps its
    // original bytes.
    result = run(file() + app() + " --raw 1 --save " + file());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(readAll(folder_ / "level0.assets"), original_);

    result = run(file() + app() + " --raw 1 --force" + save());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "DONE!\nDONE!\n");
    const std::vector<uint8_t> saved = readAll(folder_ / "out.assets");
    const RowCells text =
        buildObjectRow(saved, decodeEntry(saved, locateTable(saved), 1), "level0").cells;
    // The first 8 bytes at the text's offset are the new text. This shows that --force both
    // replaced the old file and carried out the import.
    EXPECT_EQ(std::string(saved.begin() + std::stoi(std::string(text.cell(colOffset))),
                          saved.begin() + std::stoi(std::string(text.cell(colOffset))) + 8),
              "GAME two");
}

// The rebuilt text would be listed as .xml; the row keeps its FILENAME, so the second import of
// the entry reads the same file and writes it in place.
TEST_F(ImportCli, ASecondImportOfTheSameEntryReadsTheSameFile) {
    const std::string xml = "<?xml version=\"1.0\"?><text>GAME one</text>";
    writeText(folder_ / "app/level0/Intro.lang", xml);
    // The entry is imported twice in one run. The saved row then lists the .xml name, but its size
    // matches the xml text, so both imports read Intro.lang.
    const CliRun result = run(file() + app() + " --raw 1 --raw 1" + save());
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<uint8_t> saved = readAll(folder_ / "out.assets");
    EXPECT_EQ(result.out,
              "File Size: " + std::to_string(saved.size()) + "\nDONE (5)!\nDONE!\nDONE!\n");
    const RowCells text =
        buildObjectRow(saved, decodeEntry(saved, locateTable(saved), 1), "level0").cells;
    EXPECT_EQ(text.cell(colFilename), "level0/Intro.xml");
    EXPECT_EQ(text.cell(colSize), std::to_string(xml.size()));
}

// Two texts named "notes": extraction wrote notes.txt and notes.txt_2. Without being told which
// is entry 2's, the import refuses; the manifest's third column names it.
TEST_F(ImportCli, RowsSharingAFilenameNeedTheirFileNamedInTheManifest) {
    // Two text entries with the same name give both rows the FILENAME level1/notes.txt, while the
    // files on disk are notes.txt and notes.txt_2.
    const std::vector<uint8_t> shared = AssetsBuilder(15, "5.0.2f1")
                                            .add(49, textAsset("notes", "first text"))
                                            .add(49, textAsset("notes", "other text"))
                                            .build()
                                            .bytes;
    writeAll(folder_ / "level1.assets", shared);
    writeText(folder_ / "app/level1/notes.txt", "FIRST TEXT");
    writeText(folder_ / "app/level1/notes.txt_2", "OTHER TEXT");
    const std::string level1 = (folder_ / "level1.assets").string();

    // Even though only entry 2 is asked for, the shared FILENAME makes the import refuse with
    // status 1 and save nothing.
    CliRun result = run(level1 + app() + " --raw 2" + save());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("The entries 1 and 2 share the FILENAME \"level1/notes.txt\""),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("name its file in a third column of a --manifest line"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.assets"));

    // The manifest's lines may be out of order, separated by single or double spaces or by tabs,
    // and end with a trailing space. The third column picks the file for each entry.
    writeText(folder_ / "level1.tsv", "2 raw  level1/notes.txt_2 \n1\traw\tlevel1/notes.txt\n");
    result = run(level1 + app() + " --manifest " + (folder_ / "level1.tsv").string() + save());
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<uint8_t> saved = readAll(folder_ / "out.assets");
    const TableLocation table = locateTable(saved);
    for (int32_t entry : {1, 2}) {
        const RowCells row =
            buildObjectRow(saved, decodeEntry(saved, table, entry), "level1").cells;
        const auto offset = static_cast<std::size_t>(std::stoul(std::string(row.cell(colOffset))));
        // Each entry's first 10 bytes must hold the text of the file the manifest named for it.
        EXPECT_EQ(std::string(saved.begin() + offset, saved.begin() + offset + 10),
                  entry == 1 ? "FIRST TEXT" : "OTHER TEXT");
    }
}

TEST_F(ImportCli, WrongArgumentsShowTheUsage) {
    for (const std::string& args :
         {file() + " --raw 1", file() + " --raw 1,2" + save(),
          file() + " --manual-reverse maybe" + save(), file() + " --dds 3-1" + save(),
          file() + " --bogus 1" + save()}) {
        const CliRun result = run(args);
        EXPECT_EQ(result.status, 2) << args;
        EXPECT_NE(result.err.find("usage: tarnwick-cli import FILE"), std::string::npos) << args;
    }
}

} // namespace
