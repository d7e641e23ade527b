#pragma once

#include "assets/containers/ContainerTypes.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// One inner file to write into a container: its name, its UnityFS node flags (4: serialized
// file) and its whole bytes, which the caller keeps alive until the container is written.
struct ContainerEntry {
    std::string name;
    uint32_t flags = 0;
    std::span<const uint8_t> bytes;
};

struct ContainerWriteOptions {
    // Block compression of a rebuilt UnityFS bundle: LZ4HC, LZ4, LZMA or None. The other
    // container kinds keep their own compression.
    Compression blocks = Compression::Lz4HC;
    // Worker threads for independent blocks (1 = compress on the calling thread).
    int threads = 2;
};

// Every inner file of an opened container, in its order, as an entry to write back: the bytes
// of `replacements` (by inner file name) for the files named there, the stored bytes for the
// others. An inner file that is neither readable nor replaced cannot be written back, so it
// throws DamagedFileError naming it, as does a replacement naming no inner file.
std::vector<ContainerEntry>
containerEntries(const Container& container,
                 const std::map<std::string, std::span<const uint8_t>>& replacements = {});

// Writes `entries` as a container of the kind `original` is, keeping its header: a UnityFS
// bundle keeps its archive version, version strings, block size, alignment and the place of its
// blocks info, its blocks recompressed with `options.blocks`; WebGL data keeps its gzip or brotli
// wrapper; an old web-player file stays "UnityWeb" (LZMA) or "UnityRaw" of its stream version.
// Throws UnsupportedFormatError for a file that is no container or a compression this writer
// cannot produce, DamagedFileError for an original whose header cannot be read.
std::vector<uint8_t> rebuildContainer(std::span<const uint8_t> original,
                                      std::span<const ContainerEntry> entries,
                                      const ContainerWriteOptions& options = {});

} // namespace tarnwick
