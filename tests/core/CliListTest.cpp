/*
 * Runs the tool's list and info commands on serialized files built by AssetsBuilder and
 * SerializedBuilder, or copied from TARNWICK_REALFILES. The tests check the exact tab table, the
 * CSV and JSON forms and the info labels. They also check the status codes for damage, missing
 * files and bad usage. Damaged or unrecognized input must be named with its reason on stderr while
 * readable rows are still listed. Control characters in names are written out as escapes in cells,
 * log lines and extracted file names. Missing companion files are reported once each.
 */
#include "ExportTestSupport.h"
#include "fixtures/AssetsBuilder.h"
#include "fixtures/SerializedBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace tarnwick::fixtures;
using tarnwick::testing::CliRun;
using tarnwick::testing::runCli;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeAll;

namespace {

class CliTest : public ::testing::Test {
  protected:
    // Writes the bytes into the temporary folder and returns the full path to pass on the command
    // line.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        writeAll(folder_ / name, bytes);
        return (folder_ / name).string();
    }
    CliRun run(const std::string& args) { return runCli(args, folder_.path()); }

    TempFolder folder_;
};

TEST_F(CliTest, ListPrintsTheCellTextsOfEveryEntry) {
    // The third argument of add appears in generated names, as in level0_9.114 for the nameless
    // MonoBehaviour.
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(49, textAsset("Intro", "GAME text"), 7)
                                  .add(83, audioInResS("Theme", 14, 5000, 1234), 8)
                                  .add(114, std::vector<uint8_t>(8, 0), 9)
                                  .build();
    const std::string path = write("level0.assets", built.bytes);
    const CliRun result = run("list " + path);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string table = std::to_string(built.firstEntry);
    // INFO is the position of each entry's table record: firstEntry, then +28, then +56, so
    // records are 28 bytes apart in this format-15 file. The audio clip's OFFSET cell reads "resS:
    // 1234" because its 5000 bytes live in the companion. MAGIC is empty for the second and third
    // rows.
    const std::string expected =
        "№\tFILENAME\tOFFSET\tSIZE\tTYPE\tINFO\tMAGIC\n"
        "1\tlevel0/Intro.lang\t" +
        std::to_string(built.objectOffsets[0] + 16) + "\t9\t49 (TextAsset)\t" + table +
        "\t454D4147\n"
        "2\tlevel0/Theme.ogg\tresS: 1234\t5000\t83 (AudioClip - OGGVORBIS)\t" +
        std::to_string(built.firstEntry + 28) +
        "\t\n"
        "3\tlevel0/level0_9.114\t" +
        std::to_string(built.objectOffsets[2]) + "\t8\t114 (MonoBehaviour)\t" +
        std::to_string(built.firstEntry + 56) + "\t\n";
    EXPECT_EQ(result.out, expected);
}

TEST_F(CliTest, InfoPrintsTheLabelsAndTheOpenLogLine) {
    const BuiltAssets built =
        AssetsBuilder(9, "3.5.0f5").add(1, {0, 0, 0, 0}).add(1, {0, 0, 0, 0}).build();
    const std::string path = write("mainData", built.bytes);
    const CliRun result = run("info " + path);
    EXPECT_EQ(result.status, 0);
    // BIAS equals the first object's offset. The last line is the open log line with the file name
    // and its object count.
    EXPECT_EQ(result.out, "File Size: " + std::to_string(built.bytes.size()) +
                              "\nBIAS: " + std::to_string(built.objectOffsets[0]) +
                              "\nVersion: 3.5.0f5\nFiles: 2\nmainData -> FILES=2\n");
}

TEST_F(CliTest, DamageIsReportedNamingTheFileAndReadableEntriesAreListed) {
    BuiltAssets built = AssetsBuilder(9).add(49, textAsset("T", "x")).add(1, {0, 0, 0, 0}).build();
    putI32LE(built.bytes, built.objectOffsets[0] + 8, 1000); // text length beyond the object
    // Both kinds of damage are reported, but the file is still read. Both rows appear under
    // fallback names derived from the file's stem, broken/T.49 and broken/broken_2.1.
    putI32LE(built.bytes, 40, 50);                           // more entries than the table holds
    const std::string path = write("broken.assets", built.bytes);
    const CliRun result = run("list " + path);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("broken.assets: the object count 50"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("1->ERROR\nbroken.assets: entry 1: the text length 1000"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("\n1\tbroken/T.49\t"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\n2\tbroken/broken_2.1\t"), std::string::npos) << result.out;
}

TEST_F(CliTest, UnreadableFileAndBadUsage) {
    // An unreadable file gives status 1 with its name on stderr and nothing on stdout.
    CliRun result = run("list " + (folder_ / "missing.assets").string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("missing.assets"), std::string::npos);
    EXPECT_EQ(result.out, "");

    // A missing argument and an unknown command both give status 2, while a command's --help gives
    // 0.
    result = run("info");
    EXPECT_EQ(result.status, 2);
    result = run("list --help");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("tarnwick-cli list [--json|--csv] FILE"), std::string::npos);
    result = run("frobnicate");
    EXPECT_EQ(result.status, 2);
}

TEST_F(CliTest, NewerFormatVersionIsWarnedAbout) {
    // Format 17 is past what this reader handles. It is warned about by number and the status is
    // nonzero.
    const BuiltAssets built = AssetsBuilder(17, "5.6.0f3").build();
    const CliRun result = run("list " + write("new.assets", built.bytes));
    EXPECT_NE(result.err.find("format version 17"), std::string::npos);
    EXPECT_NE(result.status, 0);
}

// A file that is no serialized file is named so with the reason, as the window does; info prints
// the texts without values and no open line, list no rows.
TEST_F(CliTest, NotASerializedFileIsNamedWithTheReason) {
    std::vector<uint8_t> zeros(4096, 0);
    const std::string path = write("texture.resS", zeros);
    CliRun result = run("info " + path);
    EXPECT_EQ(result.status, 1);
    // 4096 zero bytes read as format version 0, outside 1 to 99. info still prints every label,
    // each with an empty value.
    EXPECT_EQ(result.err,
              "texture.resS: not a Unity serialized file: its format version 0 is not one "
              "that Unity writes (1 to 99)\n");
    EXPECT_EQ(result.out, "File Size:\nBIAS:\nVersion: \nFiles: \n");
}

TEST_F(CliTest, SeveralFilesAndAFolderInCsvAndJson) {
    write(
        "level0",
        AssetsBuilder(9).add(21, namedObject("a,\"b\"", std::vector<uint8_t>(4, 0))).build().bytes);
    write("data.assets", AssetsBuilder(15).add(1, {0, 0, 0, 0}, 5).build().bytes);
    write("notes.txt", {'h', 'i'}); // not an asset file name: a folder argument leaves it out

    // A folder argument takes level0 and data.assets but leaves out notes.txt. CSV adds a leading
    // FILE column.
    CliRun result = run("list --csv " + folder_.path().string());
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string data = (folder_ / "data.assets").string(),
                      level = (folder_ / "level0").string();
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              "FILE,№,FILENAME,OFFSET,SIZE,TYPE,INFO,MAGIC");
    EXPECT_NE(result.out.find("\n" + data + ",1,data/data_5.1,"), std::string::npos) << result.out;
    // A comma or quote in a cell puts the cell in quotes, and inner quotes are doubled.
    EXPECT_NE(result.out.find("\n" + level + ",1,\"level0/a,\"\"b\"\".mat\","), std::string::npos)
        << result.out;
    // data.assets is listed before level0.
    EXPECT_LT(result.out.find(data), result.out.find(level));

    result = run("list --json " + level);
    // In JSON the quotes are escaped with backslashes instead.
    EXPECT_NE(result.out.find("\"FILENAME\": \"level0/a,\\\"b\\\".mat\""), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.front(), '[');

    result = run("info " + data + " " + level);
    // With several files, info separates their blocks with a blank line.
    EXPECT_NE(result.out.find("data.assets -> FILES=1\n\nFile Size: "), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("level0 -> FILES=1\n"), std::string::npos);
}

// Names with a newline, a tab, a terminal escape and DEL: each row stays one line of seven cells,
// nothing reaches the terminal raw, and the extracted files keep the names apart.
TEST_F(CliTest, ControlCharactersAreWrittenOutInCellsLogLinesAndFileNames) {
    const BuiltAssets built = AssetsBuilder(15, "5.0.2f1")
                                  .add(49, textAsset("ctl\n\x01\x1B[31mred\t\x7F", "some text\n"))
                                  .add(49, textAsset("ctl\t\x01\x1B[31mred\n\x7F", "more text"))
                                  .build();
    const std::string path = write("level0.assets", built.bytes);
    // Raw control means any byte below 0x20 other than tab and newline, or DEL. Tab and newline
    // are allowed because they are the table's own separators.
    const auto hasRawControl = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            return (static_cast<uint8_t>(c) < 0x20 && c != '\t' && c != '\n') || c == '\x7F';
        });
    };

    CliRun result = run("list " + path);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(hasRawControl(result.out)) << result.out;
    // Three lines of six tabs each: the header and the two rows stay one line of seven cells apart
    // from the names' own tabs and newlines.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3) << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\t'), 3 * 6) << result.out;
    // Inside cells each control byte becomes %XX in hex, while printable bytes such as '[' stay as
    // they are.
    EXPECT_NE(result.out.find("\tlevel0/ctl%0A%01%1B[31mred%09%7F."), std::string::npos)
        << result.out;

    result = run("extract " + path + " --out " + (folder_ / "app").string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(hasRawControl(result.out)) << result.out;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "app/level0"))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    ASSERT_EQ(written.size(), 2u);
    // After sorting, "%09" comes before "%0A", so the second entry's name, which has its tab
    // first, sorts first. The two names stay apart because their tab and newline sit at different
    // places.
    EXPECT_TRUE(written[0].starts_with("ctl%09%01%1B[31mred%0A%7F.")) << written[0];
    EXPECT_TRUE(written[1].starts_with("ctl%0A%01%1B[31mred%09%7F.")) << written[1];

    write("odd\x1B[2J\n.assets", std::vector<uint8_t>(4096, 0));
    result = run("list '" + (folder_ / "odd\x1B[2J\n.assets").string() + "'");
    EXPECT_EQ(result.status, 1);
    // In an error message the file name's controls appear as \x1B and \n instead of %XX.
    EXPECT_NE(result.err.find("odd\\x1B[2J\\n.assets: not a Unity serialized file"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(hasRawControl(result.err)) << result.err;
}

// A Unity 4 web player's managers are empty objects whose trees have no fields: listed, no error.
TEST_F(CliTest, EmptyManagersOfAWebPlayerListWithoutErrors) {
    SerializedBuilder builder(9, "4.0.0f7");
    builder.withTypeTrees();
    // Type 6 gets a tree of one GlobalGameManager node with no fields, and both objects are empty.
    // The row for path id 2 is named mainData_2.6 and gives no error.
    const int32_t manager = builder.type(6, typeTreeOf("GlobalGameManager:Base\n"));
    builder.object(manager, {}, 1).object(manager, {}, 2);
    const CliRun result = run("list " + write("mainData", builder.build()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("\n2\tmainData/mainData_2.6\t"), std::string::npos) << result.out;
}

// A player file listed without its companions says once per companion that it is missing, as the
// window's open does; the rows are listed all the same and the file is no damage.
TEST_F(CliTest, AMissingCompanionIsSaidOnceAtTheOpen) {
    const std::filesystem::path real = std::filesystem::path(TARNWICK_REALFILES) /
                                       "modern/unity2022.3_player/sharedassets0.assets";
    // The real player file is copied alone, so both companions are missing from beside the copy.
    const std::string copy = write("sharedassets0.assets", tarnwick::testing::readAll(real));
    const CliRun result = run("list " + copy);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find(copy + ": the companion file sharedassets0.assets.resS is missing; "),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(copy + ": the companion file sharedassets0.resource is missing; "),
              std::string::npos)
        << result.err;
    // Two stderr lines, one per missing companion. The rows are still listed with status 0.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
}

// The Unity 5.0 clip of a file read through its object table names its missing .resource too.
TEST_F(CliTest, AMissingResourceOfAUnity5ClipIsSaid) {
    const std::string copy =
        write("sharedassets4.assets",
              tarnwick::testing::readAll(std::filesystem::path(TARNWICK_REALFILES) /
                                         "v15_sharedassets4.assets"));
    const CliRun result = run("list " + copy);
    EXPECT_EQ(result.status, 0) << result.err;
    // The whole of stderr is matched exactly: one line naming the missing .resource and the count
    // of entries that need it.
    EXPECT_EQ(result.err, copy + ": the companion file sharedassets4.resource is missing; 1 entry "
                                 "keeps its data in it, which cannot be read until the file is "
                                 "put beside it\n");
}

} // namespace
