/*
 * Implements the extract, extract-ress, tex2dds and filelist commands and their help texts. Each
 * run function passes its allowed options and file limit to runCommand. runCommand parses the
 * arguments and runs the body, answering usage errors with the help and other exceptions with a
 * reported failure. extract builds a RowChoice, expands its files and folders, and for each file
 * opens it, picks rows and extracts them one at a time in extractFile, optionally collecting a
 * manifest line per written file. The other commands work on exactly one file.
 */
#include "cli/ExportCommands.h"

#include "assets/AssetsErrors.h"
#include "assets/BundleCompanions.h"
#include "assets/CellParsers.h"
#include "assets/ClassIds.h"
#include "assets/ExtractedFiles.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "assets/OutputPaths.h"
#include "cli/EntryLists.h"
#include "cli/ExportArguments.h"
#include "cli/Failures.h"
#include "cli/ImportManifest.h"
#include "cli/InputFiles.h"
#include "cli/OpenedAssets.h"
#include "cli/PrintLine.h"
#include "cli/Progress.h"
#include "export/Extraction.h"
#include "export/FileList.h"
#include "export/ListedExtraction.h"
#include "export/TextureFiles.h"

#include <cstdint>
#include <filesystem>
#include <fnmatch.h>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::cli {

namespace {

// The window writes below the program's own folder; so does the command line unless told.
std::filesystem::path appFolderOf(const ExportArguments& arguments) {
    return arguments.out ? std::filesystem::path(*arguments.out) : programFolder();
}

// Log lines go to stdout; messages and failures to stderr, a failure also setting `failed`.
ExtractionSink printingSink(CliStreams streams, bool& failed) {
    // The callbacks capture pointers to the streams themselves rather than the CliStreams copy, so
    // the sink stays usable after this returns. `failed` is captured by reference and must outlive
    // the sink, as the locals in extractFile and runExtractResS do.
    return {[out = &streams.out](const std::string& line) { printLine(*out, line); },
            [err = &streams.err](const std::string& text) { printLine(*err, text); },
            [err = &streams.err, &failed](const std::string& line) {
                printLine(*err, line);
                failed = true;
            }};
}

// The help texts below all end in a newline, so none is added after them.
int usage(CliStreams streams, const CliCommand& command, const std::string& problem) {
    streams.err << "tarnwick-cli " << command.name << ": " << problem
                << "\nusage: " << command.help;
    return exitUsage;
}

// Parses the arguments, then runs `body`. A usage error of the body is answered with the usage, any
// other failure of the command goes to stderr.
template <typename Body>
int runCommand(std::span<const std::string_view> args, CliStreams streams,
               const CliCommand& command, std::span<const std::string_view> allowed,
               std::size_t maxFiles, Body body) {
    std::string problem;
    const std::optional<ExportArguments> arguments =
        parseExportArguments(args, allowed, maxFiles, problem);
    // Parsing problems never reach the body.
    if (!arguments)
        return usage(streams, command, problem);
    // Exceptions from the body are sorted by exitStatusOf. Those it maps to exitUsage, such as the
    // entry checks wrapped in readingArguments, print the usage; every other exception goes to
    // reportFailure, whose result is the status.
    try {
        return body(*arguments);
    } catch (const std::exception& error) {
        if (exitStatusOf(error) == exitUsage)
            return usage(streams, command, error.what());
        return reportFailure(streams.err, error);
    }
}

// DONE! is printed even when damage was found; only the status tells a damaged run (1) from a
// sound one (0).
int done(CliStreams streams, bool damaged) {
    streams.out << doneMessage << '\n';
    return damaged ? exitFailed : exitOk;
}

// Which rows of a file an extraction takes: all, or those picked by number, class or name.
struct RowChoice {
    // Kept as unexpanded ranges, so a huge --rows costs nothing until it is checked against the
    // file's row count.
    std::optional<std::vector<EntryRange>> entries;
    std::optional<int32_t> classId;
    std::optional<std::string> pattern;
    // False only when none of --rows, --class or --match was given; extractFile then takes the
    // extractAll path.
    bool picksSome() const { return entries || classId || pattern; }
};

// When both class and pattern are given, both must match; a choice that is absent does not filter.
// fnmatch with flags 0 lets '*' match '/' and a leading '.' in FILENAME.
bool chosen(const RowChoice& choice, const RowTexts& row) {
    if (choice.classId && rowFieldsOf(row).classId() != *choice.classId)
        return false;
    return !choice.pattern || ::fnmatch(choice.pattern->c_str(), row.filename.c_str(), 0) == 0;
}

std::vector<RowTexts> pickRows(const std::vector<RowCells>& rows, const RowChoice& choice) {
    std::vector<RowTexts> picked;
    // Entries take precedence: with --rows, the --class and --match choices are ignored, and rows
    // come in the list's order with its repeats.
    if (choice.entries) {
        // An entry number the file does not have is a usage error, found before anything is
        // written.
        const std::vector<int32_t> entries =
            readingArguments([&] { return entriesInList(*choice.entries, rows.size()); });
        for (int32_t entry : entries)
            picked.push_back(rowTextsOf(rowOfEntry(rows, entry)));
        return picked;
    }
    // Without entries, every row is converted to texts and kept, in file order, when it passes
    // chosen.
    for (const RowCells& cells : rows) {
        RowTexts row = rowTextsOf(cells);
        if (chosen(choice, row))
            picked.push_back(std::move(row));
    }
    return picked;
}

// The manifest line's kind of an extracted row: a texture written with its DDS file is imported
// from the DDS, every other row from the file written.
std::string_view importKindOf(const RowTexts& row, const ExtractionContext& context,
                              const std::string& written) {
    // Only a Texture2D extracted with conversion on can have a DDS. Even then, the disk is checked
    // for the written path plus ".dds", so a texture whose conversion wrote nothing, or wrote a
    // PVR instead, is listed as raw.
    if (rowFieldsOf(row).classId() != ClassId::texture2D || !context.options.convertTexToDds)
        return manifestRawKind;
    const ExtractionTarget& target = context.target;
    return target.fileSystem.exists(outputPath(target.folder, written + ".dds")) ? manifestDdsKind
                                                                                 : manifestRawKind;
}

// Extracts the chosen rows of one file, adding each row written to `manifest` when there is one;
// true unless the file showed damage or an object could not be written or converted whole.
bool extractFile(const std::string& path, const ExportArguments& arguments, const RowChoice& choice,
                 CliStreams streams, ManifestWriter* manifest) {
    RealFileSystem disk;
    OpenedAssets opened = openAssets(disk, path, streams.err, streams.unpackLimit);
    // Damage found while opening or listing shows up in opened.damaged, which is folded into the
    // result at the end.
    const std::vector<RowCells> rows = allRows(opened, streams.err);
    // Each command-line flag switches one default off: --no-convert stops texture conversion,
    // --legacy the newer converter, --no-font-fix the font fix.
    const ExtractionOptions options{.convertTexToDds = !arguments.noConvert,
                                    .texToDdsTestVersion = !arguments.legacy,
                                    .fontFix = !arguments.noFontFix};
    DiskCompanions diskCompanions(disk, path);
    BundleCompanions bundleCompanions(opened.image, opened.listing);
    // Companions come from the unpacked container's own nodes when the file is a container, and
    // otherwise from the disk beside path. Both sources are built so the reference can bind to
    // either.
    CompanionSource& companions = opened.listing.isContainer()
                                      ? static_cast<CompanionSource&>(bundleCompanions)
                                      : diskCompanions;
    // Set by the sink's failure callback; it must be declared before context, whose sink refers to
    // it.
    bool failed = false;
    const ExtractionContext context{
        opened.image,
        opened.versionCaption,
        options,
        ExtractionTarget{OutputFolder{appFolderOf(arguments), opened.assetsBaseName}, disk,
                         printingSink(streams, failed)},
        argb4444OrderFor(opened.table.header.targetPlatform),
        opened.table.model.get(),
        &companions};
    // Each row is extracted alone, with a fresh ExtractedFiles attached to its own context, so the
    // file it wrote can be looked up afterwards. `extract` is extractRows or extractAll, called
    // with a one-row span.
    const auto extractEach = [&](const std::vector<RowTexts>& chosen, auto extract) {
        for (const RowTexts& row : chosen) {
            RowExtraction each = rowExtraction(context, opened.listing, row, &companions);
            ExtractedFiles written;
            each.context.target.extracted = &written;
            extract(each.context, std::span(&each.row, 1));
            // A row that wrote nothing gets no manifest line.
            const std::optional<std::string> file = written.find(each.row.number, row.filename);
            if (manifest && file)
                manifest->add(row.number, importKindOf(row, context, *file), *file);
        }
    };
    // Picked rows go through extractRows; with no choice, every row is converted to texts in file
    // order and goes through extractAll.
    if (choice.picksSome()) {
        extractEach(pickRows(rows, choice), &extractRows);
    } else {
        std::vector<RowTexts> all;
        for (const RowCells& cells : rows)
            all.push_back(rowTextsOf(cells));
        extractEach(all, &extractAll);
    }
    // Damage and per-object failures only lower the result. An exception from an object that
    // cannot be written leaves this function and ends the command in runCommand.
    return !opened.damaged && !failed;
}

// The row choice of the arguments; CellTextError for a list or class that is not a number.
RowChoice rowChoiceOf(const ExportArguments& arguments) {
    // parseEntryRanges and parseCellInteger throw CellTextError on bad text; the caller wraps this
    // in readingArguments so the error counts as a usage error.
    RowChoice choice;
    if (arguments.rows)
        choice.entries = parseEntryRanges(*arguments.rows);
    if (arguments.classId)
        choice.classId = parseCellInteger(*arguments.classId);
    // --match is stored as given; fnmatch applies it per row later.
    choice.pattern = arguments.match;
    return choice;
}

// The manifest is written in one go after every file is done. If an earlier failure throws, this
// is never reached and no manifest is written.
void writeManifest(const std::string& path, const ManifestWriter& manifest) {
    const std::string& text = manifest.text();
    RealFileSystem().writeFile(
        path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace

int runExtract(std::span<const std::string_view> args, CliStreams streams) {
    // SIZE_MAX is passed below, so extract accepts any number of files and folders.
    static constexpr std::string_view allowed[] = {"--out",         "--rows",        "--class",
                                                   "--match",       "--no-convert",  "--legacy",
                                                   "--no-font-fix", "--manifest-out"};
    return runCommand(
        args, streams, extractCommand, allowed, SIZE_MAX, [&](const ExportArguments& arguments) {
            // Option texts are parsed before any file is opened, so a bad --rows or --class ends
            // the command before anything is written.
            const RowChoice choice = readingArguments([&] { return rowChoiceOf(arguments); });
            const std::vector<std::string_view> names(arguments.files.begin(),
                                                      arguments.files.end());
            // The checks below count expanded files: a single folder holding two asset files is
            // refused with --rows or --manifest-out.
            const std::vector<std::string> files = expandInputFiles(names);
            if (choice.entries && files.size() != 1)
                return usage(streams, extractCommand, "--rows takes entries of one file");
            if (arguments.manifestOut && files.size() != 1)
                return usage(streams, extractCommand, "--manifest-out takes the rows of one file");
            ManifestWriter manifest;
            // extractFile is evaluated before `&& sound`, so every file is still extracted after
            // an earlier one failed.
            bool sound = true;
            // Progress goes to stderr, leaving stdout for the Extract: lines and DONE!.
            Progress progress(streams.err, files.size());
            for (const std::string& path : files) {
                progress.step(path);
                sound = extractFile(path, arguments, choice, streams,
                                    arguments.manifestOut ? &manifest : nullptr) &&
                        sound;
            }
            if (arguments.manifestOut)
                writeManifest(*arguments.manifestOut, manifest);
            return done(streams, !sound);
        });
}

int runExtractResS(std::span<const std::string_view> args, CliStreams streams) {
    static constexpr std::string_view allowed[] = {"--out", "--row"};
    return runCommand(
        args, streams, extractResSCommand, allowed, 1, [&](const ExportArguments& arguments) {
            // A missing --row is a usage error, found after the single file argument has already
            // been checked.
            if (!arguments.row)
                return usage(streams, extractResSCommand, "--row N is required");
            RealFileSystem disk;
            const std::string& path = arguments.files.front();
            // The file is opened before --row is parsed, so a file that cannot be opened is
            // reported ahead of a malformed --row.
            OpenedAssets opened = openAssets(disk, path, streams.err, streams.unpackLimit);
            const std::vector<RowCells> rows = allRows(opened, streams.err);
            const std::optional<int32_t> entry =
                singleEntry(readingArguments([&] { return parseEntryRanges(*arguments.row); }));
            // Ranges and lists of several entries are refused: "4" passes, "4-5" and "4,5" do not.
            if (!entry)
                return usage(streams, extractResSCommand, "--row takes one entry number");
            // The lookup is done once inside readingArguments only so that an entry past the list
            // becomes a usage error; the result is discarded and looked up again below.
            readingArguments([&]() -> auto& { return rowOfEntry(rows, *entry); });
            bool failed = false;
            const ExtractionTarget target{
                OutputFolder{appFolderOf(arguments), opened.assetsBaseName}, disk,
                printingSink(streams, failed)};
            const RowTexts row = rowTextsOf(rowOfEntry(rows, *entry));
            DiskCompanions besideFile(disk, path);
            BundleCompanions bundleNodes(opened.image, opened.listing);
            CompanionSource& companions = opened.listing.isContainer()
                                              ? static_cast<CompanionSource&>(bundleNodes)
                                              : besideFile;
            // The options and the ARGB4444 order are left default-built; per its help,
            // extract-ress copies the entry's bytes with no conversion.
            extractCompanionRow(
                {opened.image, opened.versionCaption, {}, target, {}, opened.table.model.get()},
                opened.listing, row, companions, path);
            // Damage of FILE and a failure reported through the sink both give status 1, after
            // DONE!.
            return done(streams, opened.damaged || failed);
        });
}

int runTex2Dds(std::span<const std::string_view> args, CliStreams streams) {
    static constexpr std::string_view allowed[] = {"--legacy"};
    return runCommand(
        args, streams, tex2ddsCommand, allowed, 1, [&](const ExportArguments& arguments) {
            RealFileSystem disk;
            // The loose .tex file is read directly, with no table or unpack limit; !legacy selects
            // the newer converter.
            const bool converted = convertTexFile(disk, arguments.files.front(), !arguments.legacy);
            // An unsupported format still prints DONE!, as the help text says, but returns 1.
            if (!converted)
                streams.err << unsupportedTypeMessage << '\n';
            streams.out << doneMessage << '\n';
            return converted ? exitOk : exitFailed;
        });
}

int runFileList(std::span<const std::string_view> args, CliStreams streams) {
    // The empty allowed list refuses every option, and at most one file is taken.
    return runCommand(args, streams, fileListCommand, {}, 1, [&](const ExportArguments& arguments) {
        RealFileSystem disk;
        OpenedAssets opened =
            openAssets(disk, arguments.files.front(), streams.err, streams.unpackLimit);
        // The list always has at least one row; an empty table leaves it empty.
        std::vector<std::string> filenames(opened.listing.rowCount > 0 ? 0 : 1);
        // Each listed row adds its FILENAME in file order, after the blank first name an empty
        // table leaves.
        forEachRow(opened, streams.err,
                   [&](const RowCells& cells) { filenames.emplace_back(cells.cell(colFilename)); });
        // saveFileList's return value, where the list went, is printed on stdout.
        streams.out << saveFileList(disk, opened.path, filenames) << '\n';
        // Damage gives status 1, but the list has already been written.
        return opened.damaged ? exitFailed : exitOk;
    });
}

// usage prints these help texts verbatim, so each ends in a newline and keeps the window's button
// names for reference.
const CliCommand extractCommand{
    "extract", "extract objects as \"Extract All\" or \"Extract This Files\" do",
    "tarnwick-cli extract FILE|FOLDER... [--out DIR] [--rows N,M-K] [--class N] [--match GLOB]\n"
    "                     [--no-convert] [--legacy] [--no-font-fix] [--manifest-out M.tsv]\n"
    "  Writes every object of each FILE (a folder stands for the asset files in it), or the\n"
    "  objects picked by --rows (entry numbers of one file, in that order), --class (class id)\n"
    "  and --match (a shell pattern on the FILENAME text, e.g. '*.txt'), to DIR/NAME/..., NAME\n"
    "  being FILE's name without extension, with the window's names and conversions, printing\n"
    "  one \"Extract:\" line per object and \"DONE!\" at the end. DIR defaults to the program's\n"
    "  folder, as in the window. A path already on disk gets a numbered copy (NAME/Logo.tex_2,\n"
    "  up to _100); the \"Extract:\" line shows the path written, which is the file an import\n"
    "  needs named for entries that share a FILENAME. Textures are also written as DDS/PVR\n"
    "  (--no-convert: not; --legacy: with the old converter), fonts as TrueType and a field\n"
    "  dump (--no-font-fix: not).\n"
    "  --manifest-out M.tsv (one FILE) also writes which file each extracted row went to, as\n"
    "  an import manifest: entry number, \"dds\" for a texture written with its .dds file or\n"
    "  \"raw\", and the path written, relative to DIR. Edit the files, then\n"
    "  'tarnwick-cli import FILE --out DIR --manifest M.tsv --save OUT' puts them back, each\n"
    "  row from its own file, numbered copies included (lines of rows left unchanged may be\n"
    "  deleted).\n"
    "  Files of Unity 5.5 on (formats 16 to 22) are written from their objects' fields: a\n"
    "  texture's pixels and a clip's sound bank come from the .resS/.resource file beside FILE,\n"
    "  a TextAsset is written as its text, a font's data as .ttf/.otf where the file keeps it;\n"
    "  a companion that cannot be read is reported on stderr (\"Cannot extract ...\", or\n"
    "  \"Cannot convert ...\" for a texture's DDS/PVR), the command goes on and its status is\n"
    "  then 1.\n"
    "  Damage does not stop it: a file whose header or table is damaged, or an object that\n"
    "  cannot be classified (\"N->ERROR\" and why, on stderr), is reported, every object that\n"
    "  can be listed is still written, and the command goes on with the next object and file;\n"
    "  the status is then 1. An object that cannot be written stops the whole command there\n"
    "  (the reason on stderr, status 1, no \"DONE!\"; files written before stay, the objects\n"
    "  and files after it are not extracted): its data lies outside the file, its OFFSET is a\n"
    "  .resS one (\"resS: N\", see extract-ress), its path cannot be created, or _2 to _100\n"
    "  are all taken.\n",
    runExtract};

// The help describes copying a byte range unchanged, which matches the default-built options that
// runExtractResS passes.
const CliCommand extractResSCommand{
    "extract-ress", "extract one entry's data from the .resS file",
    "tarnwick-cli extract-ress FILE --row N [--out DIR]\n"
    "  Copies entry N's data out of FILE.resS (FILE's full name + \".resS\") to DIR/NAME/..., as\n"
    "  \"Extract This File from resS-file\" does: from the offset its OFFSET cell shows after\n"
    "  \"resS: \", SIZE bytes, with no conversion. A path already on disk gets a numbered copy\n"
    "  (_2 ...). Prints the \"Extract:\" line, which shows the path written, and \"DONE!\".\n"
    "  A missing FILE.resS, or data past its end, writes nothing (the reason on stderr,\n"
    "  status 1); damage of FILE is reported on stderr and gives status 1 after the copy.\n"
    "  For files of Unity 5.5 on, the range the entry names in its own companion (.resS or\n"
    "  .resource) is copied; an entry that streams nothing is refused.\n",
    runExtractResS};

// Adjacent string literals join into one help text, so the split after "reading " stays within one
// printed line.
const CliCommand tex2ddsCommand{
    "tex2dds", "convert a loose .tex file to DDS (or PVR) beside it",
    "tarnwick-cli tex2dds FILE.tex [--legacy]\n"
    "  Writes FILE.tex.dds (FILE.tex.pvr for PVRTC) as the \"TEX to DDS\" button does, reading "
    "the\n"
    "  file in the layout of version 4.1 (pixels from byte 56), and prints \"DONE!\"; --legacy\n"
    "  uses the old converter, which writes a DDS file for every format code. A format the\n"
    "  converter does not handle prints \"Error! Unsupport type!\" on stderr, writes nothing and\n"
    "  gives status 1 (\"DONE!\" still follows, as in the window). A file too short for its\n"
    "  fields or its pixels writes nothing (the reason on stderr, status 1, no \"DONE!\").\n",
    runTex2Dds};

// The file list is written even when rows cannot be classified; only damage changes the status.
const CliCommand fileListCommand{
    "filelist", "write NAME.FileList.txt beside the assets file",
    "tarnwick-cli filelist FILE\n"
    "  Writes every object's FILENAME, one per line (CR LF), to NAME.FileList.txt in FILE's\n"
    "  folder, replacing an earlier list, as \"Save FileList in *.filelist.txt\" does, and\n"
    "  prints where it went. An object that cannot be classified is listed all the same;\n"
    "  damage goes to stderr and gives status 1.\n",
    runFileList};

} // namespace tarnwick::cli
