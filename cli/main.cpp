/*
 * Dispatches the command line. The unpack limit is taken out first, the first remaining argument
 * picks a command from the table, and the rest goes to that command with the standard streams and
 * the limit. A help flag anywhere after the command name prints that command's help instead of
 * running it. Usage goes to stderr with exitUsage on a mistake, and to stdout with exitOk when
 * asked for.
 */
#include "cli/CliCommand.h"
#include "cli/ExportCommands.h"
#include "cli/ImportCommand.h"
#include "cli/ListCommands.h"
#include "cli/UnpackLimitOption.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace tarnwick::cli {

bool wantsHelp(std::span<const std::string_view> args) {
    return std::any_of(args.begin(), args.end(),
                       [](std::string_view a) { return a == "--help" || a == "-h"; });
}

namespace {

// The order here is the order of the usage list.
const CliCommand* const commands[] = {&infoCommand,    &listCommand,        &importCommand,
                                      &extractCommand, &extractResSCommand, &tex2ddsCommand,
                                      &fileListCommand};

void printUsage(std::ostream& out) {
    out << "usage: tarnwick-cli COMMAND [ARGS]\n"
           "Reads Unity asset files as the Tarnwick window does, without a display.\n\n"
           "commands:\n";
    for (const CliCommand* command : commands)
        out << "  " << command->name << std::string(14 - command->name.size(), ' ')
            << command->summary << '\n';
    out << "\noptions of every command:\n"
           "  --unpack-limit SIZE  the most bytes a bundle or packed file may unpack to, e.g. "
           "256M\n"
           "                       or 8G (K, M, G, T: binary multiples); an open that needs more\n"
           "                       stops with an error. Default: the TARNWICK_UNPACK_LIMIT\n"
           "                       environment variable, else half of the machine's memory.\n"
           "\n'tarnwick-cli COMMAND --help' describes one command.\n";
}

} // namespace

} // namespace tarnwick::cli

int main(int argc, char** argv) {
    using namespace tarnwick::cli;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    uint64_t unpackLimit = 0;
    try {
        // The limit is taken before dispatch, so the option may stand anywhere: "list
        // --unpack-limit 8G x" runs list with x alone.
        unpackLimit = takeUnpackLimit(args);
    } catch (const std::exception& error) {
        std::cerr << "tarnwick-cli: " << error.what() << '\n';
        printUsage(std::cerr);
        return exitUsage;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        // No arguments at all is a usage error; an explicit help request is not.
        printUsage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? exitUsage : exitOk;
    }
    for (const CliCommand* command : commands) {
        if (command->name != args[0])
            continue;
        const std::span<const std::string_view> rest(args.data() + 1, args.size() - 1);
        if (wantsHelp(rest)) {
            std::cout << command->help;
            return exitOk;
        }
        return command->run(rest, CliStreams{std::cout, std::cerr, unpackLimit});
    }
    std::cerr << "tarnwick-cli: unknown command '" << args[0] << "'\n";
    printUsage(std::cerr);
    return exitUsage;
}
