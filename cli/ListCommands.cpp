/*
 * Runs the info and list commands over the files the arguments name, with folders expanded into
 * the asset files they hold. runOverFiles parses the options, expands the names and catches
 * failures that stop the whole command. forEachFile then opens each file in turn under a progress
 * display and hands it to the command's per-file printer. A file that fails to open or is damaged
 * sets status 1, while the remaining files are still shown.
 */
#include "cli/ListCommands.h"

#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "cli/Failures.h"
#include "cli/InputFiles.h"
#include "cli/OpenedAssets.h"
#include "cli/PrintLine.h"
#include "cli/Progress.h"
#include "cli/RowFormats.h"

#include <string>
#include <vector>

namespace tarnwick::cli {

namespace {

struct ListArguments {
    std::vector<std::string_view> names;
    ListFormat format = ListFormat::Tabs;
};

// Splits options from file names; false for an option the command does not know.
bool parseArguments(std::span<const std::string_view> args, bool formatsAllowed,
                    ListArguments& parsed) {
    // Any argument starting with '-' that is not an allowed format flag is refused, so info
    // rejects --json and --csv; the last format flag given wins.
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
    // At least one name is required; otherwise the usage is shown.
    return !parsed.names.empty();
}

// Runs `each` over every input file; a file that cannot be read or listed is reported and counts
// as a failure, and the next file is taken.
template <typename Each>
int forEachFile(const std::vector<std::string>& files, CliStreams streams, Each each) {
    // Once set, a failure status is never reset by a later file that succeeds.
    int status = exitOk;
    // Progress writes to stderr, so stdout carries only the command's output.
    Progress progress(streams.err, files.size());
    for (const std::string& path : files) {
        progress.step(path);
        try {
            // This sits inside the try, so an unreadable file is reported and the loop moves on to
            // the next one.
            RealFileSystem disk;
            OpenedAssets opened = openAssets(disk, path, streams.err, streams.unpackLimit);
            if (!each(opened))
                status = exitFailed;
        } catch (const std::exception& error) {
            status = reportFailure(streams.err, error);
        }
    }
    return status;
}

// expandInputFiles runs inside the try, so a name that does not exist is reported and stops the
// command before any file is opened.
int runOverFiles(std::span<const std::string_view> args, CliStreams streams,
                 const CliCommand& command, bool formatsAllowed, auto&& run) {
    ListArguments parsed;
    if (!parseArguments(args, formatsAllowed, parsed)) {
        streams.err << "usage: " << command.help;
        return exitUsage;
    }
    try {
        return run(parsed, expandInputFiles(parsed.names));
    } catch (const std::exception& error) {
        return reportFailure(streams.err, error);
    }
}

} // namespace

int runInfo(std::span<const std::string_view> args, CliStreams streams) {
    return runOverFiles(
        args, streams, infoCommand, false, [&](const ListArguments&, const auto& files) {
            // Only a file whose open succeeded clears first, so a file that failed adds no blank
            // line.
            bool first = true;
            return forEachFile(files, streams, [&](const OpenedAssets& opened) {
                if (!first)
                    streams.out << '\n';
                first = false;
                for (const std::string& text : listingInfoTexts(opened.listing))
                    printLine(streams.out, text);
                // The open log lines need a listing that opened; the info texts are printed either
                // way.
                if (opened.listing.opened)
                    for (const std::string& line : listingLogLines(opened.listing, opened.path))
                        printLine(streams.out, line);
                return !opened.damaged;
            });
        });
}

int runList(std::span<const std::string_view> args, CliStreams streams) {
    return runOverFiles(
        args, streams, listCommand, true, [&](const ListArguments& parsed, const auto& files) {
            // Whether rows carry the path depends on the expanded count, so a single folder
            // holding two files also gets the prefix.
            RowWriter writer(streams.out, parsed.format, files.size() > 1);
            const int status = forEachFile(files, streams, [&](OpenedAssets& opened) {
                writer.beginFile(opened.path);
                forEachListedRow(opened, streams.err,
                                 [&](const RowCells& cells, std::string_view innerFile) {
                                     writer.row(cells, innerFile);
                                 });
                writer.endFile();
                // damaged is read after the rows are written, since forEachListedRow marks damage
                // for rows the classifier could not read.
                return !opened.damaged;
            });
            // finish is called once after every file, whether or not some of them failed.
            writer.finish();
            return status;
        });
}

const CliCommand infoCommand{
    "info", "show the File Info texts and the open log line",
    "tarnwick-cli info FILE|FOLDER...\n"
    "  Prints the four File Info texts (File Size, BIAS, Version, Files) and the line\n"
    "  \"NAME -> FILES=N\" that opening the file logs; a blank line between files. A folder\n"
    "  stands for the asset files in it (*.assets, mainData, levelN) and the bundles and packed\n"
    "  data files in it, found by their signature whatever their names. A damaged or unreadable\n"
    "  file is reported on stderr and gives status 1; the other files are shown all the same.\n"
    "  A file that is not a Unity serialized file is reported there with the reason, and its\n"
    "  texts are printed without values. A name that does not exist stops the command before\n"
    "  anything is shown.\n",
    runInfo};

const CliCommand listCommand{
    "list", "list every object with the cell texts of the object list",
    "tarnwick-cli list [--json|--csv] FILE|FOLDER...\n"
    "  Prints a header line and one tab-separated line per object: number, FILENAME, OFFSET,\n"
    "  SIZE, TYPE, INFO, MAGIC, as the window's list shows them. With several files every line\n"
    "  starts with the file's path. --csv writes CSV with a FILE column; --json an array of\n"
    "  {\"file\", \"rows\"} objects. An object that cannot be classified is still listed;\n"
    "  \"N->ERROR\" and the reason go to stderr. A damaged or unreadable file is reported on\n"
    "  stderr and gives status 1; the other files are listed all the same. A name that does\n"
    "  not exist stops the command before anything is listed.\n",
    runList};

} // namespace tarnwick::cli
