#pragma once

#include "assets/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// Where extracted files go: `appFolder` + the object's relative path, which starts with the
// folder named after the assets file.
struct OutputFolder {
    std::filesystem::path appFolder;
    std::string assetsBaseName;
};

// Checks a relative path read from a FILENAME cell before anything is read or written at it.
// Object names come from the file, so the path is untrusted: it must start with the assets
// file's folder and a "/", and may not hold "..", a backslash, a ":" (drive letters) or start
// with "/". A "/" inside the name is fine: it makes subfolders inside the output folder.
// Throws CellTextError naming the path and the reason.
void checkRelativePath(const OutputFolder& folder, std::string_view relativePath);

// The full path of a relative path below `appFolder`.
std::filesystem::path outputPath(const OutputFolder& folder, std::string_view relativePath);

// The duplicate rule: `relativePath` when no file of that name exists below `appFolder`, else the
// first free of relativePath + "_2" … "_100". When all are taken, FileIoError naming the file:
// the existing files may be the user's edited ones and are never overwritten.
std::string chooseFreeRelativePath(FileSystem& fileSystem, const OutputFolder& folder,
                                   std::string_view relativePath);

// The highest numbering suffix the duplicate rule tries.
inline constexpr int lastDuplicateSuffix = 100;

} // namespace tarnwick
