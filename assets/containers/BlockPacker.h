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

// Several parts read as one run of bytes without joining them in memory.
class JoinedBytes {
  public:
    explicit JoinedBytes(std::vector<std::span<const uint8_t>> parts);
    uint64_t size() const { return size_; }
    // The `count` bytes from `start` (inside the run): a view into a part when one part holds
    // them all, else a copy in `scratch`.
    std::span<const uint8_t> range(uint64_t start, std::size_t count,
                                   std::vector<uint8_t>& scratch) const;

  private:
    std::vector<std::span<const uint8_t>> parts_;
    std::vector<uint64_t> starts_; // of each part in the run
    uint64_t size_ = 0;
};

// Cuts `data` into blocks of `blockSize` bytes (the last one shorter) and compresses each with
// `kind`, independent blocks shared among `threads` workers. Empty data gives no block.
std::vector<PackedBlock> packBlocks(const JoinedBytes& data, std::size_t blockSize,
                                    Compression kind, int threads);

} // namespace tarnwick::containers
