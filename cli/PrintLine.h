#pragma once

#include "assets/PrintableText.h"

#include <ostream>
#include <string_view>

namespace tarnwick::cli {

// Writes one line of text that may hold what a file stores, its control characters written out.
inline void printLine(std::ostream& out, std::string_view line) {
    out << printableText(line) << '\n';
}

} // namespace tarnwick::cli
