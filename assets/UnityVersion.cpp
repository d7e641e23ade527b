/*
 * Parses a version string from left to right with two helpers that consume the front of a
 * string_view: takeNumber for digits and takeDot for a separator. parse stops at the first missing
 * dot, so the later fields keep their default of 0.
 */
#include "assets/UnityVersion.h"

#include <cctype>
#include <tuple>

namespace tarnwick {

namespace {

// Digits at the front of `text`, consumed; 0 when there are none. Stops before a value overflows.
int takeNumber(std::string_view& text) {
    int value = 0;
    std::size_t used = 0;
    // The value < 100000000 test stops before one more digit could overflow an int; the remaining
    // digits stay unconsumed.
    while (used < text.size() && std::isdigit(static_cast<unsigned char>(text[used])) &&
           value < 100000000) {
        value = value * 10 + (text[used] - '0');
        ++used;
    }
    text.remove_prefix(used);
    return value;
}

bool takeDot(std::string_view& text) {
    if (text.empty() || text.front() != '.')
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

UnityVersion UnityVersion::parse(std::string_view text) {
    UnityVersion version;
    version.major = takeNumber(text);
    if (!takeDot(text))
        return version;
    version.minor = takeNumber(text);
    if (!takeDot(text))
        return version;
    version.patch = takeNumber(text);
    // For "2018.1.6f1", once patch 6 is read, "f1" gives type 'f' and build 1.
    if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.front()))) {
        version.type = text.front();
        text.remove_prefix(1);
        version.build = takeNumber(text);
    }
    return version;
}

} // namespace tarnwick
