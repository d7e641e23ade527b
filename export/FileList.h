#pragma once

#include "assets/FileSystem.h"

#include <filesystem>
#include <span>
#include <string>

namespace tarnwick {

// The file list: every FILENAME cell in list order, each followed by CR LF.
std::string fileListText(std::span<const std::string> filenameCells);

// assetsBaseName + ".FileList.txt" in the folder of the opened assets file.
std::filesystem::path fileListPath(const std::filesystem::path& assetsFilePath);

// "Save FileList in *.filelist.txt": writes the list beside the opened assets file, replacing an
// earlier one, and returns the log line that says where it went.
std::string saveFileList(FileSystem& fileSystem, const std::filesystem::path& assetsFilePath,
                         std::span<const std::string> filenameCells);

} // namespace tarnwick
