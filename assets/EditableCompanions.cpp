/*
 * Keeps each companion file in memory once loaded, keyed by the last component of its stored path,
 * and applies reads, overwrites and appends to that copy. Every public call goes through held,
 * which loads through the subclass's load only on a key's first use, so later reads see earlier
 * edits. replace and append mark the copy changed, which changed and anyChanged report; reset
 * drops every copy so the next use loads afresh. The disk subclass loads the file found beside its
 * serialized file.
 */
#include "assets/EditableCompanions.h"

#include "assets/AssetsErrors.h"

#include <utility>

namespace tarnwick {

// An empty key throws before any load. A new entry starts unchanged, and the returned reference
// survives later insertions because std::map never moves its nodes.
EditableCompanions::Held& EditableCompanions::held(std::string_view storedPath) {
    const std::string key(lastPathComponent(storedPath));
    if (key.empty())
        throw FileIoError("an object names no companion file (its stored path is empty)");
    auto found = held_.find(key);
    if (found == held_.end())
        found = held_.emplace(key, Held{load(storedPath), false}).first;
    return found->second;
}

std::vector<uint8_t> EditableCompanions::read(const StreamedRange& range) {
    return cutStreamedRange(held(range.path).bytes, range,
                            "the companion file " + std::string(lastPathComponent(range.path)));
}

std::span<const uint8_t> EditableCompanions::bytes(std::string_view storedPath) {
    return held(storedPath).bytes;
}

void EditableCompanions::replace(std::string_view storedPath, uint64_t offset,
                                 std::span<const uint8_t> replacement) {
    Held& companion = held(storedPath);
    // Testing offset first keeps size - offset from wrapping: with 100 bytes, offset 90 and 20
    // replacement bytes, 20 > 10 throws and nothing is copied.
    if (offset > companion.bytes.size() || replacement.size() > companion.bytes.size() - offset)
        throw DamagedFileError("the companion file " + std::string(lastPathComponent(storedPath)) +
                               " (" + std::to_string(companion.bytes.size()) +
                               " bytes) is shorter than the range " + std::to_string(offset) +
                               " + " + std::to_string(replacement.size()));
    std::copy(replacement.begin(), replacement.end(),
              companion.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    companion.changed = true;
}

uint64_t EditableCompanions::append(std::string_view storedPath, std::span<const uint8_t> data,
                                    std::size_t alignment) {
    Held& companion = held(storedPath);
    // With 37 bytes held and alignment 16, 37 % 16 = 5 gives 11 zeros and the data starts at 48;
    // with 32 bytes, (16 - 0) % 16 gives none.
    const std::size_t padding = (alignment - companion.bytes.size() % alignment) % alignment;
    companion.bytes.reserve(companion.bytes.size() + padding + data.size());
    companion.bytes.insert(companion.bytes.end(), padding, 0);
    const uint64_t offset = companion.bytes.size();
    companion.bytes.insert(companion.bytes.end(), data.begin(), data.end());
    companion.changed = true;
    return offset;
}

// The spans point into the held bytes, so they last only until the next append, which may
// reallocate, or reset.
std::map<std::string, std::span<const uint8_t>> EditableCompanions::changed() const {
    std::map<std::string, std::span<const uint8_t>> result;
    for (const auto& [name, companion] : held_)
        if (companion.changed)
            result.emplace(name, companion.bytes);
    return result;
}

bool EditableCompanions::anyChanged() const {
    for (const auto& entry : held_)
        if (entry.second.changed)
            return true;
    return false;
}

void EditableCompanions::reset() {
    held_.clear();
}

DiskEditableCompanions::DiskEditableCompanions(FileSystem& disk,
                                               std::filesystem::path serializedFile)
    : disk_(disk), serializedFile_(std::move(serializedFile)) {}

std::vector<uint8_t> DiskEditableCompanions::load(std::string_view storedPath) {
    // Checking existence first makes a missing companion a FileIoError naming both the resolved
    // path and the stored name.
    const std::filesystem::path path = companionPath(serializedFile_, storedPath);
    if (!disk_.exists(path))
        throw FileIoError("the companion file " + path.string() + " (named '" +
                          std::string(storedPath) + "') is missing");
    return disk_.readFile(path);
}

} // namespace tarnwick
