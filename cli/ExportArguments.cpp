/*
 * Parses the arguments of an export command in one pass from left to right. A word that does not
 * start with '-' is a file name. An allowed option is looked up first as a flag (flagSlot) and,
 * failing that, as an option taking the next argument (valueSlot). The first problem found stops
 * the pass, leaves its message in `problem` and returns nothing.
 */
#include "cli/ExportArguments.h"

#include <algorithm>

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
    if (option == "--class")
        return &parsed.classId;
    if (option == "--match")
        return &parsed.match;
    if (option == "--manifest-out")
        return &parsed.manifestOut;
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

} // namespace

std::optional<ExportArguments> parseExportArguments(std::span<const std::string_view> args,
                                                    std::span<const std::string_view> allowed,
                                                    std::size_t maxFiles, std::string& problem) {
    ExportArguments parsed;
    // A value option given twice keeps its last value, and a flag given twice just stays true.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" also starts with '-', so it is treated as an option, and refused unless
        // allowed, rather than taken as a file.
        if (!arg.starts_with("-")) {
            // With maxFiles 1 the second file name is refused; a caller passing SIZE_MAX accepts
            // any number.
            if (parsed.files.size() == maxFiles) {
                problem = "more than one file given: '" + std::string(arg) + "'";
                return std::nullopt;
            }
            parsed.files.emplace_back(arg);
            continue;
        }
        if (!isAllowed(allowed, arg)) {
            problem = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
        // Flags take no value, so they never consume the following argument.
        if (bool* flag = flagSlot(parsed, arg)) {
            *flag = true;
            continue;
        }
        // The option is the last argument, so there is no value for it to take.
        if (i + 1 == args.size()) {
            problem = "option '" + std::string(arg) + "' needs a value";
            return std::nullopt;
        }
        *valueSlot(parsed, arg) = std::string(args[++i]);
    }
    // Options given without any file are a usage problem too.
    if (parsed.files.empty()) {
        problem = "no file given";
        return std::nullopt;
    }
    return parsed;
}

} // namespace tarnwick::cli
