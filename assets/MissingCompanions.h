#pragma once

#include "assets/ContainerListing.h"
#include "assets/FileSystem.h"
#include "assets/SerializedFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// A companion file that entries of an opened file stream their data from and that is not beside
// the file.
struct MissingCompanion {
    std::string name;    // the file looked for beside it: "sharedassets0.assets.resS"
    int32_t entries = 0; // the entries whose data lies in it
};

// The companions that the textures and sounds of `file` (its bytes `image`, opened from
// `serializedFile`) stream from and that `disk` does not have beside it, in the order of their
// first use. An entry that cannot be read is passed over: the open reports it.
std::vector<MissingCompanion> missingCompanions(std::span<const uint8_t> image,
                                                const SerializedFile& file,
                                                const std::filesystem::path& serializedFile,
                                                FileSystem& disk);

// The same for a file read through its object table: the companions its Unity 5 clips (a file of
// Unity 5.0-5.4) stream from; none for older engines.
std::vector<MissingCompanion> missingTableCompanions(std::span<const uint8_t> image,
                                                     const TableLocation& table,
                                                     const std::filesystem::path& serializedFile,
                                                     FileSystem& disk);

// The log line that tells it: "level0: the companion file level0.resS is missing; 13 entries keep
// their data in it, which cannot be read until the file is put beside it".
std::string missingCompanionLine(std::string_view logName, const MissingCompanion& missing);

// What the open says is wrong with the file opened from `path` (its image and listing), as both
// front ends report it: a line per problem of the listing, then, for a plain file read through its
// model or its table, a line per companion its rows need that is missing beside it.
std::vector<std::string> openProblemLines(std::span<const uint8_t> image,
                                          const ListedImage& listing,
                                          const std::filesystem::path& path, FileSystem& disk);

} // namespace tarnwick
