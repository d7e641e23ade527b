#pragma once

#include "assets/AssetsErrors.h"
#include "cli/CliCommand.h"
#include "cli/PrintLine.h"

#include <exception>
#include <ostream>
#include <string>

namespace tarnwick::cli {

// An argument the command cannot take as given: the command answers with its usage.
class UsageError : public AssetsError {
  public:
    explicit UsageError(const std::string& message) : AssetsError(ErrorKind::usage, message) {}
};

// The exit status of a command that failed with an error of `kind`: a usage error is 2, every
// failure while running is 1.
constexpr ExitStatus exitStatusOf(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::usage:
        return exitUsage;
    case ErrorKind::damagedFile:
    case ErrorKind::cellText:
    case ErrorKind::fileIo:
    case ErrorKind::unsupportedFormat:
    case ErrorKind::other:
        break;
    }
    return exitFailed;
}

inline ExitStatus exitStatusOf(const std::exception& failure) {
    return exitStatusOf(errorKindOf(failure));
}

// Runs `read` as the reading of the command's arguments: a text that is no number, an entry the
// list does not have, is the user's mistake there, so its CellTextError becomes a UsageError.
// The same error while the command runs stays a failure of the run.
template <typename Read> auto readingArguments(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const CellTextError& error) {
        throw UsageError(error.what());
    }
}

// Prints the failure's message on `err`; returns its exit status.
inline ExitStatus reportFailure(std::ostream& err, const std::exception& failure) {
    printLine(err, failure.what());
    return exitStatusOf(failure);
}

} // namespace tarnwick::cli
