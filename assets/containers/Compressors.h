#pragma once

// The compressors container writers use, each the counterpart of a decompressor: LZ4/LZ4HC and
// LZMA blocks, and gzip, brotli and .lzma streams.

#include "assets/containers/ContainerTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick::containers {

// Compresses one block as bundles store it: LZ4/LZ4HC as a raw block without a frame, LZMA as 5
// property bytes and a raw stream, none as is. Throws UnsupportedFormatError for a kind that has
// no block form here (LZHAM, gzip, brotli).
std::vector<uint8_t> compressBlock(Compression kind, std::span<const uint8_t> bytes);

std::vector<uint8_t> gzipStream(std::span<const uint8_t> bytes);
std::vector<uint8_t> brotliCompressedStream(std::span<const uint8_t> bytes);
// A .lzma stream: 5 property bytes, the u64 LE size, raw stream.
std::vector<uint8_t> lzmaAloneCompressedStream(std::span<const uint8_t> bytes);

} // namespace tarnwick::containers
