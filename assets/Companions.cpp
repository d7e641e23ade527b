/*
 * Reads streamed ranges from companion files beside a serialized file. The stored path is cut to
 * its last component and joined to the serialized file's folder. That file is read whole through
 * FileSystem, and the range is copied out after a bounds check. DiskCompanions keeps the last file
 * it read, so consecutive ranges of one companion load it once.
 */
#include "assets/Companions.h"

#include "assets/AssetsErrors.h"

#include <utility>

namespace tarnwick {

DiskCompanions::DiskCompanions(FileSystem& disk, std::filesystem::path serializedFile)
    : disk_(disk), serializedFile_(std::move(serializedFile)) {}

std::vector<uint8_t> DiskCompanions::read(const StreamedRange& range) {
    const std::filesystem::path path = companionPath(serializedFile_, range.path);
    // An empty cachedPath_ means nothing is cached yet. A different path replaces the cache, so
    // alternating between two companions rereads each one.
    if (path != cachedPath_ || cachedPath_.empty()) {
        // An empty stored path counts as missing.
        if (range.path.empty() || !disk_.exists(path))
            throw FileIoError("the companion file " + path.string() + " (named '" + range.path +
                              "') is missing");
        cachedBytes_ = disk_.readFile(path);
        cachedPath_ = path;
    }
    return cutStreamedRange(cachedBytes_, range, "the companion file " + path.string());
}

std::string_view lastPathComponent(std::string_view storedPath) {
    // Trailing zero bytes are trimmed first so they never end up in the file name.
    while (!storedPath.empty() && storedPath.back() == '\0')
        storedPath.remove_suffix(1);
    const std::size_t slash = storedPath.find_last_of("/\\");
    return slash == std::string_view::npos ? storedPath : storedPath.substr(slash + 1);
}

std::filesystem::path companionPath(const std::filesystem::path& serializedFile,
                                    std::string_view storedPath) {
    return serializedFile.parent_path() / std::string(lastPathComponent(storedPath));
}

std::vector<uint8_t> cutStreamedRange(std::span<const uint8_t> companion,
                                      const StreamedRange& range,
                                      const std::string& companionLabel) {
    // The check compares size with the companion size minus offset, so offset plus size cannot
    // overflow. An offset equal to the companion size with size 0 gives an empty vector.
    if (range.offset > companion.size() || range.size > companion.size() - range.offset)
        throw DamagedFileError(companionLabel + " (" + std::to_string(companion.size()) +
                               " bytes) is shorter than the range " + std::to_string(range.offset) +
                               " + " + std::to_string(range.size));
    const auto first = companion.begin() + static_cast<std::ptrdiff_t>(range.offset);
    return {first, first + static_cast<std::ptrdiff_t>(range.size)};
}

std::vector<uint8_t> readStreamedRange(FileSystem& disk,
                                       const std::filesystem::path& serializedFile,
                                       const StreamedRange& range) {
    DiskCompanions companions(disk, serializedFile);
    return companions.read(range);
}

} // namespace tarnwick
