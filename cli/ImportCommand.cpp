#include "cli/ImportCommand.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "import/DdsRows.h"
#include "import/RawImport.h"
#include "import/Save.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::cli {

namespace {

// One import as the window would run it: the DDS import on a set of rows, or the
// original-format import on one row.
struct ImportStep {
    bool dds = false;
    std::vector<int32_t> entries;
};

struct ImportArguments {
    std::string file;
    std::optional<std::filesystem::path> out;
    std::string save;
    std::vector<ImportStep> steps;
    DdsReverseOptions reverse;
    RawImportOptions raw;
};

// "N,M-K": entry numbers and ranges.
std::vector<int32_t> parseEntryList(std::string_view text) {
    std::vector<int32_t> entries;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-', 1);
        const int32_t first = parseCellInteger(item.substr(0, dash));
        const int32_t last =
            dash == std::string_view::npos ? first : parseCellInteger(item.substr(dash + 1));
        if (first < 1 || last < first)
            throw CellTextError("'" + std::string(item) + "' is not an entry number or range");
        for (int32_t entry = first; entry <= last; ++entry)
            entries.push_back(entry);
        if (comma == std::string_view::npos)
            return entries;
        text.remove_prefix(comma + 1);
    }
}

// Applies one option with its value; false when the option is unknown or its value is wrong.
bool takeOption(std::string_view option, std::string_view value, ImportArguments& parsed) {
    if (option == "--out")
        parsed.out = std::filesystem::path(value);
    else if (option == "--save")
        parsed.save = value;
    else if (option == "--dds" || option == "--raw") {
        parsed.steps.push_back({option == "--dds", parseEntryList(value)});
        if (!parsed.steps.back().dds && parsed.steps.back().entries.size() != 1)
            return false;
    } else if (option == "--manual-reverse" && (value == "on" || value == "off"))
        parsed.reverse = {true, value == "on"};
    else
        return false;
    return true;
}

std::optional<ImportArguments> parseArguments(std::span<const std::string_view> args) {
    ImportArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--no-fix-import")
            parsed.raw.fixImport = false;
        else if (!args[i].starts_with("--") && parsed.file.empty())
            parsed.file = args[i];
        else if (i + 1 >= args.size() || !takeOption(args[i], args[i + 1], parsed))
            return std::nullopt;
        else
            ++i;
    }
    if (parsed.file.empty() || parsed.save.empty())
        return std::nullopt;
    return parsed;
}

// The folder of the running program, as the window's appFolder.
std::filesystem::path programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw FileIoError("Cannot find the program's folder: " + error.message());
    return program.parent_path();
}

struct OpenedAssets {
    std::vector<uint8_t> image;
    std::string versionCaption; // as the File Info box shows it
    std::vector<RowCells> rows; // row i - 1 is entry i, as the list shows it after the open
};

OpenedAssets openAssets(FileSystem& disk, const std::string& path, std::ostream& err) {
    OpenedAssets opened{disk.readFile(path), {}, {}};
    const TableLocation table = locateTable(opened.image);
    opened.versionCaption = fileInfoTexts(table)[2];
    for (const std::string& problem : table.problems)
        err << problemLogLine(path, problem) << '\n';
    const std::string baseName = assetsBaseNameOf(path);
    for (int32_t i = 1; i <= table.readableCount; ++i)
        opened.rows.push_back(
            buildObjectRow(opened.image, decodeEntry(opened.image, table, i), baseName).cells);
    return opened;
}

const RowCells& rowOf(const OpenedAssets& opened, int32_t entry) {
    if (entry < 1 || static_cast<std::size_t>(entry) > opened.rows.size())
        throw CellTextError("entry " + std::to_string(entry) + " is not in the list (" +
                            std::to_string(opened.rows.size()) + " entries)");
    return opened.rows[static_cast<std::size_t>(entry) - 1];
}

// Runs one DDS import and prints what the window shows; true when every row was imported.
bool runDdsStep(OpenedAssets& opened, const ImportStep& step, const OutputFolder& folder,
                const ImportArguments& args, FileSystem& disk, CliStreams streams) {
    std::vector<RowCells> rows;
    for (int32_t entry : step.entries)
        rows.push_back(rowOf(opened, entry));
    const DdsCommandReport report =
        importFromDdsRows(opened.image, rows, folder, opened.versionCaption, args.reverse, disk);
    if (!report.showDone()) {
        streams.err << report.cellError << '\n';
        return false;
    }
    bool allDone = true;
    for (const DdsRowReport& row : report.rows) {
        if (row.message.empty())
            continue;
        allDone = false;
        streams.err << row.message << '\n';
        if (!row.detail.empty())
            streams.err << row.detail << '\n';
    }
    streams.out << ddsImportDoneMessage << '\n';
    return allDone;
}

bool runRawStep(OpenedAssets& opened, const ImportStep& step, const OutputFolder& folder,
                const ImportArguments& args, FileSystem& disk, CliStreams streams) {
    const int32_t entry = step.entries.front();
    const RawImportOutcome outcome =
        importFromOriginalFormat(opened.image, rowOf(opened, entry), folder, args.raw, disk);
    if (!outcome.succeeded) {
        streams.err << outcome.logLine << '\n';
        return false;
    }
    if (!outcome.fileSizeText.empty())
        streams.out << outcome.fileSizeText << '\n';
    streams.out << outcome.message << '\n';
    opened.rows[static_cast<std::size_t>(entry) - 1] = *outcome.refreshedRow;
    return true;
}

int importAndSave(const ImportArguments& args, CliStreams streams) {
    RealFileSystem disk;
    OpenedAssets opened = openAssets(disk, args.file, streams.err);
    const OutputFolder folder{args.out ? *args.out : programFolder(), assetsBaseNameOf(args.file)};
    bool allDone = true;
    for (const ImportStep& step : args.steps)
        allDone = (step.dds ? runDdsStep(opened, step, folder, args, disk, streams)
                            : runRawStep(opened, step, folder, args, disk, streams)) &&
                  allDone;
    if (!allDone) {
        streams.err << "Not saved: an import failed, so " << args.save << " was not written\n";
        return exitFailed;
    }
    saveAssetsImage(disk, args.save, opened.image);
    streams.out << saveDoneMessage << '\n';
    return exitOk;
}

} // namespace

int runImport(std::span<const std::string_view> args, CliStreams streams) {
    std::optional<ImportArguments> parsed;
    try {
        parsed = parseArguments(args);
    } catch (const CellTextError& error) {
        streams.err << error.what() << '\n';
    }
    if (!parsed) {
        streams.err << "usage: " << importCommand.help;
        return exitUsage;
    }
    try {
        return importAndSave(*parsed, streams);
    } catch (const std::exception& error) {
        streams.err << error.what() << '\n';
        return exitFailed;
    }
}

const CliCommand importCommand{
    "import", "import edited files into an assets file and save it",
    "tarnwick-cli import FILE [--out DIR] [--dds N,M-K] [--raw N] [--manual-reverse on|off]\n"
    "                    [--no-fix-import] --save OUT\n"
    "  Runs the window's imports on the given entry numbers, in the order given, then saves the\n"
    "  image to OUT. Files are read from DIR (default: the program's folder) at the entries'\n"
    "  FILENAME paths, as the window does.\n"
    "    --dds LIST          \"Import from DDS\" on entries such as 3,7-9 (FILENAME and "
    "FILENAME.dds)\n"
    "    --raw N             \"Import from original-format\" on entry N\n"
    "    --manual-reverse    \"Manual DDS reverse\" checked, with \"On\" or \"Off\"\n"
    "    --no-fix-import     \"Fix Import (test)\" unchecked\n"
    "  Messages go to stdout, errors and failure log lines to stderr. If any import fails,\n"
    "  OUT is not written and the exit status is 1.\n",
    runImport};

} // namespace tarnwick::cli
