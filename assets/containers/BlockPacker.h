#pragma once

#include "assets/containers/ContainerTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick::containers {

// One block of a bundle as it is stored: its size unpacked, its flags (the compression, and for
// LZMA the "streamed" bit 0x40 Unity sets on its LZMA blocks) and its
// packed bytes.
struct PackedBlock {
    uint32_t unpackedSize = 0;
    uint16_t flags = 0;
    std::vector<uint8_t> bytes;
};

// Cuts `data` into blocks of `blockSize` bytes (the last one shorter) and compresses each with
// `kind`, independent blocks shared among `threads` workers. Empty data gives no block.
std::vector<PackedBlock> packBlocks(std::span<const uint8_t> data, std::size_t blockSize,
                                    Compression kind, int threads);

} // namespace tarnwick::containers
