#pragma once

#include "assets/FileSystem.h"
#include "assets/ObjectInfo.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tarnwick {

// The file beside `serializedFile` that a streamed range names: the last component of the stored
// path ("sharedassets0.assets.resS", or "CAB-x.resS" of "archive:/CAB-x/CAB-x.resS").
std::filesystem::path companionPath(const std::filesystem::path& serializedFile,
                                    std::string_view storedPath);

// The bytes of a streamed range, from its companion. Throws FileIoError naming the companion when
// it is missing or unreadable, and DamagedFileError naming it, its size and the range when the
// range does not lie inside it.
std::vector<uint8_t> readStreamedRange(FileSystem& disk,
                                       const std::filesystem::path& serializedFile,
                                       const StreamedRange& range);

} // namespace tarnwick
