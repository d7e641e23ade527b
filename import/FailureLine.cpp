#include "import/FailureLine.h"

#include "assets/AssetsErrors.h"

namespace tarnwick {

std::string failureTypeName(const std::exception& failure) {
    if (dynamic_cast<const FileIoError*>(&failure))
        return "FileIoError";
    if (dynamic_cast<const CellTextError*>(&failure))
        return "CellTextError";
    if (dynamic_cast<const DamagedFileError*>(&failure))
        return "DamagedFileError";
    if (dynamic_cast<const UnsupportedFormatError*>(&failure))
        return "UnsupportedFormatError";
    return "Exception";
}

std::string failureLogLine(const std::exception& failure) {
    return failureTypeName(failure) + std::string(failureLineSeparator) + failure.what();
}

} // namespace tarnwick
