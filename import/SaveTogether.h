#pragma once

#include "assets/FileSystem.h"
#include "import/SaveNames.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tarnwick {

// One file of a save: where it goes and its bytes.
struct SavedFile {
    std::filesystem::path target;
    std::span<const uint8_t> bytes;
};

// Writes several files as one step: every file goes to a temporary file beside its target first
// (links followed, permissions of a replaced file kept, as saveAssetsImage does); only when all
// are written are the targets replaced, each old one kept aside until every rename has
// succeeded. If any step fails, the targets replaced so far are put back, new ones removed, and
// the temporaries deleted: every target is as it was. An existing target the process may not
// write is refused before anything is written. A journal beside the first target makes the
// renames complete across a crash too (SaveJournal.h); an interrupted save of the first target is
// finished before this one starts. Throws FileIoError naming the first target and the cause.
void saveFilesTogether(FileSystem& disk, std::span<const SavedFile> files);

} // namespace tarnwick
