#include "assets/MissingCompanions.h"

#include "assets/ClassIds.h"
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
    try {
        const std::optional<StreamedRange> range = streamedRangeOf(image, file, entryNumber);
        if (!range)
            return std::nullopt;
        return std::string(lastPathComponent(range->path));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<MissingCompanion> missingCompanions(std::span<const uint8_t> image,
                                                const SerializedFile& file,
                                                const std::filesystem::path& serializedFile,
                                                FileSystem& disk) {
    std::vector<MissingCompanion> missing;
    std::map<std::string, bool, std::less<>> present;
    for (std::size_t i = 0; i < file.objects.size(); ++i) {
        const int32_t classId = file.objects[i].classId;
        if (classId != ClassId::texture2D && classId != ClassId::audioClip)
            continue;
        const std::optional<std::string> name =
            streamedCompanionOf(image, file, static_cast<int32_t>(i + 1));
        if (!name)
            continue;
        auto known = present.find(*name);
        if (known == present.end())
            known = present.emplace(*name, disk.exists(companionPath(serializedFile, *name))).first;
        if (known->second)
            continue;
        auto entry = std::ranges::find(missing, *name, &MissingCompanion::name);
        if (entry == missing.end())
            entry = missing.insert(missing.end(), MissingCompanion{*name, 0});
        ++entry->entries;
    }
    return missing;
}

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
    const TableLocation table = leadingTable(listing);
    if (!listing.isContainer() && table.model)
        for (const MissingCompanion& missing : missingCompanions(image, *table.model, path, disk))
            lines.push_back(missingCompanionLine(logName, missing));
    return lines;
}

} // namespace tarnwick
