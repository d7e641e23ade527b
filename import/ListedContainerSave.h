#pragma once

#include "assets/ContainerListing.h"
#include "assets/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The block compressions a bundle's save offers. (The front ends see this, not the container
// writer's types, whose Container clashes with the texture converter's.)
enum class SaveCompression { Lz4HC, Lz4, Lzma, None };

// A choice as the command line takes it ("--compression lzma") and the window lists it ("LZMA").
struct SaveCompressionChoice {
    std::string_view option;
    std::string_view caption;
    SaveCompression compression;
};
inline constexpr SaveCompressionChoice saveCompressionChoices[] = {
    {"lz4hc", "LZ4HC", SaveCompression::Lz4HC},
    {"lz4", "LZ4", SaveCompression::Lz4},
    {"lzma", "LZMA", SaveCompression::Lzma},
    {"none", "none", SaveCompression::None},
};

// The compression a command-line option names; none for an unknown name.
std::optional<SaveCompression> saveCompressionOf(std::string_view option);

// The choice that keeps the opened bundle's own block compression (its first block's): LZMA, LZ4
// or LZ4HC as the blocks are, None for blocks stored as they are; LZ4HC for a compression nothing
// here writes (LZHAM) and for a file that is no bundle.
SaveCompression ownSaveCompression(const ListedImage& listing);

// The place of `compression` in saveCompressionChoices.
std::size_t saveCompressionIndex(SaveCompression compression);

// The opened container written back in its own kind from the inner files as the image now holds
// them: every inner file of the listing takes its node's bytes, a nested container (the
// data.unity3d of a WebGL build) is rebuilt around its own nodes first. Throws DamagedFileError
// when the listing is no container, or when an inner file could not be read at the open (it has
// no bytes to write back); the writer's errors otherwise.
// A bundle's blocks are compressed with `compression`, in the original's block size; the other
// kinds keep their own compression.
std::vector<uint8_t> rebuildListedContainer(std::span<const uint8_t> image,
                                            const ListedImage& listing,
                                            SaveCompression compression = SaveCompression::Lz4HC);

// The rebuilt container saved to `target` atomically, as saveAssetsImage saves: a failure of the
// rebuild or of the disk leaves a file already there as it was.
void saveListedContainer(FileSystem& disk, const std::filesystem::path& target,
                         std::span<const uint8_t> image, const ListedImage& listing,
                         SaveCompression compression = SaveCompression::Lz4HC);

// Whether the container's blocks take a compression of the user's choice (a UnityFS bundle, or
// an old web-player file in its layout); the other kinds keep their own.
bool hasChoosableCompression(const ListedImage& listing);

// The save dialog's title when the opened file is a container.
inline constexpr std::string_view saveContainerDialogTitle =
    "Select name for the saved bundle or data file";

// The save dialog's filter for the opened file: "*.assets" for a plain file, else the opened
// container's own extension ("*.bundle", "*.data.unityweb") or, for a file without one, its name.
std::string saveDialogFilterFor(const ListedImage& listing, const std::filesystem::path& opened);

} // namespace tarnwick
