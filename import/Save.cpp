#include "import/Save.h"

#include "assets/AssetsErrors.h"

#include <string>

namespace tarnwick {

std::filesystem::path saveTemporaryPath(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tarnwick-saving";
    return temporary;
}

namespace {

[[noreturn]] void saveFailed(const std::filesystem::path& target, const FileIoError& cause) {
    throw FileIoError("The assets file was not saved to \"" + target.string() +
                      "\"; a file already there is unchanged. " + cause.what());
}

} // namespace

void saveAssetsImage(FileSystem& disk, const std::filesystem::path& target,
                     std::span<const uint8_t> image) {
    std::filesystem::path file;
    try {
        file = disk.followLinks(target);
    } catch (const FileIoError& cause) {
        saveFailed(target, cause);
    }
    const bool replacing = disk.exists(file);
    if (replacing && !disk.mayWrite(file))
        throw FileIoError("The assets file was not saved to \"" + target.string() +
                          "\": you may not write the file \"" + file.string() +
                          "\", so it is left as it is. Save under another name.");
    const std::filesystem::path temporary = saveTemporaryPath(file);
    try {
        disk.writeFile(temporary, image);
        if (replacing)
            disk.copyPermissions(file, temporary);
        disk.replaceFile(temporary, file);
    } catch (const FileIoError& cause) {
        try {
            if (disk.exists(temporary))
                disk.removeFile(temporary);
        } catch (const FileIoError&) {
            // The save has failed already; a leftover temporary file does not change that.
        }
        saveFailed(target, cause);
    }
}

} // namespace tarnwick
