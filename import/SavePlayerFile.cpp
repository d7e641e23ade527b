/*
 * Collects the companion names that a player file's streamed textures and clips store, decides for
 * each whether the save writes it, and hands the assets image plus those companions to
 * saveFilesTogether as one set. companionFiles compares the target and opened paths, with links
 * followed, to choose between writing edits, copying unchanged files or refusing. savePlayerFile
 * keeps the copied bytes alive in `held` until the save returns.
 */
#include "import/SavePlayerFile.h"

#include "assets/AssetsErrors.h"
#include "assets/ClassIds.h"
#include "assets/ObjectInfo.h"
#include "import/SaveTogether.h"

#include <algorithm>

namespace tarnwick {

namespace {

// Reads the object as a texture when its class is ClassId::texture2D and as an audio clip
// otherwise. It returns the range's last path component only when the range lies in a companion;
// otherwise it returns empty, which referencedCompanions skips.
std::string streamedPathOf(std::span<const uint8_t> image, const SerializedFile& file,
                           const ObjectEntry& entry) {
    const std::span<const uint8_t> object = file.objectBytes(image, entry);
    const ObjectContext context = contextOf(file, entry);
    const StreamedRange range = entry.classId == ClassId::texture2D
                                    ? readTexture2D(object, context).streamData
                                    : readAudioClip(object, context).resource;
    return range.inCompanion() ? std::string(lastPathComponent(range.path)) : std::string();
}

// The companions of the save, with their bytes; `held` keeps copies of unchanged ones alive.
std::vector<SavedFile> companionFiles(FileSystem& disk, const std::filesystem::path& target,
                                      std::span<const uint8_t> image, const SerializedFile& file,
                                      EditableCompanions& companions,
                                      const std::filesystem::path& openedFile,
                                      std::vector<std::vector<uint8_t>>& held) {
    const auto changed = companions.changed();
    // Links are followed on both sides, so a target reached through a link still counts as the
    // opened file or as its folder.
    const bool overOpened = disk.followLinks(target) == disk.followLinks(openedFile);
    const bool sameFolder =
        disk.followLinks(target).parent_path() == disk.followLinks(openedFile).parent_path();
    std::vector<SavedFile> files;
    for (const std::string& name : referencedCompanions(image, file)) {
        const auto edited = changed.find(name);
        const std::filesystem::path beside = companionPath(target, name);
        if (edited != changed.end()) {
            // Under a new name in the same folder, the changed companion would overwrite the
            // opened file's own, so the whole save is refused before anything is written.
            if (sameFolder && !overOpened)
                throw UnsupportedFormatError("Not saved: the imports changed " + name +
                                             ", and saving as \"" + target.string() +
                                             "\" would write it into the opened file's folder, "
                                             "over the opened file's own " +
                                             name +
                                             ". Save into another folder, or over the opened "
                                             "file.");
            files.push_back({beside, edited->second});
        } else if (!sameFolder) {
            const std::filesystem::path source = companionPath(openedFile, name);
            if (!disk.exists(source))
                continue;
            // Each SavedFile spans a buffer in `held`. When the outer vector reallocates, it moves
            // the inner vectors, which keep their data in place, so earlier spans stay valid.
            held.push_back(disk.readFile(source));
            files.push_back({beside, held.back()});
        }
    }
    return files;
}

} // namespace

std::vector<std::string> referencedCompanions(std::span<const uint8_t> image,
                                              const SerializedFile& file) {
    std::vector<std::string> names;
    for (const ObjectEntry& entry : file.objects) {
        // Objects of other class ids, or without a known type, are skipped.
        if ((entry.classId != 28 && entry.classId != 83) || !file.typeOf(entry))
            continue;
        std::string name;
        try {
            name = streamedPathOf(image, file, entry);
        } catch (const std::runtime_error&) {
            continue; // a damaged object: the open listed it as a problem
        }
        // A linear search drops repeats, so each name appears once, in first-met order.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

void savePlayerFile(FileSystem& disk, const std::filesystem::path& target,
                    std::span<const uint8_t> image, const SerializedFile& file,
                    EditableCompanions& companions, const std::filesystem::path& openedFile) {
    std::vector<std::vector<uint8_t>> held;
    // The image goes first, so the journal sits beside the assets file and an interrupted save of
    // it is finished first.
    std::vector<SavedFile> files{{target, image}};
    for (SavedFile& companion :
         companionFiles(disk, target, image, file, companions, openedFile, held))
        files.push_back(companion);
    // `held` is still in scope here, which the companion spans need.
    saveFilesTogether(disk, files);
}

} // namespace tarnwick
