/*
 * Turns cell text into 32-bit integers. parseCellInteger accepts only text that is one whole
 * decimal number, and the two helpers choose one side of the first blank before parsing it.
 */
#include "assets/CellParsers.h"

#include "assets/AssetsErrors.h"

#include <charconv>
#include <string>

namespace tarnwick {

int32_t parseCellInteger(std::string_view text) {
    std::string_view digits = text;
    // A single leading plus is stripped because from_chars rejects it, and "+-5" is then refused
    // below.
    const bool plus = !digits.empty() && digits.front() == '+';
    if (plus)
        digits.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool whole =
        !digits.empty() && error == std::errc{} && end == digits.data() + digits.size();
    if (!whole || (plus && digits.front() == '-'))
        throw CellTextError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

int32_t numberBeforeBlank(std::string_view text) {
    const std::size_t blank = text.find(' ');
    return parseCellInteger(blank == std::string_view::npos ? text : text.substr(0, blank));
}

int32_t numberAfterBlank(std::string_view text) {
    const std::size_t blank = text.find(' ');
    return parseCellInteger(blank == std::string_view::npos ? text : text.substr(blank + 1));
}

} // namespace tarnwick
