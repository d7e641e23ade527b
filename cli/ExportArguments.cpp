#include "cli/ExportArguments.h"

#include <algorithm>
#include <charconv>

namespace tarnwick::cli {

namespace {

bool isAllowed(std::span<const std::string_view> allowed, std::string_view option) {
    return std::find(allowed.begin(), allowed.end(), option) != allowed.end();
}

std::optional<std::string>* valueSlot(ExportArguments& parsed, std::string_view option) {
    if (option == "--out")
        return &parsed.out;
    if (option == "--rows")
        return &parsed.rows;
    if (option == "--row")
        return &parsed.row;
    return nullptr;
}

bool* flagSlot(ExportArguments& parsed, std::string_view option) {
    if (option == "--no-convert")
        return &parsed.noConvert;
    if (option == "--legacy")
        return &parsed.legacy;
    if (option == "--no-font-fix")
        return &parsed.noFontFix;
    return nullptr;
}

std::optional<std::size_t> entryNumber(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ExportArguments> parseExportArguments(std::span<const std::string_view> args,
                                                    std::span<const std::string_view> allowed,
                                                    std::string& problem) {
    ExportArguments parsed;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!arg.starts_with("-")) {
            if (haveFile) {
                problem = "more than one file given: '" + std::string(arg) + "'";
                return std::nullopt;
            }
            parsed.file = arg;
            haveFile = true;
            continue;
        }
        if (!isAllowed(allowed, arg)) {
            problem = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
        if (bool* flag = flagSlot(parsed, arg)) {
            *flag = true;
            continue;
        }
        if (i + 1 == args.size()) {
            problem = "option '" + std::string(arg) + "' needs a value";
            return std::nullopt;
        }
        *valueSlot(parsed, arg) = std::string(args[++i]);
    }
    if (!haveFile) {
        problem = "no file given";
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::vector<std::size_t>> parseRowList(std::string_view text, std::size_t rowCount,
                                                     std::string& problem) {
    std::vector<std::size_t> rows;
    while (true) {
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view part = text.substr(0, comma);
        const std::size_t dash = part.find('-');
        const auto first = entryNumber(part.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : entryNumber(part.substr(dash + 1));
        if (!first || !last || *first < 1 || *last < *first || *last > rowCount) {
            problem = "'" + std::string(part) + "' is not an entry number or range from 1 to " +
                      std::to_string(rowCount);
            return std::nullopt;
        }
        for (std::size_t entry = *first; entry <= *last; ++entry)
            rows.push_back(entry - 1);
        if (comma == text.size())
            return rows;
        text.remove_prefix(comma + 1);
    }
}

} // namespace tarnwick::cli
