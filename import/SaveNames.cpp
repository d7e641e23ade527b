/*
 * Derives the names of a save's side files by appending one of three fixed suffixes to the whole
 * target path, and maps a journal name back to its first target. isSaveLeftover recognises all
 * three from the file name's ending alone.
 */
#include "import/SaveNames.h"

#include <array>
#include <string>

namespace tarnwick {

namespace {

constexpr std::string_view temporarySuffix = ".tarnwick-saving";
constexpr std::string_view backupSuffix = ".tarnwick-old";
constexpr std::string_view journalSuffix = ".tarnwick-journal";

std::filesystem::path withSuffix(const std::filesystem::path& target, std::string_view suffix) {
    std::filesystem::path named = target;
    // Appends to the whole name rather than replacing the extension: "x.assets" becomes
    // "x.assets.tarnwick-old".
    named += std::string(suffix);
    return named;
}

} // namespace

std::filesystem::path saveTemporaryPath(const std::filesystem::path& target) {
    return withSuffix(target, temporarySuffix);
}

std::filesystem::path saveBackupPath(const std::filesystem::path& target) {
    return withSuffix(target, backupSuffix);
}

std::filesystem::path saveJournalPath(const std::filesystem::path& firstTarget) {
    return withSuffix(firstTarget, journalSuffix);
}

std::filesystem::path targetOfSaveJournal(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // A name that is the suffix alone leaves no target name, so it counts as no journal either.
    if (!name.ends_with(journalSuffix) || name.size() == journalSuffix.size())
        return {};
    return path.parent_path() / name.substr(0, name.size() - journalSuffix.size());
}

bool isSaveLeftover(std::string_view fileName) {
    constexpr std::array suffixes{temporarySuffix, backupSuffix, journalSuffix};
    for (std::string_view suffix : suffixes)
        if (fileName.ends_with(suffix))
            return true;
    return false;
}

} // namespace tarnwick
