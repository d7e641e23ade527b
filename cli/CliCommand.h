#pragma once

#include "assets/containers/UnpackLimit.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

namespace tarnwick::cli {

// Exit statuses of every command.
enum ExitStatus : int { exitOk = 0, exitFailed = 1, exitUsage = 2 };

// What every command runs with: its output streams and the most bytes an opened container may
// unpack to (--unpack-limit, else TARNWICK_UNPACK_LIMIT, else half of the memory).
struct CliStreams {
    std::ostream& out;
    std::ostream& err;
    uint64_t unpackLimit = defaultUnpackLimit();
};

struct CliCommand {
    std::string_view name;
    std::string_view summary;
    std::string_view help;
    int (*run)(std::span<const std::string_view> args, CliStreams streams);
};

// True when the arguments ask for the command's help.
bool wantsHelp(std::span<const std::string_view> args);

} // namespace tarnwick::cli
