#pragma once

#include "assets/Companions.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The companions of ONE serialized file as the imports change them: the files that hold its
// streamed data (`.resS`, `.resource`, or a bundle's data node), each read once in whole, kept in
// memory and edited there. The imports that work on a file read through its type list
// (import/ModelImport.h) take the file's bytes, its SerializedFile model, the entry and this seam;
// they never touch the disk. A companion is named as the objects store it ("sharedassets0.resS",
// "archive:/CAB-x/CAB-x.resS"); its last path component without terminating zeros is its key, so
// every spelling of one companion reaches the same bytes.
//
// Where the bytes come from is the subclass's one job (`load`): DiskCompanions beside a player
// file (DiskEditableCompanions below), a bundle's node for the serialized file inside a bundle.
// What changed is asked with `changed()` when saving: the player-file save writes those files
// beside the assets file, a container save puts them back into their nodes.
class EditableCompanions : public CompanionSource {
  public:
    // The bytes of `range` as they are now, edits included. Throws as CompanionSource::read.
    std::vector<uint8_t> read(const StreamedRange& range) override;

    // The whole companion as it is now; loaded on first use. Throws FileIoError when missing.
    std::span<const uint8_t> bytes(std::string_view storedPath);

    // Overwrites `replacement.size()` bytes from `offset`. DamagedFileError naming the companion,
    // with nothing changed, when they do not lie inside it.
    void replace(std::string_view storedPath, uint64_t offset,
                 std::span<const uint8_t> replacement);

    // Appends `data` after zero bytes up to a multiple of `alignment` (the engine starts every
    // streamed range at a multiple of 16) and returns the offset of its first byte.
    uint64_t append(std::string_view storedPath, std::span<const uint8_t> data,
                    std::size_t alignment = 16);

    // The companions an edit changed, by the last component of their stored path, with their
    // bytes as they are now.
    std::map<std::string, std::span<const uint8_t>> changed() const;
    bool anyChanged() const;

    // Forgets every edit: the next use reads the companions afresh (after a save or a new open).
    void reset();

  protected:
    // The whole companion a stored path names. Throws FileIoError naming it when it is missing.
    virtual std::vector<uint8_t> load(std::string_view storedPath) = 0;

  private:
    struct Held {
        std::vector<uint8_t> bytes;
        bool changed = false;
    };
    Held& held(std::string_view storedPath);

    std::map<std::string, Held, std::less<>> held_;
};

// The companions of a serialized file on disk, found beside it as DiskCompanions finds them.
class DiskEditableCompanions : public EditableCompanions {
  public:
    DiskEditableCompanions(FileSystem& disk, std::filesystem::path serializedFile);
    const std::filesystem::path& serializedFile() const { return serializedFile_; }

  protected:
    std::vector<uint8_t> load(std::string_view storedPath) override;

  private:
    FileSystem& disk_;
    std::filesystem::path serializedFile_;
};

} // namespace tarnwick
