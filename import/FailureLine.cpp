/*
 * Turns a failure into the import log's line: its kind as a class name, the separator, then its
 * message.
 */
#include "import/FailureLine.h"

#include "assets/AssetsErrors.h"

namespace tarnwick {

std::string failureTypeName(const std::exception& failure) {
    switch (errorKindOf(failure)) {
    case ErrorKind::fileIo:
        return "FileIoError";
    case ErrorKind::cellText:
        return "CellTextError";
    case ErrorKind::damagedFile:
        return "DamagedFileError";
    case ErrorKind::unsupportedFormat:
        return "UnsupportedFormatError";
    // Usage errors and unclassified ones both fall out of the switch to "Exception".
    case ErrorKind::usage:
    case ErrorKind::other:
        break;
    }
    return "Exception";
}

std::string failureLogLine(const std::exception& failure) {
    return failureTypeName(failure) + std::string(failureLineSeparator) + failure.what();
}

} // namespace tarnwick
