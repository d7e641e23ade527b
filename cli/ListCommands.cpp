#include "cli/ListCommands.h"

#include "assets/AssetsErrors.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"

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

int requireOneFile(std::span<const std::string_view> args, CliStreams streams,
                   const CliCommand& command) {
    if (args.size() != 1 || args[0].starts_with('-')) {
        streams.err << "usage: " << command.help;
        return exitUsage;
    }
    return exitOk;
}

} // namespace

int runInfo(std::span<const std::string_view> args, CliStreams streams) {
    if (int status = requireOneFile(args, streams, infoCommand))
        return status;
    const std::string path(args[0]);
    try {
        const OpenedFile opened = openFile(path, streams.err);
        for (const std::string& text : fileInfoTexts(opened.table))
            streams.out << text << '\n';
        streams.out << openLogLine(path, opened.table.objectCount) << '\n';
        return opened.table.problems.empty() ? exitOk : exitFailed;
    } catch (const FileIoError& error) {
        streams.err << error.what() << '\n';
        return exitFailed;
    }
}

int runList(std::span<const std::string_view> args, CliStreams streams) {
    if (int status = requireOneFile(args, streams, listCommand))
        return status;
    const std::string path(args[0]);
    try {
        const OpenedFile opened = openFile(path, streams.err);
        const std::string baseName = assetsBaseNameOf(path);
        for (int column = 0; column < 7; ++column)
            streams.out << (column ? "\t" : "") << columnHeaders[column];
        streams.out << '\n';
        bool damaged = !opened.table.problems.empty();
        for (int32_t i = 1; i <= opened.table.readableCount; ++i) {
            const ObjectRow row =
                buildObjectRow(opened.image, decodeEntry(opened.image, opened.table, i), baseName);
            if (!row.problem.empty()) {
                streams.err << entryErrorLogLine(i) << '\n' << problemLogLine(path, row.problem) << '\n';
                damaged = true;
            }
            for (int column = 0; column < 7; ++column)
                streams.out << (column ? "\t" : "") << row.cells.cell(column);
            streams.out << '\n';
        }
        return damaged ? exitFailed : exitOk;
    } catch (const FileIoError& error) {
        streams.err << error.what() << '\n';
        return exitFailed;
    }
}

const CliCommand infoCommand{
    "info", "show the File Info texts and the open log line",
    "tarnwick-cli info FILE\n"
    "  Prints the four File Info texts (File Size, BIAS, Version, Files) and the line\n"
    "  \"NAME -> FILES=N\" that opening FILE logs. Damage is reported on stderr.\n",
    runInfo};

const CliCommand listCommand{
    "list", "list every object with the cell texts of the object list",
    "tarnwick-cli list FILE\n"
    "  Prints a header line and one tab-separated line per object: number, FILENAME, OFFSET,\n"
    "  SIZE, TYPE, INFO, MAGIC, as the window's list shows them. An object that cannot be\n"
    "  classified is still listed; \"N->ERROR\" and the reason go to stderr.\n",
    runList};

} // namespace tarnwick::cli
