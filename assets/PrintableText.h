#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// Texts that reach a terminal or a log (cells, log lines, messages) may hold what a file stores:
// a name with a newline splits a tab-separated row, an escape sequence recolours the terminal.
// Control characters are written out instead: newline, carriage return and tab as "\n", "\r",
// "\t", the other C0 controls and DEL as "\x1B", the C1 controls (U+0080 to U+009F) as "\u009B".
// Everything else, valid or not as UTF-8, stays as it is.
bool hasControlCharacter(std::string_view text);
void appendPrintable(std::string& out, std::string_view text);
std::string printableText(std::string_view text);

} // namespace tarnwick
