#include "import/SaveTogether.h"

#include "assets/AssetsErrors.h"
#include "import/Save.h"
#include "import/SaveJournal.h"

#include <functional>
#include <set>
#include <string>

namespace tarnwick {

namespace {

struct Step {
    std::filesystem::path file; // the target with its links followed
    std::filesystem::path temporary;
    bool existed = false;
    bool written = false;  // the temporary holds the new bytes
    bool setAside = false; // the old file waits at its backup path
    bool replaced = false; // the new bytes are at the target
};

// What the save has done so far, for the undo of a save that fails.
struct Progress {
    std::vector<Step> steps;
    std::filesystem::path journal; // empty until a journal is created
    bool renaming = false;         // the journal says the renames may begin
};

[[noreturn]] void saveFailed(const std::filesystem::path& target, const std::string& cause) {
    throw FileIoError("The assets file was not saved to \"" + target.string() +
                      "\"; every file already there is unchanged. " + cause);
}

// Best effort: the save has failed already, and a later step that fails too changes nothing
// of that.
void quietly(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileIoError&) {
    }
}

std::vector<std::filesystem::path> targetsOf(const std::vector<Step>& steps) {
    std::vector<std::filesystem::path> targets;
    for (const Step& step : steps)
        targets.push_back(step.file);
    return targets;
}

void syncFolders(FileSystem& disk, const std::vector<Step>& steps) {
    std::set<std::filesystem::path> folders;
    for (const Step& step : steps)
        if (folders.insert(step.file.parent_path()).second)
            disk.syncFolder(step.file.parent_path());
}

// Removes the temporaries of a save that has not touched a target, then its journal.
void undoWriting(FileSystem& disk, const Progress& progress) {
    for (const Step& step : progress.steps)
        if (step.written && disk.entryAt(step.temporary) == PathEntry::file)
            quietly([&] { disk.removeFile(step.temporary); });
    if (!progress.journal.empty())
        quietly([&] {
            removeStaleTemporary(disk, progress.journal);
            disk.removeFile(progress.journal);
        });
}

// Moves every new file back to its temporary, then every old one back in place: each state on the
// way is one the journal's roll forward completes, so a crash here still leaves a whole set. Only
// when every target is old again is the journal turned back to "writing" and the temporaries and
// the journal removed; an undo that fails half-way keeps the journal, and the next open of the
// file completes the save.
void undoRenaming(FileSystem& disk, Progress& progress) {
    try {
        for (auto step = progress.steps.rbegin(); step != progress.steps.rend(); ++step)
            if (step->replaced) {
                disk.replaceFile(step->file, step->temporary);
                step->replaced = false;
            }
        for (Step& step : progress.steps)
            if (step.setAside) {
                disk.replaceFile(saveBackupPath(step.file), step.file);
                step.setAside = false;
            }
        syncFolders(disk, progress.steps);
        writeSaveJournal(disk, progress.journal,
                         {SaveJournalState::writing, targetsOf(progress.steps)});
    } catch (const FileIoError&) {
        return;
    }
    undoWriting(disk, progress);
}

std::vector<Step> plan(FileSystem& disk, std::span<const SavedFile> files) {
    finishInterruptedSave(disk, files.front().target);
    std::vector<Step> steps;
    for (const SavedFile& saved : files) {
        Step step;
        step.file = disk.followLinks(saved.target);
        step.temporary = saveTemporaryPath(step.file);
        step.existed = disk.exists(step.file);
        if (step.existed && !disk.mayWrite(step.file))
            throw FileIoError("you may not write the file \"" + step.file.string() +
                              "\", so it is left as it is. Save under another name.");
        steps.push_back(step);
    }
    return steps;
}

void writeAll(FileSystem& disk, std::span<const SavedFile> files, std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].written = true; // a failed write may leave part of the temporary
        writeSaveTemporary(disk, steps[i].file, files[i].bytes);
        if (steps[i].existed)
            disk.copyPermissions(steps[i].file, steps[i].temporary);
    }
    syncFolders(disk, steps);
}

void writeJournal(FileSystem& disk, Progress& progress, SaveJournalState state) {
    const std::filesystem::path journal = saveJournalPath(progress.steps.front().file);
    if (state == SaveJournalState::writing)
        progress.journal = journal; // from here on the undo removes it
    writeSaveJournal(disk, journal, {state, targetsOf(progress.steps)});
    progress.renaming = state == SaveJournalState::renaming;
}

void replaceAll(FileSystem& disk, std::vector<Step>& steps) {
    for (Step& step : steps) {
        if (step.existed) {
            disk.replaceFile(step.file, saveBackupPath(step.file));
            step.setAside = true;
        }
        disk.replaceFile(step.temporary, step.file);
        step.replaced = true;
    }
    syncFolders(disk, steps);
}

void removeBackupsAndJournal(FileSystem& disk, const Progress& progress) {
    for (const Step& step : progress.steps)
        if (step.setAside)
            quietly([&] { disk.removeFile(saveBackupPath(step.file)); });
    quietly([&] {
        disk.removeFile(progress.journal);
        disk.syncFolder(progress.journal.parent_path());
    });
}

} // namespace

void saveFilesTogether(FileSystem& disk, std::span<const SavedFile> files) {
    if (files.empty())
        return;
    Progress progress;
    try {
        progress.steps = plan(disk, files);
        writeJournal(disk, progress, SaveJournalState::writing);
        writeAll(disk, files, progress.steps);
        writeJournal(disk, progress, SaveJournalState::renaming);
        replaceAll(disk, progress.steps);
    } catch (const FileIoError& cause) {
        if (progress.renaming)
            undoRenaming(disk, progress);
        else
            undoWriting(disk, progress);
        saveFailed(files.front().target, cause.what());
    }
    removeBackupsAndJournal(disk, progress);
}

} // namespace tarnwick
