/*
 * Reads and writes the save journal and uses it to finish or undo an interrupted save. The text is
 * a header line, then "writing" or "renaming", one "<length> <path>" line per target, and "end".
 * Because each path is length-prefixed, it may contain spaces or newlines. finishInterruptedSave
 * reads the journal beside the link-followed target and, by its state, runs rollForward or
 * clearAway. Both end by removing the journal's temporary, then the journal, then syncing its
 * folder.
 */
#include "import/SaveJournal.h"

#include "assets/AssetsErrors.h"
#include "import/SaveNames.h"

#include <charconv>
#include <set>

namespace tarnwick {

namespace {

constexpr std::string_view journalHeader = "tarnwick save journal\n";
constexpr std::string_view writingLine = "writing\n";
constexpr std::string_view renamingLine = "renaming\n";
constexpr std::string_view journalEnd = "end\n";

// The entry at `position`: "<length> <path>\n"; advances past it. None when it is not one.
std::optional<std::string> readEntry(const std::string& text, std::size_t& position) {
    // "5 a/b.x\n" read from `position`: the digits before the space give 5, the path is the next 5
    // bytes, a newline must follow, and `position` moves to space + 2 + 5. Zero lengths,
    // non-digits, and lengths with no room for the newline are refused.
    const std::size_t space = text.find(' ', position);
    if (space == std::string::npos)
        return std::nullopt;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(text.data() + position, text.data() + space, length);
    const std::size_t rest = text.size() - space - 1;
    if (error != std::errc() || end != text.data() + space || length == 0 || length >= rest ||
        text[space + 1 + length] != '\n')
        return std::nullopt;
    position = space + 2 + length;
    return text.substr(space + 1, length);
}

// An absent entry or a regular file passes; links, folders and anything else throw.
void refuseForeign(const std::filesystem::path& path, PathEntry entry) {
    if (entry == PathEntry::nothing || entry == PathEntry::file)
        return;
    throw FileIoError("Cannot use \"" + path.string() + "\" for a save: it is " +
                      (entry == PathEntry::link ? "a symbolic link" : "no plain file") +
                      ", which no save of this program leaves; remove it and try again");
}

void removeIfFile(FileSystem& disk, const std::filesystem::path& path) {
    const PathEntry entry = disk.entryAt(path);
    refuseForeign(path, entry);
    if (entry == PathEntry::file)
        disk.removeFile(path);
}

// Each distinct folder is synced once, however many targets it holds.
void syncFoldersOf(FileSystem& disk, std::span<const std::filesystem::path> files) {
    std::set<std::filesystem::path> folders;
    for (const std::filesystem::path& file : files)
        if (folders.insert(file.parent_path()).second)
            disk.syncFolder(file.parent_path());
}

void removeJournal(FileSystem& disk, const std::filesystem::path& journal) {
    removeStaleTemporary(disk, journal);
    disk.removeFile(journal);
    disk.syncFolder(journal.parent_path());
}

// Puts every temporary still there over its target, removes the set-aside files, then the journal.
void rollForward(FileSystem& disk, const std::filesystem::path& journal,
                 std::span<const std::filesystem::path> targets) {
    // Every name is checked before any rename, so a foreign entry stops the roll forward before it
    // changes anything.
    for (const std::filesystem::path& target : targets) {
        refuseForeign(saveTemporaryPath(target), disk.entryAt(saveTemporaryPath(target)));
        refuseForeign(saveBackupPath(target), disk.entryAt(saveBackupPath(target)));
    }
    // A target whose temporary is gone was renamed before the crash and is skipped. The journal is
    // removed last, so a crash inside this function leaves a "renaming" journal and the next call
    // repeats the roll forward.
    for (const std::filesystem::path& target : targets)
        if (disk.entryAt(saveTemporaryPath(target)) == PathEntry::file)
            disk.replaceFile(saveTemporaryPath(target), target);
    syncFoldersOf(disk, targets);
    for (const std::filesystem::path& target : targets)
        removeIfFile(disk, saveBackupPath(target));
    removeJournal(disk, journal);
}

// Removes the temporaries of a save that had not touched a target yet, then its journal.
void clearAway(FileSystem& disk, const std::filesystem::path& journal,
               std::span<const std::filesystem::path> targets) {
    for (const std::filesystem::path& target : targets)
        removeStaleTemporary(disk, target);
    syncFoldersOf(disk, targets);
    removeJournal(disk, journal);
}

} // namespace

std::string saveJournalText(const std::filesystem::path& folder, const SaveJournal& journal) {
    // An empty folder stands for the current directory; both paths are made absolute and
    // normalized so that they compare lexically.
    const std::filesystem::path base =
        std::filesystem::absolute(folder.empty() ? "." : folder).lexically_normal();
    std::string text(journalHeader);
    text.append(journal.state == SaveJournalState::renaming ? renamingLine : writingLine);
    for (const std::filesystem::path& target : journal.targets) {
        const std::filesystem::path full = std::filesystem::absolute(target).lexically_normal();
        const std::filesystem::path relative = full.lexically_relative(base);
        // lexically_relative gives an empty path when no relative form exists (for example,
        // another root), and then the full path is written instead.
        const std::string written = relative.empty() ? full.string() : relative.string();
        // The length counts the bytes of the written path string.
        text.append(std::to_string(written.size())).append(" ").append(written).append("\n");
    }
    text.append(journalEnd);
    return text;
}

std::optional<SaveJournal> readSaveJournal(const std::filesystem::path& folder,
                                           const std::string& text) {
    SaveJournal journal;
    // Defaults to the end of the "renaming" state line; the "writing" branch moves it back to that
    // shorter line's end.
    std::size_t position = journalHeader.size() + renamingLine.size();
    if (text.starts_with(std::string(journalHeader) + std::string(renamingLine)))
        journal.state = SaveJournalState::renaming;
    else if (text.starts_with(std::string(journalHeader) + std::string(writingLine)))
        position = journalHeader.size() + writingLine.size();
    else
        return std::nullopt;
    while (position < text.size()) {
        // "end\n" must be exactly the rest of the text. Text after it fails as an entry, and text
        // that stops without it leaves the loop, so a cut-short journal reads as none.
        if (text.compare(position, std::string::npos, journalEnd) == 0)
            return journal;
        const std::optional<std::string> entry = readEntry(text, position);
        if (!entry)
            return std::nullopt;
        // An absolute entry replaces `folder` entirely under the rules of std::filesystem::path's
        // operator /.
        journal.targets.push_back(folder / *entry);
    }
    return std::nullopt;
}

void writeSaveJournal(FileSystem& disk, const std::filesystem::path& path,
                      const SaveJournal& journal) {
    const std::string text = saveJournalText(path.parent_path(), journal);
    const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // A new journal is written directly. An existing one is replaced through its temporary, so a
    // crash leaves either the old or the new journal whole.
    if (disk.entryAt(path) == PathEntry::nothing) {
        disk.createNewFile(path, bytes);
        disk.syncFile(path);
    } else {
        removeStaleTemporary(disk, path);
        disk.createNewFile(saveTemporaryPath(path), bytes);
        disk.syncFile(saveTemporaryPath(path));
        disk.replaceFile(saveTemporaryPath(path), path);
    }
    disk.syncFolder(path.parent_path());
}

void removeStaleTemporary(FileSystem& disk, const std::filesystem::path& target) {
    removeIfFile(disk, saveTemporaryPath(target));
}

void finishInterruptedSave(FileSystem& disk, const std::filesystem::path& file) {
    // Links are followed so that the journal and the temporary are looked for beside the real
    // file.
    const std::filesystem::path target = disk.followLinks(file);
    const std::filesystem::path journal = saveJournalPath(target);
    const PathEntry entry = disk.entryAt(journal);
    refuseForeign(journal, entry);
    if (entry == PathEntry::nothing) {
        removeStaleTemporary(disk, target);
        return;
    }
    const std::vector<uint8_t> bytes = disk.readFile(journal);
    const std::optional<SaveJournal> read =
        readSaveJournal(target.parent_path(), std::string(bytes.begin(), bytes.end()));
    // A "renaming" journal rolls forward and a "writing" one clears away its listed targets. An
    // unreadable journal clears away only this file's temporary and the journal itself.
    if (read && read->state == SaveJournalState::renaming)
        rollForward(disk, journal, read->targets);
    else if (read)
        clearAway(disk, journal, read->targets);
    else
        clearAway(disk, journal, std::span(&target, 1));
}

} // namespace tarnwick
