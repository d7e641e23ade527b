/*
 * Parses the import command's arguments into an ordered list of import steps, runs each step on
 * the opened file as the window's DDS or original-format import would, and saves the edited image
 * only when every step succeeded. Steps come from --dds, --raw and --manifest in the order given,
 * and consecutive manifest "dds" lines merge into one step. An ImportSession carries the opened
 * file and its rows across the steps. Each step writes back the rows it refreshed or moved, so the
 * next step sees them. Argument errors answer with the usage (status 2); failures while running
 * give status 1.
 */
#include "cli/ImportCommand.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"
#include "assets/ExtractedFiles.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "cli/EntryLists.h"
#include "cli/Failures.h"
#include "cli/ImportManifest.h"
#include "cli/OpenedAssets.h"
#include "cli/PrintLine.h"
#include "import/ContainerParts.h"
#include "import/ImportFiles.h"
#include "import/ListedImport.h"
#include "import/Save.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::cli {

namespace {

// One import as the window would run it: the DDS import on a set of rows, or the
// original-format import on one row; with the files the manifest names for some of them.
struct ImportStep {
    // True for an "Import from DDS" step over all its entries; false for an original-format step,
    // which --raw and the manifest both limit to one entry.
    bool dds = false;
    // Ranges of 1-based entry numbers: each manifest line adds a one-entry range, and --dds adds
    // its parsed list as written.
    std::vector<EntryRange> entries;
    // Files named by manifest lines, keyed by the entry number's decimal text; empty for --dds and
    // --raw steps.
    ExtractedFiles namedFiles;
};

// How a user of the command line makes an entry's file known.
constexpr std::string_view nameFileRemedy =
    "name its file in a third column of a --manifest line (the path its \"Extract:\" line "
    "showed, such as NAME/Logo.tex_2)";

// Everything the command line gave. FILE and --save are required, --out falls back to the
// program's folder when unset, and steps keep the order of their options.
struct ImportArguments {
    std::string file;
    std::optional<std::filesystem::path> out;
    std::string save;
    std::vector<ImportStep> steps;
    DdsReverseOptions reverse;
    RawImportOptions raw;
    std::optional<SaveCompression> compression; // of a saved bundle's blocks
    bool force = false;                         // replace an existing OUT
};

// The opened file, its rows as the list shows them and where the edited files are read from.
struct ImportSession {
    FileSystem& disk;
    OpenedAssets opened;
    std::vector<RowCells> rows;
    OutputFolder folder;
    DiskEditableCompanions companions;
};

// The text without blanks and tabs at either end.
std::string_view trimmed(std::string_view text) {
    // The carriage return is trimmed too, so a manifest with CRLF line ends yields a path without
    // a trailing '\r'; an all-blank text gives an empty view.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    // The length runs from the first to the last non-blank character: for "  a b \r" first is 2
    // and the last is 4, giving the three characters "a b".
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Adds one manifest line's import. Consecutive "dds" lines form one DDS import over their rows,
// as a selection would, unless an entry comes again.
void addManifestImport(std::vector<ImportStep>& steps, int32_t entry, bool dds,
                       std::string_view file) {
    // A dds line joins only a preceding dds step that lacks its entry. For the lines "3 dds", "4
    // dds", "3 dds" the steps are {3,4} then {3}; a raw line, and a dds line after one, each start
    // their own step.
    const bool joins = dds && !steps.empty() && steps.back().dds &&
                       std::none_of(steps.back().entries.begin(), steps.back().entries.end(),
                                    [&](const EntryRange& range) { return range.contains(entry); });
    if (!joins)
        steps.push_back({dds, {}, {}});
    steps.back().entries.push_back({entry, entry});
    // A step never holds an entry twice, so each key is named at most once per step.
    if (!file.empty())
        steps.back().namedFiles.nameFile(std::to_string(entry), file);
}

// A manifest names one import per line: an entry number and "dds" or "raw", separated by blanks
// or a tab, and optionally the file to import for it, relative to DIR (the rest of the line);
// without it the entry's FILENAME is read. Blank lines and lines starting with '#' are skipped.
void takeManifest(const std::string& path, std::vector<ImportStep>& steps) {
    // The manifest is read through its own RealFileSystem while the arguments are parsed, before
    // FILE is opened; any exception from the read reaches runImport's first catch, which ends the
    // command with that failure's status.
    RealFileSystem disk;
    const std::vector<uint8_t> bytes = disk.readFile(path);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    // Every line is counted, blank and comment lines too, so the number in an error message
    // matches the line in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream fields(line);
        std::string entry, kind;
        // Stream extraction skips leading blanks and tabs, so an indented entry or comment is
        // still recognized; a blank line leaves entry empty.
        fields >> entry >> kind;
        if (entry.empty() || entry.front() == '#')
            continue;
        // A missing kind fails here too. In runImport, readingArguments turns this CellTextError
        // into a UsageError, so the message is followed by the usage and status 2.
        if (kind != manifestDdsKind && kind != manifestRawKind)
            throw CellTextError(path + ", line " + std::to_string(number) +
                                ": expected an entry number, \"dds\" or \"raw\", and "
                                "optionally the file to import");
        std::string rest;
        // Everything after the kind, blanks included, is the file path, so a path may contain
        // spaces; trimmed drops the separator and the line end.
        std::getline(fields, rest);
        // Any CellTextError that parseCellInteger raises for the entry text becomes a usage error
        // in the same way.
        addManifestImport(steps, parseCellInteger(entry), kind == manifestDdsKind, trimmed(rest));
    }
}

// Applies one option with its value; false when the option is unknown or its value is wrong.
bool takeOption(std::string_view option, std::string_view value, ImportArguments& parsed) {
    // --out, --save and --manifest accept any value. --manual-reverse takes only on or off, and
    // --compression only a kind saveCompressionOf knows. Any other value falls through to false,
    // like an unknown option. A later --out or --save replaces an earlier one.
    if (option == "--out")
        parsed.out = std::filesystem::path(value);
    else if (option == "--save")
        parsed.save = value;
    else if (option == "--dds" || option == "--raw") {
        // The step is added before the check, but a rejected --raw makes the whole parse fail, so
        // the step never runs.
        parsed.steps.push_back({option == "--dds", parseEntryRanges(value), {}});
        // --raw must name one entry, so for example --raw 3-4 or --raw 3,5 ends in the usage.
        if (!parsed.steps.back().dds && !singleEntry(parsed.steps.back().entries))
            return false;
    } else if (option == "--manifest")
        takeManifest(std::string(value), parsed.steps);
    else if (option == "--manual-reverse" && (value == "on" || value == "off"))
        parsed.reverse = {true, value == "on"};
    else if (option == "--compression" && saveCompressionOf(value))
        parsed.compression = saveCompressionOf(value);
    else
        return false;
    return true;
}

std::optional<ImportArguments> parseArguments(std::span<const std::string_view> args) {
    ImportArguments parsed;
    // --no-fix-import and --force take no value, and every other option consumes the next
    // argument. The first argument not starting with -- is FILE; a second one reaches takeOption
    // as an unknown option and fails.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--no-fix-import")
            parsed.raw.fixImport = false;
        else if (args[i] == "--force")
            parsed.force = true;
        else if (!args[i].starts_with("--") && parsed.file.empty())
            parsed.file = args[i];
        else if (i + 1 >= args.size() || !takeOption(args[i], args[i + 1], parsed))
            return std::nullopt;
        else
            ++i;
    }
    // Steps may be empty: with no --dds, --raw or --manifest the file is opened and saved without
    // imports.
    if (parsed.file.empty() || parsed.save.empty())
        return std::nullopt;
    return parsed;
}

// The rows an import moved show their new position cells, keeping their № and FILENAME.
void showMovedRows(ImportSession& session,
                   const std::vector<std::pair<int32_t, RowCells>>& movedRows) {
    // Each pair holds a 1-based entry number and its new cells, so entry 1 is rows[0].
    for (const auto& [number, cells] : movedRows) {
        RowCells& shown = session.rows[static_cast<std::size_t>(number) - 1];
        shown = movedRow(shown, cells);
    }
}

// Runs one DDS import and prints what the window shows; true when every row was imported.
bool runDdsStep(ImportSession& session, const ImportStep& step, const ImportArguments& args,
                CliStreams streams) {
    // rowOfEntry throws CellTextError for an entry the list lacks. Because this runs outside the
    // argument reading, that error ends the command with status 1.
    std::vector<RowCells> rows;
    for (int32_t entry : entriesInList(step.entries, session.rows.size()))
        rows.push_back(rowOfEntry(session.rows, entry));
    const RowCellsList listed(session.rows);
    // The ARGB4444 channel order follows the target platform in the first table's header.
    const DdsCommandReport report = importListedRowsFromDds(
        session.opened.image, session.opened.listing, session.companions, rows, session.folder,
        session.opened.versionCaption, args.reverse, session.disk,
        argb4444OrderFor(session.opened.table.header.targetPlatform),
        {step.namedFiles, listed, nameFileRemedy});
    // Moves are applied before the outcome is checked, so the session reflects them even when the
    // step ends in a cell error.
    showMovedRows(session, report.movedRows);
    // A cell error stops the step with just that message, without the per-row messages or the done
    // message.
    if (!report.showDone()) {
        printLine(streams.err, report.cellError);
        return false;
    }
    // A row with a message was not imported; its detail, when present, goes on the next stderr
    // line.
    bool allDone = true;
    for (const DdsRowReport& row : report.rows) {
        if (row.message.empty())
            continue;
        allDone = false;
        printLine(streams.err, row.message);
        if (!row.detail.empty())
            printLine(streams.err, row.detail);
    }
    // The done message is printed whenever the import ran, even when some rows failed.
    streams.out << ddsImportDoneMessage << '\n';
    return allDone;
}

// A container's rows moved by the import show their new places, as the window's rows do.
bool runRawStep(ImportSession& session, const ImportStep& step, const ImportArguments& args,
                CliStreams streams) {
    // A raw step holds exactly one entry, because --raw is limited to one and each raw manifest
    // line starts its own step.
    const int32_t entry = step.entries.front().first;
    const RowCellsList listed(session.rows);
    const RowImportOutcome outcome = importListedRowFromOriginalFormat(
        session.opened.image, session.opened.listing, session.companions,
        rowOfEntry(session.rows, entry), session.folder, args.raw, session.disk,
        {step.namedFiles, listed, nameFileRemedy});
    // On failure the session rows are left unchanged.
    if (!outcome.import.succeeded) {
        printLine(streams.err, outcome.import.logLine);
        return false;
    }
    if (!outcome.import.fileSizeText.empty())
        streams.out << outcome.import.fileSizeText << '\n';
    printLine(streams.out, outcome.import.message);
    // The refreshed row replaces the entry's row first, and the container's moved rows are shown
    // after it.
    session.rows[static_cast<std::size_t>(entry) - 1] = *outcome.import.refreshedRow;
    showMovedRows(session, outcome.movedRows);
    return true;
}

int importAndSave(const ImportArguments& args, CliStreams streams) {
    RealFileSystem disk;
    // The check comes before FILE is opened, so an existing OUT, FILE itself included, is refused
    // without --force before any work is done.
    if (!args.force && disk.exists(args.save)) {
        streams.err << "Not saved: " << args.save
                    << " already exists and is replaced only with --force; nothing was imported\n";
        return exitFailed;
    }
    OpenedAssets opened = openAssets(disk, args.file, streams.err, streams.unpackLimit);
    // Only a listing with a choosable block compression takes --compression, so a plain assets
    // file is refused before any import.
    if (args.compression && !hasChoosableCompression(opened.listing)) {
        streams.err << "--compression applies only to bundles; " << args.file
                    << " keeps its own, so nothing was imported\n";
        return exitFailed;
    }
    std::vector<RowCells> rows = allRows(opened, streams.err);
    // The folder and the rows are built before opened is moved into the session, because both read
    // from opened.
    const OutputFolder folder{args.out ? *args.out : programFolder(), opened.assetsBaseName};
    ImportSession session{disk, std::move(opened), std::move(rows), folder, {disk, args.file}};
    bool allDone = true;
    // The call comes before "&& allDone", so every step runs even after one fails and all failures
    // are reported in one pass.
    for (const ImportStep& step : args.steps)
        allDone = (step.dds ? runDdsStep(session, step, args, streams)
                            : runRawStep(session, step, args, streams)) &&
                  allDone;
    // Since the save is skipped, no partial result is written, and the edits exist only in memory.
    if (!allDone) {
        streams.err << "Not saved: an import failed, so " << args.save << " was not written\n";
        return exitFailed;
    }
    // Without --compression the listing's own compression is kept.
    saveListedFile(disk, args.save, session.opened.image, session.opened.listing,
                   session.companions, args.file,
                   args.compression.value_or(ownSaveCompression(session.opened.listing)));
    streams.out << saveDoneMessage << '\n';
    return exitOk;
}

} // namespace

int runImport(std::span<const std::string_view> args, CliStreams streams) {
    std::optional<ImportArguments> parsed;
    try {
        // A usage error prints its message and falls through with parsed still empty, so the usage
        // follows it. Any other failure, such as an unreadable manifest, returns its status at
        // once.
        parsed = readingArguments([&] { return parseArguments(args); });
    } catch (const std::exception& error) {
        // A usage error's message comes before the usage; any other failure ends here.
        if (const ExitStatus status = reportFailure(streams.err, error); status != exitUsage)
            return status;
    }
    if (!parsed) {
        streams.err << "usage: " << importCommand.help;
        return exitUsage;
    }
    // A CellTextError raised here, such as one for an entry the list lacks, is not wrapped, so it
    // gives status 1.
    try {
        return importAndSave(*parsed, streams);
    } catch (const std::exception& error) {
        return reportFailure(streams.err, error);
    }
}

// The command's name, its one-line summary, the help text printed after "usage: " and its run
// function.
const CliCommand importCommand{
    "import", "import edited files into an assets file and save it",
    "tarnwick-cli import FILE [--out DIR] [--dds N,M-K] [--raw N] [--manifest M.tsv]\n"
    "                    [--manual-reverse on|off] [--no-fix-import] --save OUT [--force]\n"
    "                    [--compression lz4hc|lz4|lzma|none]\n"
    "  Runs the window's imports on the given entry numbers, in the order given, then saves the\n"
    "  image to OUT. Each entry's file is read from DIR (default: the program's folder) at its\n"
    "  FILENAME path, as the window does, or at the path its manifest line names. A bundle or\n"
    "  packed data file is saved in its own kind with its edited inner files.\n"
    "    --dds LIST          \"Import from DDS\" on entries such as 3,7-9 (FILENAME and "
    "FILENAME.dds)\n"
    "    --raw N             \"Import from original-format\" on entry N\n"
    "    --manifest M.tsv    the imports listed in M.tsv, one per line: entry number, \"dds\" or\n"
    "                        \"raw\", and optionally the file to read, relative to DIR (the rest\n"
    "                        of the line, e.g. NAME/Logo.tex_2; for \"dds\" the raw texture file,\n"
    "                        its .dds beside it); blank lines and lines starting with # are\n"
    "                        skipped; 'extract --manifest-out M.tsv' writes one for the\n"
    "                        rows it extracts\n"
    "    --manual-reverse    \"Manual DDS reverse\" checked, with \"On\" or \"Off\"\n"
    "    --no-fix-import     \"Fix Import (test)\" unchecked\n"
    "    --compression KIND  block compression of a saved bundle: lz4hc, lz4, lzma or none\n"
    "                        (default: the compression of the bundle's own blocks)\n"
    "    --force             replace OUT when it exists; without it an existing OUT (the input\n"
    "                        file too) is refused before anything is imported (status 1)\n"
    "  Entries that share a FILENAME get numbered files from extraction (NAME/x, NAME/x_2, ...):\n"
    "  such an entry is imported only from the file its manifest line names, and refused\n"
    "  otherwise. After a rebuild an entry keeps its FILENAME, so a later import of the same\n"
    "  entry reads the same file. Messages go to stdout, errors and failure log lines to\n"
    "  stderr. Every import is tried; if any fails, OUT is not written and the exit status is\n"
    "  1. An entry number the file does not have stops the command at once (status 1).\n"
    "  A player file of Unity 5.5 and later is saved with its companions (.resS, .resource)\n"
    "  beside OUT, under the names the file stores: the edited ones as edited, the others\n"
    "  copied when OUT is in another folder. Saving under another name beside FILE after a\n"
    "  companion was edited is refused, as it would change FILE's own companion.\n",
    runImport};

} // namespace tarnwick::cli
