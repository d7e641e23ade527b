// Inputs the original-format import fuzz target found: replacement files whose rebuilt object the
// reader could not read back. The import used to append such an object and report "DONE!"; the
// list then showed the entry as damaged and no later import reached it.
#include "assets/ObjectRow.h"
#include "fixtures/AssetsBuilder.h"
#include "fuzz/RebuildCase.h"
#include "import/RawImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace tarnwick;
using namespace tarnwick::fixtures;

namespace {

const OutputFolder folder{"/app", "level0"};

struct UnreadableCase {
    const char* what;
    int32_t version;
    std::vector<uint8_t> object; // class 28 or 83, see classId
    int32_t classId;
    std::string refused;  // a replacement the import must refuse
    std::string accepted; // a slightly different one it still rebuilds
    const char* reason;   // part of the log line
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.what << ", version " << c.version;
}

std::vector<uint8_t> textureObject() {
    TextureSpec spec;
    spec.pixels.assign(16, 0x5A);
    return texture("Logo", spec);
}

class RebuiltObjectReadsBack : public ::testing::TestWithParam<UnreadableCase> {
  protected:
    RawImportOutcome import(std::vector<uint8_t>& image, const std::string& file) {
        const TableLocation table = locateTable(image);
        const RowCells row = buildObjectRow(image, decodeEntry(image, table, 1), "level0").cells;
        MemoryFileSystem disk;
        disk.put(outputPath(folder, row.cell(colFilename)), {file.begin(), file.end()});
        return importFromOriginalFormat(image, row, folder, {}, disk);
    }
};

TEST_P(RebuiltObjectReadsBack, RefusesAFileThatWouldMakeAnUnreadableObject) {
    const UnreadableCase& c = GetParam();
    // The objects are written in Unity 4 layouts (an inline sound is Unity 4's).
    const std::vector<uint8_t> original =
        AssetsBuilder(c.version, "4.7.2f1").add(c.classId, c.object).build().bytes;

    std::vector<uint8_t> image = original;
    const RawImportOutcome refused = import(image, c.refused);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(image, original);
    EXPECT_TRUE(refused.logLine.starts_with("UnsupportedFormatError")) << refused.logLine;
    EXPECT_NE(refused.logLine.find("cannot be read back"), std::string::npos) << refused.logLine;
    EXPECT_NE(refused.logLine.find(c.reason), std::string::npos) << refused.logLine;

    const RawImportOutcome accepted = import(image, c.accepted);
    ASSERT_TRUE(accepted.succeeded) << accepted.logLine;
    const TableLocation table = locateTable(image);
    const ObjectRow row = buildObjectRow(image, decodeEntry(image, table, 1), "level0");
    EXPECT_EQ(row.problem, "");
    EXPECT_EQ(row.cells.cell(colSize), std::to_string(c.accepted.size()));
}

const std::vector<UnreadableCase> unreadableCases = {
    {"texture shorter than its format field", 9, textureObject(), 28, "short", "sixteen bytes!!!",
     "texture format"},
    {"texture shorter than its format field", 14, textureObject(), 28, "", "sixteen bytes!!!",
     "texture format"},
    {"texture shorter than its format field", 15, textureObject(), 28, "fifteen bytes!!",
     "sixteen bytes!!!", "texture format"},
    // Layout A: the 20 bytes before the sound and a sound of 4 bytes make the 24 bytes after the
    // name that the reader takes for a reference into the .resS file.
    {"audio clip with a sound of four bytes", 15, audioInline("Shot", "OggS data"), 83, "OggS",
     "OggS!", ".resS file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RebuiltObjectReadsBack, ::testing::ValuesIn(unreadableCases));

// The fuzz target's findings, kept in its corpus: format-9 files whose damaged header has a
// version string running into the object table, so the entry's offset and size lie inside the
// string. Rewriting them made the file read as no serialized file at all (or as another version),
// and the imported entry vanished from the list.
std::vector<std::string> rebuildFindings() {
    std::vector<std::string> names;
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(TARNWICK_FUZZ_CORPUS) + "/FuzzRebuild"))
        if (file.path().filename().string().starts_with("crash-"))
            names.push_back(file.path().string());
    std::ranges::sort(names);
    return names;
}

class RebuildFinding : public ::testing::TestWithParam<std::string> {};

TEST_P(RebuildFinding, RefusesToRewriteAnEntryInsideTheVersionString) {
    RealFileSystem files;
    const std::vector<uint8_t> bytes = files.readFile(GetParam());
    const std::optional<fuzz::RebuildCase> rebuild =
        fuzz::rebuildCaseOf(fuzz::RebuildInput::read(bytes));
    ASSERT_TRUE(rebuild.has_value());
    std::vector<uint8_t> image = rebuild->image;
    const std::string versionBefore = locateTable(image).header.versionString;

    MemoryFileSystem disk;
    disk.put(outputPath(folder, rebuild->row.cell(colFilename)),
             {rebuild->replacement.begin(), rebuild->replacement.end()});
    const RawImportOutcome outcome =
        importFromOriginalFormat(image, rebuild->row, folder, {rebuild->fixImport}, disk);

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(image, rebuild->image);
    EXPECT_TRUE(outcome.logLine.starts_with("DamagedFileError")) << outcome.logLine;
    EXPECT_NE(outcome.logLine.find("lies inside the header's version string"), std::string::npos)
        << outcome.logLine;
    const TableLocation table = locateTable(image);
    EXPECT_TRUE(table.serialized);
    EXPECT_EQ(table.header.versionString, versionBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, RebuildFinding, ::testing::ValuesIn(rebuildFindings()), [](const auto& info) {
        return std::filesystem::path(info.param).filename().string().substr(6, 8);
    });

} // namespace
