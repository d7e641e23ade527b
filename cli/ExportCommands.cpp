#include "cli/ExportCommands.h"

#include "assets/AssetsErrors.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "cli/ExportArguments.h"
#include "export/Extraction.h"
#include "export/FileList.h"
#include "export/TextureFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::cli {

namespace {

// The opened assets file and its list rows, built exactly as the window builds them.
struct OpenedList {
    std::vector<uint8_t> image;
    std::string versionCaption;
    std::string assetsBaseName;
    std::vector<RowTexts> rows;
    bool damaged = false;
};

OpenedList openList(RealFileSystem& disk, const std::string& path, std::ostream& err) {
    OpenedList opened;
    opened.image = disk.readFile(path);
    const TableLocation table = locateTable(opened.image);
    for (const std::string& problem : table.problems)
        err << problemLogLine(path, problem) << '\n';
    opened.damaged = !table.problems.empty();
    opened.versionCaption = fileInfoTexts(table)[2];
    opened.assetsBaseName = assetsBaseNameOf(path);
    for (int32_t i = 1; i <= table.readableCount; ++i) {
        const ObjectRow row = buildObjectRow(opened.image, decodeEntry(opened.image, table, i),
                                             opened.assetsBaseName);
        if (!row.problem.empty()) {
            err << entryErrorLogLine(i) << '\n' << problemLogLine(path, row.problem) << '\n';
            opened.damaged = true;
        }
        opened.rows.push_back(rowTextsOf(row.cells));
    }
    return opened;
}

// The window writes below the program's own folder; so does the command line unless told.
std::filesystem::path appFolderOf(const ExportArguments& arguments) {
    if (arguments.out)
        return *arguments.out;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

ExtractionSink printingSink(CliStreams streams) {
    return {[out = &streams.out](const std::string& line) { *out << line << '\n'; },
            [err = &streams.err](const std::string& text) { *err << text << '\n'; }};
}

int usage(CliStreams streams, const CliCommand& command, const std::string& problem) {
    streams.err << "tarnwick-cli " << command.name << ": " << problem
                << "\nusage: " << command.help;
    return exitUsage;
}

// Parses the arguments, then runs `body`; a failure of the command goes to stderr.
template <typename Body>
int runCommand(std::span<const std::string_view> args, CliStreams streams,
               const CliCommand& command, std::span<const std::string_view> allowed, Body body) {
    std::string problem;
    const std::optional<ExportArguments> arguments = parseExportArguments(args, allowed, problem);
    if (!arguments)
        return usage(streams, command, problem);
    try {
        return body(*arguments);
    } catch (const std::exception& error) {
        streams.err << error.what() << '\n';
        return exitFailed;
    }
}

int done(CliStreams streams, bool damaged) {
    streams.out << doneMessage << '\n';
    return damaged ? exitFailed : exitOk;
}

} // namespace

int runExtract(std::span<const std::string_view> args, CliStreams streams) {
    static constexpr std::string_view allowed[] = {"--out", "--rows", "--no-convert", "--legacy",
                                                   "--no-font-fix"};
    return runCommand(
        args, streams, extractCommand, allowed, [&](const ExportArguments& arguments) {
            RealFileSystem disk;
            const OpenedList opened = openList(disk, arguments.file, streams.err);
            std::vector<RowTexts> selected;
            if (arguments.rows) {
                std::string problem;
                const auto indexes = parseRowList(*arguments.rows, opened.rows.size(), problem);
                if (!indexes)
                    return usage(streams, extractCommand, problem);
                for (std::size_t index : *indexes)
                    selected.push_back(opened.rows[index]);
            }
            const ExtractionOptions options{.convertTexToDds = !arguments.noConvert,
                                            .texToDdsTestVersion = !arguments.legacy,
                                            .fontFix = !arguments.noFontFix};
            const ExtractionContext context{
                opened.image, opened.versionCaption, options,
                ExtractionTarget{OutputFolder{appFolderOf(arguments), opened.assetsBaseName}, disk,
                                 printingSink(streams)}};
            if (arguments.rows)
                extractRows(context, selected);
            else
                extractAll(context, opened.rows);
            return done(streams, opened.damaged);
        });
}

int runExtractResS(std::span<const std::string_view> args, CliStreams streams) {
    static constexpr std::string_view allowed[] = {"--out", "--row"};
    return runCommand(
        args, streams, extractResSCommand, allowed, [&](const ExportArguments& arguments) {
            if (!arguments.row)
                return usage(streams, extractResSCommand, "--row N is required");
            RealFileSystem disk;
            const OpenedList opened = openList(disk, arguments.file, streams.err);
            std::string problem;
            const auto index = parseRowList(*arguments.row, opened.rows.size(), problem);
            if (!index || index->size() != 1)
                return usage(streams, extractResSCommand,
                             index ? "--row takes one entry number" : problem);
            const ExtractionTarget target{
                OutputFolder{appFolderOf(arguments), opened.assetsBaseName}, disk,
                printingSink(streams)};
            extractFromResS(target, opened.rows[index->front()], arguments.file);
            return done(streams, opened.damaged);
        });
}

int runTex2Dds(std::span<const std::string_view> args, CliStreams streams) {
    static constexpr std::string_view allowed[] = {"--legacy"};
    return runCommand(
        args, streams, tex2ddsCommand, allowed, [&](const ExportArguments& arguments) {
            RealFileSystem disk;
            const bool converted = convertTexFile(disk, arguments.file, !arguments.legacy);
            if (!converted)
                streams.err << unsupportedTypeMessage << '\n';
            streams.out << doneMessage << '\n';
            return converted ? exitOk : exitFailed;
        });
}

int runFileList(std::span<const std::string_view> args, CliStreams streams) {
    return runCommand(args, streams, fileListCommand, {}, [&](const ExportArguments& arguments) {
        RealFileSystem disk;
        const OpenedList opened = openList(disk, arguments.file, streams.err);
        // The list always has at least one row; an empty table leaves it empty.
        std::vector<std::string> filenames(opened.rows.empty() ? 1 : 0);
        for (const RowTexts& row : opened.rows)
            filenames.push_back(row.filename);
        streams.out << saveFileList(disk, arguments.file, filenames) << '\n';
        return opened.damaged ? exitFailed : exitOk;
    });
}

const CliCommand extractCommand{
    "extract", "extract objects as \"Extract All\" or \"Extract This Files\" do",
    "tarnwick-cli extract FILE [--out DIR] [--rows N,M-K] [--no-convert] [--legacy] "
    "[--no-font-fix]\n"
    "  Writes every object of FILE (or the entries numbered in --rows, in that order) to\n"
    "  DIR/NAME/..., NAME being FILE's name without extension, with the window's names, numbered\n"
    "  copies and conversions, printing one \"Extract:\" line per object and \"DONE!\" at the "
    "end.\n"
    "  DIR defaults to the program's folder, as in the window. Textures are also written as\n"
    "  DDS/PVR (--no-convert: not; --legacy: with the old converter), fonts as TrueType and a\n"
    "  field dump (--no-font-fix: not). The first error stops the command (stderr, status 1).\n",
    runExtract};

const CliCommand extractResSCommand{
    "extract-ress", "extract one entry's data from the .resS file",
    "tarnwick-cli extract-ress FILE --row N [--out DIR]\n"
    "  Copies entry N's data out of FILE.resS to DIR/NAME/..., as \"Extract This File from\n"
    "  resS-file\" does, and prints its \"Extract:\" line and \"DONE!\".\n",
    runExtractResS};

const CliCommand tex2ddsCommand{
    "tex2dds", "convert a loose .tex file to DDS (or PVR) beside it",
    "tarnwick-cli tex2dds FILE.tex [--legacy]\n"
    "  Writes FILE.tex.dds (FILE.tex.pvr for PVRTC) as the \"TEX to DDS\" button does, reading "
    "the\n"
    "  file in the 4.1 layout; --legacy uses the old converter. Prints \"DONE!\"; an unsupported\n"
    "  format prints \"Error! Unsupport type!\" on stderr, writes nothing and gives status 1.\n",
    runTex2Dds};

const CliCommand fileListCommand{
    "filelist", "write NAME.FileList.txt beside the assets file",
    "tarnwick-cli filelist FILE\n"
    "  Writes every object's FILENAME, one per line (CR LF), to NAME.FileList.txt in FILE's\n"
    "  folder, as \"Save FileList in *.filelist.txt\" does, and prints where it went.\n",
    runFileList};

} // namespace tarnwick::cli
