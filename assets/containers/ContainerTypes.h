#pragma once

#include "assets/containers/UnpackLimit.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// The packings a game ships several files in. The kind is read from the signature, never from the
// file name.
enum class ContainerKind {
    NotAContainer,
    UnityFS,  // "UnityFS": asset bundles from Unity 5.3 on
    WebData,  // "UnityWebData1.0": WebGL build data, plain or wrapped in gzip/brotli
    UnityWeb, // "UnityWeb": Unity 3-5 web player file, LZMA-compressed
    UnityRaw, // "UnityRaw": the same without compression
};

// Compression of blocks or of a whole wrapped file.
enum class Compression { None, Lzma, Lz4, Lz4HC, Lzham, Gzip, Brotli };

const char* containerKindName(ContainerKind kind);
const char* compressionName(Compression compression);

// A UnityFS node flag: the node is a serialized file (the others are data such as .resS).
inline constexpr uint32_t serializedFileNodeFlag = 4;

// One file inside a container: a serialized file or a data node. `offset` and `size` address the
// container's unpacked data. A file with a `problem` has no readable bytes.
struct InnerFile {
    std::string name;
    uint32_t flags = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    std::string problem;

    bool readable() const { return problem.empty(); }
};

// Bounds the work and memory a damaged or hostile file can ask for.
struct ContainerLimits {
    // Most bytes the unpacked data of one container may claim (the user's unpack limit).
    uint64_t maxUnpackedBytes = defaultUnpackLimit();
    // Worker threads for independent blocks (1 = decompress on the calling thread).
    int threads = 2;
};

// A container opened in memory: its inner files and the unpacked data they address. The data is
// held once; the inner files are views into it.
class Container {
  public:
    ContainerKind kind = ContainerKind::NotAContainer;
    // Compression of the file data: the block compression of a bundle (the first block's when
    // blocks differ), or the wrapper of a WebGL data file.
    Compression compression = Compression::None;
    uint32_t formatVersion = 0;   // archive or stream version; 0 for WebGL data
    std::string engineVersion;    // e.g. "2019.4.22f1"; empty for WebGL data
    std::vector<InnerFile> files; // in the container's own order
    // Damage found while reading, each naming what and where. Files outside the damage stay
    // readable.
    std::vector<std::string> problems;

    // The bytes of a readable inner file; empty for a file with a problem.
    std::span<const uint8_t> bytes(const InnerFile& file) const;
    uint64_t unpackedSize() const { return dataSize_; }

    // Takes ownership of the unpacked data the inner files address.
    void adoptData(std::vector<uint8_t> data);
    // Hands the unpacked data over, so a caller can keep it as its own buffer without a copy: the
    // heap block does not move, so spans from bytes() still address it. The container is left
    // without data.
    std::vector<uint8_t> releaseData();

  private:
    std::vector<uint8_t> data_;
    uint64_t dataSize_ = 0;
};

} // namespace tarnwick
