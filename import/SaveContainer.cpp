/*
 * Rebuilds the whole container in memory before saveAssetsImage runs, so a rebuild error is thrown
 * before any file on disk is touched.
 */
#include "import/SaveContainer.h"

#include "import/Save.h"

namespace tarnwick {

void saveContainer(FileSystem& disk, const std::filesystem::path& target,
                   std::span<const uint8_t> original, std::span<const ContainerEntry> entries,
                   const ContainerWriteOptions& options) {
    const std::vector<uint8_t> image = rebuildContainer(original, entries, options);
    saveAssetsImage(disk, target, image);
}

} // namespace tarnwick
