/*
 * Pulls the unpack-limit option out of the argument list and reads its size with parseByteSize.
 * When the option is absent, it falls back to the environment.
 */
#include "cli/UnpackLimitOption.h"

#include "assets/AssetsErrors.h"
#include "assets/containers/UnpackLimit.h"
#include "cli/Failures.h"

#include <optional>
#include <string>

namespace tarnwick::cli {

namespace {

constexpr std::string_view option = "--unpack-limit";

uint64_t sizeOf(std::string_view text) {
    if (const std::optional<uint64_t> size = parseByteSize(text))
        return *size;
    throw UsageError(std::string(option) + " takes a size such as 256M or 8G, not '" +
                     std::string(text) + "'");
}

} // namespace

uint64_t takeUnpackLimit(std::vector<std::string_view>& args) {
    std::optional<uint64_t> limit;
    // i only moves past arguments that are kept, so after an erase the argument that slid into
    // place is checked too; when the option is given twice, the last one wins.
    for (std::size_t i = 0; i < args.size();) {
        const std::string_view arg = args[i];
        if (arg == option) {
            if (i + 1 == args.size())
                throw UsageError(std::string(option) + " needs a size such as 256M or 8G");
            limit = sizeOf(args[i + 1]);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else if (arg.starts_with(std::string(option) + "=")) {
            limit = sizeOf(arg.substr(option.size() + 1));
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (limit)
        return *limit;
    try {
        return unpackLimitFromEnvironment();
    } catch (const CellTextError& error) {
        // Errors in the environment value are reported as usage errors, like a bad option.
        throw UsageError(error.what());
    }
}

} // namespace tarnwick::cli
