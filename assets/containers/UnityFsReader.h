#pragma once

// UnityFS archives (versions 6 to 8): the header, the blocks info with the block table and the
// node directory, and the blocks, unpacked into one buffer the nodes address.

#include "assets/containers/ContainerTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::containers {

struct UnityFsBlock {
    uint32_t unpackedSize = 0;
    uint32_t packedSize = 0;
    uint16_t flags = 0;
    uint64_t packedOffset = 0;   // in the file
    uint64_t unpackedOffset = 0; // in the unpacked data
    Compression compression() const { return static_cast<Compression>(flags & 0x3F); }
};

struct UnityFsDirectory {
    uint32_t version = 0;
    std::string playerVersion;
    std::string engineVersion;
    uint32_t flags = 0;
    uint64_t declaredFileSize = 0;
    Compression infoCompression = Compression::None;
    std::vector<UnityFsBlock> blocks;
    std::vector<InnerFile> nodes; // a node outside the unpacked data carries its problem
    uint64_t unpackedSize = 0;
};

// Reads the header and the directory only; no block is unpacked. `afterSignature` is the
// position after "UnityFS\0" (old web-player files of stream version 6 use the same layout after
// their own signature). Damage that leaves no directory throws DamagedFileError; an archive this
// reader cannot unpack throws UnsupportedFormatError.
UnityFsDirectory readUnityFsDirectory(std::span<const uint8_t> file, std::size_t afterSignature,
                                      const ContainerLimits& limits);

// The directory plus every block a readable node needs, unpacked once into the container's data.
Container openUnityFs(std::span<const uint8_t> file, std::size_t afterSignature,
                      const ContainerLimits& limits);

} // namespace tarnwick::containers
