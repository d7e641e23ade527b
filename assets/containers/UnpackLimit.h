#pragma once

// How much unpacked data one open may hold: a limit the user sets (the command line's
// --unpack-limit, the TARNWICK_UNPACK_LIMIT environment variable of both front ends) or half of
// the machine's memory, and the error text that names it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

inline constexpr std::string_view unpackLimitVariable = "TARNWICK_UNPACK_LIMIT";

// Half of the machine's physical memory.
uint64_t defaultUnpackLimit();

// A size in bytes: digits, optionally followed by K, M, G or T (binary multiples, an optional
// trailing "B" or "iB"). None for any other text, zero, or a size beyond 64 bits.
std::optional<uint64_t> parseByteSize(std::string_view text);

// The limit TARNWICK_UNPACK_LIMIT sets, or the default when it is unset or empty. Throws
// CellTextError naming the variable when its text is no size.
uint64_t unpackLimitFromEnvironment();

// A size as a user would write it back: "256M" for 268435456, the bytes when not a whole multiple.
std::string byteSizeText(uint64_t bytes);

// The end of every message about an expansion the limit stopped: the limit and how to raise it.
std::string unpackLimitAdvice(uint64_t limit);

} // namespace tarnwick
