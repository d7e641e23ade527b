#pragma once

// Rebuilds a UnityFS archive (or a stream version 6 web-player file, which has the same layout
// after its own signature) from its inner files, in the layout of the original.

#include "assets/containers/ContainerWriter.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick::containers {

// The block size a rebuilt bundle uses: the original's blocks when it has several (the first
// one's unpacked size), one block for the whole data when a single-block original is written
// with LZMA again (as bundles built without chunks are), else 128 KiB as chunk-based bundles.
std::size_t rebuiltBlockSize(const std::vector<uint32_t>& originalBlockSizes,
                             Compression originalCompression, Compression wanted,
                             uint64_t dataSize);

// `afterSignature` is the position after the original's signature, which is written again as
// it is. The archive version, player and engine versions, the flags for the blocks-info place,
// block-data alignment and web-plugin compatibility are kept.
std::vector<uint8_t> writeUnityFs(std::span<const uint8_t> original, std::size_t afterSignature,
                                  std::span<const ContainerEntry> entries,
                                  const ContainerWriteOptions& options);

} // namespace tarnwick::containers
