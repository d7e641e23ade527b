/*
 * Saves an image by writing a temporary file beside the real target and renaming it over the
 * target. saveAssetsImage first finishes any interrupted multi-file save and follows links. It
 * then refuses an unwritable existing file, writes and syncs the temporary, copies permissions
 * onto it, replaces the target and syncs the folder. Any disk error removes the temporary and is
 * reported as one message naming the target.
 */
#include "import/Save.h"

#include "assets/AssetsErrors.h"
#include "import/SaveJournal.h"

#include <string>

namespace tarnwick {

std::filesystem::path writeSaveTemporary(FileSystem& disk, const std::filesystem::path& target,
                                         std::span<const uint8_t> bytes) {
    // createNewFile makes a new file, so a leftover temporary must go first.
    removeStaleTemporary(disk, target);
    const std::filesystem::path temporary = saveTemporaryPath(target);
    disk.createNewFile(temporary, bytes);
    // Synced before returning, so a later rename never puts unwritten data in place.
    disk.syncFile(temporary);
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
        // Errors from journal recovery or link following are reworded through saveFailed.
        finishInterruptedSave(disk, target);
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
        writeSaveTemporary(disk, file, image);
        // Permissions go onto the temporary before the rename, so the replaced file keeps them.
        if (replacing)
            disk.copyPermissions(file, temporary);
        disk.replaceFile(temporary, file);
        // Syncing the folder makes the rename itself durable.
        disk.syncFolder(file.parent_path());
    } catch (const FileIoError& cause) {
        try {
            // Only a regular file at the temporary's name is removed; cleanup errors are swallowed
            // so that the original cause is the one reported.
            if (disk.entryAt(temporary) == PathEntry::file)
                disk.removeFile(temporary);
        } catch (const FileIoError&) {
            // The save has failed already; a leftover temporary file does not change that.
        }
        saveFailed(target, cause);
    }
}

} // namespace tarnwick
