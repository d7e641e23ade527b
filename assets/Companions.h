#pragma once

#include "assets/FileSystem.h"
#include "assets/ObjectInfo.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Where the bytes of a streamed range come from: files beside a serialized file on disk, or the
// nodes of the bundle that holds it.
class CompanionSource {
  public:
    virtual ~CompanionSource() = default;
    // The bytes of `range`. Throws FileIoError naming the companion when it is missing or
    // unreadable, and DamagedFileError naming it when the range does not lie inside it.
    virtual std::vector<uint8_t> read(const StreamedRange& range) = 0;
};

// The companions of `serializedFile` on disk, found beside it. The last companion read is kept,
// so the textures of one `.resS` read it once.
class DiskCompanions : public CompanionSource {
  public:
    DiskCompanions(FileSystem& disk, std::filesystem::path serializedFile);
    std::vector<uint8_t> read(const StreamedRange& range) override;

  private:
    FileSystem& disk_;
    std::filesystem::path serializedFile_;
    std::filesystem::path cachedPath_;
    std::vector<uint8_t> cachedBytes_;
};

// The last component of a stored companion path ("CAB-x.resS" of "archive:/CAB-x/CAB-x.resS"),
// without the terminating zero bytes bundles may keep.
std::string_view lastPathComponent(std::string_view storedPath);

// The file beside `serializedFile` that a streamed range names: the last component of the stored
// path ("sharedassets0.assets.resS", or "CAB-x.resS" of "archive:/CAB-x/CAB-x.resS").
std::filesystem::path companionPath(const std::filesystem::path& serializedFile,
                                    std::string_view storedPath);

// The bytes of `range` inside the whole companion `companion`, called `companionLabel` in the
// DamagedFileError thrown when the range does not lie inside it.
std::vector<uint8_t> cutStreamedRange(std::span<const uint8_t> companion,
                                      const StreamedRange& range,
                                      const std::string& companionLabel);

// One read through DiskCompanions.
std::vector<uint8_t> readStreamedRange(FileSystem& disk,
                                       const std::filesystem::path& serializedFile,
                                       const StreamedRange& range);

} // namespace tarnwick
