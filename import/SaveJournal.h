#pragma once

#include "assets/FileSystem.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// A save of several files (a player file and its companions) replaces them by renames, one file
// after another; a crash between two renames would leave some new files beside some old ones.
// A journal beside the first target makes the save one step across a crash:
//
// 1. the journal is created listing every target, in the state "writing", and put on the disk;
// 2. every new file is written to its temporary (saveTemporaryPath) and put on the disk;
// 3. the journal is replaced by one in the state "renaming" (written to its own temporary, then
//    renamed over it): from here on every new file can be put in place;
// 4. each old target is set aside (saveBackupPath) and its temporary renamed over it;
// 5. the set-aside files are removed, then the journal.
//
// The next open or save of the first target finishes a save that a crash interrupted
// (finishInterruptedSave): in the state "renaming" it rolls forward — every temporary still there
// is renamed over its target, then the set-aside files and the journal are removed: the whole new
// set. In the state "writing" (or a journal cut short) no target was touched: the temporaries and
// the journal are removed: the whole old set. A save that fails with an error in step 4 moves the
// new files back to their temporaries and the old ones back in place, each state on the way again
// one the roll forward completes, and only then removes the journal and the temporaries.

enum class SaveJournalState { writing, renaming };

struct SaveJournal {
    SaveJournalState state = SaveJournalState::writing;
    std::vector<std::filesystem::path> targets; // full paths, links followed
};

// The journal's text, each target written as a path relative to `folder` (the journal's own).
std::string saveJournalText(const std::filesystem::path& folder, const SaveJournal& journal);

// The journal of a text, the targets as full paths below `folder`; none when the text is not a
// whole journal (the save stopped while writing it, or it is no journal at all).
std::optional<SaveJournal> readSaveJournal(const std::filesystem::path& folder,
                                           const std::string& text);

// Writes `journal` to `path`, created new or replacing the journal there through its temporary,
// and puts it on the disk.
void writeSaveJournal(FileSystem& disk, const std::filesystem::path& path,
                      const SaveJournal& journal);

// Completes or clears away a save of `file` that a crash interrupted, as said above; a temporary
// of `file` without a journal (a save of that file alone stopped while writing it) is removed.
// Only regular files with the save's own names are touched: a link or folder at such a name is
// refused with a FileIoError naming it.
void finishInterruptedSave(FileSystem& disk, const std::filesystem::path& file);

// Removes the temporary of `target` left by a save that stopped; refuses anything but a regular
// file there (FileIoError naming it).
void removeStaleTemporary(FileSystem& disk, const std::filesystem::path& target);

} // namespace tarnwick
