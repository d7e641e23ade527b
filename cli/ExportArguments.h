#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// The arguments of an export command: files, options with a value and plain flags.
struct ExportArguments {
    std::vector<std::string> files;
    std::optional<std::string> out;
    std::optional<std::string> rows;
    std::optional<std::string> row;
    std::optional<std::string> classId;
    std::optional<std::string> match;
    std::optional<std::string> manifestOut;
    bool noConvert = false;
    bool legacy = false;
    bool noFontFix = false;
};

// Parses `args`, accepting only the options named in `allowed` ("--out", "--legacy", ...) and
// at most `maxFiles` file names. Returns nothing and explains why in `problem` when the
// arguments do not fit.
std::optional<ExportArguments> parseExportArguments(std::span<const std::string_view> args,
                                                    std::span<const std::string_view> allowed,
                                                    std::size_t maxFiles, std::string& problem);

} // namespace tarnwick::cli
