/*
 * Imports a file in the extracted format back into one object of a model-read serialized file. The
 * code first finds where extraction takes the entry's data from: a window in the object, a
 * TextAsset's script, or a streamed sound bank in a companion. Data of the same length is
 * overwritten where it lies. A sound bank of a new length is appended to its companion and the
 * clip is repointed. Any other new length rebuilds the object, checks that it reads back with
 * exactly the new bytes, and appends it to the file.
 */
#include "import/ModelImport.h"

#include "assets/AssetsErrors.h"
#include "assets/ClassIds.h"
#include "assets/FieldRewrite.h"
#include "assets/ModelRows.h"
#include "assets/ObjectInfo.h"
#include "import/ModelObjectEdit.h"

#include <algorithm>
#include <string>

namespace tarnwick {

namespace {

// Where the file extraction writes for an object lies: in the object, or in a companion.
struct DataPlace {
    // The offset and size of the extracted data inside the object's bytes.
    ByteRange window;        // inside the object
    StreamedRange companion; // set for a streamed sound bank
    // Where the clip's offset and size fields sit, so they can be rewritten when the bank is
    // appended.
    StreamedFields companionFields;
};

DataPlace dataPlaceOf(const EntryObject& entry) {
    if (entry.entry.classId == ClassId::audioClip) {
        const AudioClipInfo clip = readAudioClip(entry.object, entry.context);
        if (clip.resource.inCompanion())
            return {{}, clip.resource, clip.resourceFields};
        // A clip whose bank is not in a companion is extracted as its whole object: window {0,
        // object size}.
        return {{0, entry.object.size()}, {}, {}};
    }
    if (entry.entry.classId == ClassId::textAsset)
        return {readTextAsset(entry.object, entry.context).script, {}, {}};
    return {listedObjectWindow(entry.object, entry.entry.classId, entry.context), {}, {}};
}

std::vector<uint8_t> rebuiltWithData(const EntryObject& entry, ByteRange window,
                                     std::span<const uint8_t> replacement) {
    if (entry.entry.classId == ClassId::textAsset) {
        if (entry.context.tree)
            return rewriteField(*entry.context.tree, entry.object, entry.context.bigEndian,
                                "m_Script", replacement);
        return withBlockReplaced(entry.object, window, replacement, entry.context.bigEndian);
    }
    std::vector<uint8_t> rebuilt(entry.object.begin(),
                                 entry.object.begin() + static_cast<std::ptrdiff_t>(window.offset));
    rebuilt.insert(rebuilt.end(), replacement.begin(), replacement.end());
    return rebuilt;
}

// A sound bank of another length: appended to its companion, the clip pointed at it.
ModelEdit appendSoundBank(ModelTarget target, const EntryObject& entry, const DataPlace& place,
                          std::span<const uint8_t> replacement) {
    const StreamedRange& resource = place.companion;
    std::vector<uint8_t> object(entry.object.begin(), entry.object.end());
    // The append offset is taken before the append, so the offset written into the clip is where
    // the bank will land.
    const uint64_t offset = target.companions.appendOffset(resource.path);
    // The fields are patched in a copy first, so a field too narrow for the offset or size throws
    // before the companion or the file has changed.
    writeStreamedRange(object, place.companionFields, offset, replacement.size(),
                       entry.context.bigEndian);
    target.companions.append(resource.path, replacement);
    // The patched fields keep their widths, so the object keeps its length and can be copied back
    // over its own bytes at the entry's offset.
    std::copy(object.begin(), object.end(),
              target.bytes.begin() + static_cast<std::ptrdiff_t>(entry.entry.offset));
    return ModelEdit::InCompanion;
}

ModelEdit replaceInCompanion(ModelTarget target, const EntryObject& entry, const DataPlace& place,
                             std::span<const uint8_t> replacement) {
    // A bank of the same size overwrites the old one at its old offset in the companion.
    if (replacement.size() == place.companion.size) {
        target.companions.replace(place.companion.path, place.companion.offset, replacement);
        return ModelEdit::InCompanion;
    }
    return appendSoundBank(target, entry, place, replacement);
}

} // namespace

ModelEdit importOriginalIntoModel(ModelTarget target, int32_t entryNumber,
                                  std::span<const uint8_t> replacement) {
    const EntryObject entry = entryObject(target, entryNumber);
    const DataPlace place = dataPlaceOf(entry);
    if (place.companion.inCompanion())
        return replaceInCompanion(target, entry, place, replacement);
    // The same length is copied straight over the data at the entry's offset plus the window's
    // offset.
    if (replacement.size() == place.window.size) {
        std::copy(replacement.begin(), replacement.end(),
                  target.bytes.begin() +
                      static_cast<std::ptrdiff_t>(entry.entry.offset + place.window.offset));
        return ModelEdit::InPlace;
    }
    std::vector<uint8_t> rebuilt = rebuiltWithData(entry, place.window, replacement);
    // The check reads the rebuilt object's data place again and compares its bytes with the
    // replacement before anything is appended.
    checkReadsBack(entry, rebuilt, [&](const EntryObject& again) {
        const DataPlace newPlace = dataPlaceOf(again);
        return std::ranges::equal(
            again.object.subspan(newPlace.window.offset, newPlace.window.size), replacement);
    });
    appendRebuiltObject(target, entryNumber, std::move(rebuilt));
    return ModelEdit::Rebuilt;
}

} // namespace tarnwick
