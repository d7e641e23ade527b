#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// Takes "--unpack-limit SIZE" (or "--unpack-limit=SIZE") out of `args`, wherever it stands, and
// returns the limit it sets; without it, the one TARNWICK_UNPACK_LIMIT sets, else half of the
// memory. Throws UsageError for a size it cannot read.
uint64_t takeUnpackLimit(std::vector<std::string_view>& args);

} // namespace tarnwick::cli
