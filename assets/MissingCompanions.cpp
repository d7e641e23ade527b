/*
 * Finds the companion files that an opened file's streamed entries read from but that are absent
 * beside it, and turns them into log lines. Two kinds of entry source feed one counting loop. A
 * file read through its model asks each Texture2D and AudioClip entry for its streamed range. A
 * file read through its table asks only its AudioClip entries, and only from Unity 5 on.
 * missingAmong checks the disk once per distinct companion name and counts the entries per missing
 * name in the order of first use. openProblemLines puts the listing's own problems first and adds
 * companion lines only for a plain file that was opened.
 */
#include "assets/MissingCompanions.h"

#include "assets/ClassIds.h"
#include "assets/Classifier.h"
#include "assets/Companions.h"
#include "assets/ModelObjects.h"
#include "assets/ObjectRow.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

namespace tarnwick {

namespace {

// The companion the entry streams from; none for an entry that streams nothing or is unreadable.
std::optional<std::string> streamedCompanionOf(std::span<const uint8_t> image,
                                               const SerializedFile& file, int32_t entryNumber) {
    // A runtime_error while reading the entry's layout turns into "no companion", so one
    // unreadable entry does not stop the scan of the others.
    try {
        const std::optional<StreamedRange> range = streamedRangeOf(image, file, entryNumber);
        if (!range)
            return std::nullopt;
        // Only the last path component is kept, so the companion is looked for beside the
        // serialized file whatever folder the stored path names.
        return std::string(lastPathComponent(range->path));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// The companion a Unity 5 clip of a table-read file streams from; none for every other entry.
std::optional<std::string> tableCompanionOf(std::span<const uint8_t> image,
                                            const TableLocation& table, int32_t entryIndex) {
    // Only AudioClip entries are asked for a streamed range; textures of a table-read file are
    // never looked at here.
    if (decodeEntry(image, table, entryIndex).entryClassId != ClassId::audioClip)
        return std::nullopt;
    try {
        const std::optional<StreamedRange> range = tableStreamedRange(image, table, entryIndex);
        if (!range)
            return std::nullopt;
        return std::string(lastPathComponent(range->path));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// Counts, for entries 1 to `count`, the companions `companionOf` names that are not beside
// `serializedFile`, in the order of their first use.
template <typename CompanionOf>
std::vector<MissingCompanion> missingAmong(int32_t count, CompanionOf companionOf,
                                           const std::filesystem::path& serializedFile,
                                           FileSystem& disk) {
    std::vector<MissingCompanion> missing;
    // Caches, per companion name, whether the disk has it, so each name costs one exists call
    // however many entries share it.
    std::map<std::string, bool, std::less<>> present;
    for (int32_t entry = 1; entry <= count; ++entry) {
        const std::optional<std::string> name = companionOf(entry);
        if (!name)
            continue;
        auto known = present.find(*name);
        if (known == present.end())
            known = present.emplace(*name, disk.exists(companionPath(serializedFile, *name))).first;
        if (known->second)
            continue;
        // missing is searched linearly to keep the order of first use: entries naming a, b, a with
        // both absent give [a with 2 entries, b with 1].
        auto found = std::ranges::find(missing, *name, &MissingCompanion::name);
        if (found == missing.end())
            found = missing.insert(missing.end(), MissingCompanion{*name, 0});
        ++found->entries;
    }
    return missing;
}

} // namespace

std::vector<MissingCompanion> missingCompanions(std::span<const uint8_t> image,
                                                const SerializedFile& file,
                                                const std::filesystem::path& serializedFile,
                                                FileSystem& disk) {
    const auto companionOf = [&](int32_t entry) -> std::optional<std::string> {
        // Entries are 1-based and count is objects.size(), so entry - 1 always indexes inside
        // objects.
        const int32_t classId = file.objects[static_cast<std::size_t>(entry) - 1].classId;
        if (classId != ClassId::texture2D && classId != ClassId::audioClip)
            return std::nullopt;
        return streamedCompanionOf(image, file, entry);
    };
    return missingAmong(static_cast<int32_t>(file.objects.size()), companionOf, serializedFile,
                        disk);
}

std::vector<MissingCompanion> missingTableCompanions(std::span<const uint8_t> image,
                                                     const TableLocation& table,
                                                     const std::filesystem::path& serializedFile,
                                                     FileSystem& disk) {
    // Table-read files before Unity 5 keep no clip in a companion, so there is nothing to look
    // for.
    if (!table.unityVersion.atLeast(5))
        return {};
    const auto companionOf = [&](int32_t entry) { return tableCompanionOf(image, table, entry); };
    return missingAmong(table.readableCount, companionOf, serializedFile, disk);
}

// Picks the wording by count: 1 gives "1 entry keeps its data", 13 gives "13 entries keep their
// data".
std::string missingCompanionLine(std::string_view logName, const MissingCompanion& missing) {
    const std::string entries = missing.entries == 1
                                    ? std::string("1 entry keeps its")
                                    : std::to_string(missing.entries) + " entries keep their";
    return std::string(logName) + ": the companion file " + missing.name + " is missing; " +
           entries + " data in it, which cannot be read until the file is put beside it";
}

std::vector<std::string> openProblemLines(std::span<const uint8_t> image,
                                          const ListedImage& listing,
                                          const std::filesystem::path& path, FileSystem& disk) {
    const std::string logName = path.string();
    std::vector<std::string> lines;
    for (const std::string& problem : listingProblems(listing))
        lines.push_back(problemLogLine(logName, problem));
    // A container lists other files rather than entries, and a file that was not opened has no
    // rows to read, so only the listing's problems are returned.
    if (listing.isContainer() || !listing.opened)
        return lines;
    const TableLocation table = leadingTable(listing);
    // A model on the leading table means the file was read through its type model; otherwise its
    // entries are decoded through the object table.
    const std::vector<MissingCompanion> missing =
        table.model ? missingCompanions(image, *table.model, path, disk)
                    : missingTableCompanions(image, table, path, disk);
    for (const MissingCompanion& companion : missing)
        lines.push_back(missingCompanionLine(logName, companion));
    return lines;
}

} // namespace tarnwick
