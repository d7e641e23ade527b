#pragma once

// The decompressors containers use: LZ4 and LZMA blocks of a known size, and gzip, brotli and
// .lzma streams whose size is found while unpacking.

#include "assets/containers/ContainerTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::containers {

// How a block decompression ended: `validBytes` of the target hold the block's data from its
// start; `problem` is empty when the whole target was filled exactly.
struct BlockOutcome {
    std::size_t validBytes = 0;
    std::string problem;
};

// Decompresses `source` into exactly `target.size()` bytes. LZMA: 5 property bytes and a raw
// stream. A source that is cut short still yields the prefix it holds.
BlockOutcome decompressBlock(Compression kind, std::span<const uint8_t> source,
                             std::span<uint8_t> target);

// The most `packed` bytes of `kind` can unpack to (no bound for gzip, brotli and LZHAM): stored
// data is itself; LZ4 cannot exceed 255 per byte; LZMA reaches a few thousand only on runs of one
// byte value. A size above it is a lie that must not be allocated.
uint64_t largestExpansion(Compression kind, uint64_t packed);

// The size `packed` bytes of `kind` unpack to in real data. LZMA may legitimately reach up to
// largestExpansion, but a size claimed above this one is counted (lzmaBlockOutput) before it is
// allocated.
uint64_t plausibleExpansion(Compression kind, uint64_t packed);

// How many of the `declared` bytes a raw LZMA block (5 property bytes and a stream) really
// unpacks to, counted without keeping them.
uint64_t lzmaBlockOutput(std::span<const uint8_t> source, uint64_t declared);

// Whole streams of unknown size. At most `maxOutput` bytes are produced: with `prefixOnly` the
// first ones are returned (to read a signature); otherwise a longer stream is refused, naming the
// limit and how to raise it. Memory is only ever taken for bytes the stream really holds.
std::vector<uint8_t> gunzipStream(std::span<const uint8_t> source, uint64_t maxOutput,
                                  bool prefixOnly = false);
std::vector<uint8_t> brotliStream(std::span<const uint8_t> source, uint64_t maxOutput,
                                  bool prefixOnly = false);
// A .lzma stream: 5 property bytes, u64 LE size (all ones: unknown, end marker), raw stream. A
// declared size above `maxOutput` is refused, one the stream does not hold is damage.
std::vector<uint8_t> lzmaAloneStream(std::span<const uint8_t> source, uint64_t maxOutput);

} // namespace tarnwick::containers
