/*
 * Decides whether a cell's UTF-8 text contains a search text, choosing the cheapest comparison
 * that still gives the right answer. A matcher is built once per search text and case setting, and
 * then `matches` is called for each cell. Case-sensitive searches and ASCII-only search texts are
 * compared byte by byte. Any other search text converts each cell to a QString.
 */
#include "CellMatcher.h"

#include <algorithm>

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An ASCII-only needle can never match inside a multi-byte UTF-8 sequence, because every byte of
// such a sequence is 0x80 or above and lowerAscii leaves it unchanged.
bool containsIgnoringAsciiCase(std::string_view text, std::string_view needle) {
    const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                   [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
    return found != text.end();
}

} // namespace

CellMatcher::CellMatcher(const QString& needle, bool matchCase)
    : needle_(needle), utf8Needle_(needle.toStdString()), matchCase_(matchCase) {
    // The needle counts as ASCII when each of its UTF-8 bytes is below 0x80, so an empty needle
    // counts as ASCII too.
    asciiNeedle_ = std::all_of(utf8Needle_.begin(), utf8Needle_.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool CellMatcher::matches(std::string_view cell) const {
    // An empty needle matches nothing, even an empty cell.
    if (needle_.isEmpty() || cell.empty())
        return false;
    if (matchCase_)
        return cell.find(utf8Needle_) != std::string_view::npos;
    if (asciiNeedle_)
        return containsIgnoringAsciiCase(cell, utf8Needle_);
    return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()))
        .contains(needle_, Qt::CaseInsensitive);
}
