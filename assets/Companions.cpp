#include "assets/Companions.h"

#include "assets/AssetsErrors.h"

#include <string>

namespace tarnwick {

std::filesystem::path companionPath(const std::filesystem::path& serializedFile,
                                    std::string_view storedPath) {
    const std::size_t slash = storedPath.find_last_of("/\\");
    const std::string_view name =
        slash == std::string_view::npos ? storedPath : storedPath.substr(slash + 1);
    return serializedFile.parent_path() / std::string(name);
}

std::vector<uint8_t> readStreamedRange(FileSystem& disk,
                                       const std::filesystem::path& serializedFile,
                                       const StreamedRange& range) {
    const std::filesystem::path path = companionPath(serializedFile, range.path);
    if (range.path.empty() || !disk.exists(path))
        throw FileIoError("the companion file " + path.string() + " (named '" + range.path +
                          "') is missing");
    std::vector<uint8_t> bytes = disk.readFile(path);
    if (range.offset > bytes.size() || range.size > bytes.size() - range.offset)
        throw DamagedFileError("the companion file " + path.string() + " (" +
                               std::to_string(bytes.size()) + " bytes) is shorter than the range " +
                               std::to_string(range.offset) + " + " + std::to_string(range.size));
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(range.offset + range.size),
                bytes.end());
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(range.offset));
    return bytes;
}

} // namespace tarnwick
