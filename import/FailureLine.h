#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tarnwick {

// The text between the failure's type name and its message in the import's log line.
inline constexpr std::string_view failureLineSeparator = " поднята ошибка, с сообщением : ";

// The class name of a failure as the log shows it: "FileIoError", "CellTextError",
// "DamagedFileError", "UnsupportedFormatError", or "Exception" for anything else.
std::string failureTypeName(const std::exception& failure);

// One log line for a failed import: type name, separator, message.
std::string failureLogLine(const std::exception& failure);

} // namespace tarnwick
