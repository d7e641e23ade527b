#pragma once

#include <filesystem>
#include <string_view>

namespace tarnwick {

// The names a save gives the files it leaves beside its targets while it runs. Each is the
// target's name with a suffix of its own, so a file of that name is known to be a save's.

// Where the new bytes of `target` (the file a link points to, not the link) are written before
// they replace it: beside it, so the rename stays on one file system.
std::filesystem::path saveTemporaryPath(const std::filesystem::path& target);

// Where a replaced target waits until the whole save has succeeded.
std::filesystem::path saveBackupPath(const std::filesystem::path& target);

// The journal of a save of several files, beside the first of them (see SaveJournal.h).
std::filesystem::path saveJournalPath(const std::filesystem::path& firstTarget);

// The first target of the journal `path`; empty when `path` is not named as a journal.
std::filesystem::path targetOfSaveJournal(const std::filesystem::path& path);

// Whether a file name is one of the above, which no command takes as an input.
bool isSaveLeftover(std::string_view fileName);

} // namespace tarnwick
