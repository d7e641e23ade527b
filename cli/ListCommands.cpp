#include "cli/ListCommands.h"

#include "assets/AssetsErrors.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "cli/InputFiles.h"
#include "cli/Progress.h"
#include "cli/RowFormats.h"

#include <string>
#include <vector>

namespace tarnwick::cli {

namespace {

struct OpenedFile {
    std::vector<uint8_t> image;
    TableLocation table;
};

// Loads and locates; reports every problem on stderr. Throws FileIoError for an unreadable file.
OpenedFile openFile(const std::string& path, std::ostream& err) {
    RealFileSystem disk;
    OpenedFile opened{disk.readFile(path), {}};
    opened.table = locateTable(opened.image);
    for (const std::string& problem : opened.table.problems)
        err << problemLogLine(path, problem) << '\n';
    return opened;
}

struct ListArguments {
    std::vector<std::string_view> names;
    ListFormat format = ListFormat::Tabs;
};

// Splits options from file names; false for an option the command does not know.
bool parseArguments(std::span<const std::string_view> args, bool formatsAllowed,
                    ListArguments& parsed) {
    for (std::string_view arg : args) {
        if (formatsAllowed && arg == "--json")
            parsed.format = ListFormat::Json;
        else if (formatsAllowed && arg == "--csv")
            parsed.format = ListFormat::Csv;
        else if (arg.starts_with('-'))
            return false;
        else
            parsed.names.push_back(arg);
    }
    return !parsed.names.empty();
}

// Runs `each` over every input file; an unreadable file is reported and counts as a failure.
template <typename Each>
int forEachFile(const std::vector<std::string>& files, CliStreams streams, Each each) {
    int status = exitOk;
    Progress progress(streams.err, files.size());
    for (const std::string& path : files) {
        progress.step(path);
        try {
            if (!each(path, openFile(path, streams.err)))
                status = exitFailed;
        } catch (const FileIoError& error) {
            streams.err << error.what() << '\n';
            status = exitFailed;
        }
    }
    return status;
}

int runOverFiles(std::span<const std::string_view> args, CliStreams streams,
                 const CliCommand& command, bool formatsAllowed, auto&& run) {
    ListArguments parsed;
    if (!parseArguments(args, formatsAllowed, parsed)) {
        streams.err << "usage: " << command.help;
        return exitUsage;
    }
    try {
        return run(parsed, expandInputFiles(parsed.names));
    } catch (const FileIoError& error) {
        streams.err << error.what() << '\n';
        return exitFailed;
    }
}

} // namespace

int runInfo(std::span<const std::string_view> args, CliStreams streams) {
    return runOverFiles(
        args, streams, infoCommand, false, [&](const ListArguments&, const auto& files) {
            bool first = true;
            return forEachFile(
                files, streams, [&](const std::string& path, const OpenedFile& opened) {
                    if (!first)
                        streams.out << '\n';
                    first = false;
                    for (const std::string& text : fileInfoTexts(opened.table))
                        streams.out << text << '\n';
                    streams.out << openLogLine(path, opened.table.objectCount) << '\n';
                    return opened.table.problems.empty();
                });
        });
}

int runList(std::span<const std::string_view> args, CliStreams streams) {
    return runOverFiles(
        args, streams, listCommand, true, [&](const ListArguments& parsed, const auto& files) {
            RowWriter writer(streams.out, parsed.format, files.size() > 1);
            const int status =
                forEachFile(files, streams, [&](const std::string& path, const OpenedFile& opened) {
                    const std::string baseName = assetsBaseNameOf(path);
                    bool sound = opened.table.problems.empty();
                    writer.beginFile(path);
                    for (int32_t i = 1; i <= opened.table.readableCount; ++i) {
                        const ObjectRow row = buildObjectRow(
                            opened.image, decodeEntry(opened.image, opened.table, i), baseName);
                        if (!row.problem.empty()) {
                            streams.err << entryErrorLogLine(i) << '\n'
                                        << problemLogLine(path, row.problem) << '\n';
                            sound = false;
                        }
                        writer.row(row.cells);
                    }
                    writer.endFile();
                    return sound;
                });
            writer.finish();
            return status;
        });
}

const CliCommand infoCommand{
    "info", "show the File Info texts and the open log line",
    "tarnwick-cli info FILE|FOLDER...\n"
    "  Prints the four File Info texts (File Size, BIAS, Version, Files) and the line\n"
    "  \"NAME -> FILES=N\" that opening the file logs; a blank line between files. A folder\n"
    "  stands for the asset files in it (*.assets, mainData, levelN). Damage goes to stderr.\n",
    runInfo};

const CliCommand listCommand{
    "list", "list every object with the cell texts of the object list",
    "tarnwick-cli list [--json|--csv] FILE|FOLDER...\n"
    "  Prints a header line and one tab-separated line per object: number, FILENAME, OFFSET,\n"
    "  SIZE, TYPE, INFO, MAGIC, as the window's list shows them. With several files every line\n"
    "  starts with the file's path. --csv writes CSV with a FILE column; --json an array of\n"
    "  {\"file\", \"rows\"} objects. An object that cannot be classified is still listed;\n"
    "  \"N->ERROR\" and the reason go to stderr.\n",
    runList};

} // namespace tarnwick::cli
