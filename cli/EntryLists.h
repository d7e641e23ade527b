#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// One item of an entry list: a single entry (first == last) or a range "7-9".
struct EntryRange {
    int32_t first = 0;
    int32_t last = 0;
    bool contains(int32_t entry) const { return first <= entry && entry <= last; }
    bool isOneEntry() const { return first == last; }
};

// Entry numbers and ranges "3,7-9", in the order given, without expanding the ranges, so any
// range the text can hold costs nothing before it meets a list. Throws CellTextError for an
// item that is not a positive number or a range from a smaller to a larger one.
std::vector<EntryRange> parseEntryRanges(std::string_view text);

// The entry of a list that names exactly one; none for any other list.
std::optional<int32_t> singleEntry(const std::vector<EntryRange>& ranges);

// The entries of `ranges` in order, each range checked against a list of `listSize` entries
// before it is expanded; CellTextError naming the entry or range the list does not hold.
std::vector<int32_t> entriesInList(const std::vector<EntryRange>& ranges, std::size_t listSize);

} // namespace tarnwick::cli
