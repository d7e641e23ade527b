#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// The arguments of an export command: one file, options with a value and plain flags.
struct ExportArguments {
    std::string file;
    std::optional<std::string> out;
    std::optional<std::string> rows;
    std::optional<std::string> row;
    bool noConvert = false;
    bool legacy = false;
    bool noFontFix = false;
};

// Parses `args`, accepting only the options named in `allowed` ("--out", "--legacy", ...).
// Returns nothing and explains why in `problem` when the arguments do not fit.
std::optional<ExportArguments> parseExportArguments(std::span<const std::string_view> args,
                                                    std::span<const std::string_view> allowed,
                                                    std::string& problem);

// Entry numbers "N,M-K" as 0-based row indexes in the order given, each below `rowCount`.
std::optional<std::vector<std::size_t>> parseRowList(std::string_view text, std::size_t rowCount,
                                                     std::string& problem);

} // namespace tarnwick::cli
