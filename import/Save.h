#pragma once

#include "assets/FileSystem.h"
#include "import/SaveNames.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tarnwick {

// Texts of the save command's dialog and its overwrite question.
inline constexpr std::string_view saveDialogTitle = "Select name for new assets-file";
// The dialog has one filter entry: description "*.assets", pattern "*.assets".
inline constexpr std::string_view saveDialogFilterDescription = "*.assets";
inline constexpr std::string_view saveDialogFilterPattern = "*.assets";
inline constexpr std::string_view saveQuestionCaption = "Tarnwick";
inline constexpr std::string_view saveQuestionText =
    "The file already exists! Replace the file?\r\nФайл уже существует! Заменить файл?";
inline constexpr std::string_view saveDoneMessage = "DONE!";

// Writes `bytes` to the temporary of `target` (saveTemporaryPath), created new and on the disk
// before it returns, and returns its path. A regular file already there was left by a save that
// stopped and is removed first; a link or folder there is refused (FileIoError naming it), and a
// link is never written through.
std::filesystem::path writeSaveTemporary(FileSystem& disk, const std::filesystem::path& target,
                                         std::span<const uint8_t> bytes);

// Writes the whole image to `target`, creating or replacing it. A symbolic link is followed: the
// file it points to gets the image and the link stays. A save of several files that a crash
// interrupted at that file is finished first (finishInterruptedSave). The bytes go to a temporary
// file beside that file first and replace it only once they are all written and flushed, so a
// failure (disk full, no permission, target is a folder) leaves the old file as it was. A replaced
// file keeps its permission bits and, where the process may set them, its owner and group; an
// existing file the process may not write is refused before anything is written, although the
// folder would allow replacing it. Throws FileIoError naming the target; the image is only read.
void saveAssetsImage(FileSystem& disk, const std::filesystem::path& target,
                     std::span<const uint8_t> image);

} // namespace tarnwick
