/*
 * Works out how many bytes of unpacked data one open may hold, and formats that limit back for
 * messages. When the environment variable is unset or empty, the limit is half the machine's
 * physical memory. Otherwise its text is parsed by parseByteSize, which reads digits and then an
 * optional binary unit. byteSizeText reverses that parse, and unpackLimitAdvice builds the message
 * tail around it. unitPower, parseByteSize and byteSizeText all share one table of unit letters,
 * so a letter's position decides its power.
 */
#include "assets/containers/UnpackLimit.h"

#include "assets/AssetsErrors.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>

#include <unistd.h>

namespace tarnwick {

namespace {

// A letter's index plus one is its power of 1024, so 'M' at index 1 means 1024², in both parsing
// and formatting.
constexpr std::array<char, 4> unitLetters = {'K', 'M', 'G', 'T'};

// The power of 1024 a unit names (0 for none); none for a text that is no unit.
std::optional<int> unitPower(std::string_view unit) {
    // No unit, or a bare "B", means plain bytes.
    if (unit.empty() || unit == "B")
        return 0;
    // The letter is case-insensitive, so "8g" and "8G" both parse.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(unit.front())));
    const std::string_view tail = unit.substr(1);
    // After the letter only nothing, "B" or "iB" may follow, so "8GB" and "8GiB" are accepted but
    // "8Gx" is not.
    if (!tail.empty() && tail != "B" && tail != "iB")
        return std::nullopt;
    for (std::size_t i = 0; i < unitLetters.size(); ++i)
        if (unitLetters[i] == letter)
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

} // namespace

uint64_t defaultUnpackLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    // Used when sysconf cannot report memory: 4 << 30 bytes, which is 4 GiB.
    constexpr uint64_t fallback = uint64_t{4} << 30;
    if (pages <= 0 || pageSize <= 0)
        return fallback;
    // Halving the page count before multiplying rounds an odd count down. For example, 7 pages of
    // 4096 bytes give 3 × 4096 = 12288.
    return static_cast<uint64_t>(pages) / 2 * static_cast<uint64_t>(pageSize);
}

std::optional<uint64_t> parseByteSize(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text that does not start with a digit is rejected, as are digits beyond 64 bits and an
    // explicit zero.
    if (error != std::errc{} || end == text.data() || value == 0)
        return std::nullopt;
    // Whatever follows the digits must be a unit. For "256M" the tail "M" gives power 2.
    const std::optional<int> power = unitPower(text.substr(std::size_t(end - text.data())));
    if (!power)
        return std::nullopt;
    for (int i = 0; i < *power; ++i) {
        // The bound is checked before each multiply so the value never wraps. "16777216T" is 2^24
        // × 2^40, which needs 65 bits, so it yields none.
        if (value > std::numeric_limits<uint64_t>::max() / 1024)
            return std::nullopt;
        value *= 1024;
    }
    return value;
}

uint64_t unpackLimitFromEnvironment() {
    const std::string name(unpackLimitVariable);
    const char* text = std::getenv(name.c_str());
    // An empty value counts as unset rather than as an error.
    if (text == nullptr || *text == '\0')
        return defaultUnpackLimit();
    if (const std::optional<uint64_t> limit = parseByteSize(text))
        return *limit;
    throw CellTextError(name + "='" + text + "' is not a size such as 256M or 8G");
}

std::string byteSizeText(uint64_t bytes) {
    int power = 0;
    uint64_t value = bytes;
    // Divides only while the value stays a whole multiple, stopping at T. 268435456 becomes
    // "256M", while 1536 stays "1536" because 1536 % 1024 is 512.
    while (value >= 1024 && value % 1024 == 0 && power < static_cast<int>(unitLetters.size())) {
        value /= 1024;
        ++power;
    }
    return std::to_string(value) + (power == 0 ? "" : std::string(1, unitLetters[power - 1]));
}

std::string unpackLimitAdvice(uint64_t limit) {
    return "more than the limit of " + std::to_string(limit) + " bytes (" + byteSizeText(limit) +
           ") for unpacked data; raise it with --unpack-limit SIZE or the " +
           std::string(unpackLimitVariable) + " environment variable, e.g. " +
           byteSizeText(limit * 2 > limit ? limit * 2 : limit);
}

} // namespace tarnwick
