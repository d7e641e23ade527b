/*
 * Turns entry-list text such as "3,7-9" into ranges, and ranges into entry numbers.
 * parseEntryRanges splits the text on commas and hands each item to parseEntryRange. singleEntry
 * recognises a list that names one entry. entriesInList checks every range against a list size
 * before it expands any of them. Bad text and entries past the list throw CellTextError.
 */
#include "cli/EntryLists.h"

#include "assets/AssetsErrors.h"
#include "assets/CellParsers.h"

#include <string>

namespace tarnwick::cli {

namespace {

EntryRange parseEntryRange(std::string_view item) {
    // The search starts at index 1, so a leading '-' stays in the first number's text instead of
    // acting as the separator and leaving an empty first half.
    const std::size_t dash = item.find('-', 1);
    const int32_t first = parseCellInteger(item.substr(0, dash));
    const int32_t last =
        dash == std::string_view::npos ? first : parseCellInteger(item.substr(dash + 1));
    // Examples: "9-7" gives first 9 and last 7 and is refused; "0" is refused; "5" gives {5, 5}.
    if (first < 1 || last < first)
        throw CellTextError("'" + std::string(item) + "' is not an entry number or range");
    return {first, last};
}

std::string notInListMessage(const EntryRange& range, std::size_t listSize) {
    const std::string entries = " (" + std::to_string(listSize) + " entries)";
    if (range.isOneEntry())
        return "entry " + std::to_string(range.first) + " is not in the list" + entries;
    return "entries " + std::to_string(range.first) + "-" + std::to_string(range.last) +
           " are not all in the list" + entries;
}

} // namespace

std::vector<EntryRange> parseEntryRanges(std::string_view text) {
    std::vector<EntryRange> ranges;
    while (true) {
        const std::size_t comma = text.find(',');
        ranges.push_back(parseEntryRange(text.substr(0, comma)));
        if (comma == std::string_view::npos)
            return ranges;
        text.remove_prefix(comma + 1);
    }
}

std::optional<int32_t> singleEntry(const std::vector<EntryRange>& ranges) {
    if (ranges.size() != 1 || !ranges.front().isOneEntry())
        return std::nullopt;
    return ranges.front().first;
}

std::vector<int32_t> entriesInList(const std::vector<EntryRange>& ranges, std::size_t listSize) {
    // Every range is checked before any is expanded, so "1-2000000000" against a list of 10 throws
    // without growing the vector.
    for (const EntryRange& range : ranges)
        if (static_cast<std::size_t>(range.last) > listSize)
            throw CellTextError(notInListMessage(range, listSize));
    std::vector<int32_t> entries;
    // The counter is int64_t so that a range ending at INT32_MAX still stops instead of wrapping.
    // Duplicates and order are kept: "3,1-2,3" gives 3, 1, 2, 3.
    for (const EntryRange& range : ranges)
        for (int64_t entry = range.first; entry <= range.last; ++entry)
            entries.push_back(static_cast<int32_t>(entry));
    return entries;
}

} // namespace tarnwick::cli
