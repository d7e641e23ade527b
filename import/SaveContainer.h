#pragma once

#include "assets/FileSystem.h"
#include "assets/containers/ContainerWriter.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace tarnwick {

// Rebuilds the container `original` (its bytes as opened) from `entries` and saves it to
// `target` the way an assets file is saved: into a temporary file beside the target first, which
// replaces it only once written whole, so any failure (of the rebuild or of the disk) leaves the
// target as it was. `target` may be the opened file itself, as `original` is held in memory.
void saveContainer(FileSystem& disk, const std::filesystem::path& target,
                   std::span<const uint8_t> original, std::span<const ContainerEntry> entries,
                   const ContainerWriteOptions& options = {});

} // namespace tarnwick
