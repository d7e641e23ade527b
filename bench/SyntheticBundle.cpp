/*
 * Packs the synthetic assets file and 1 MiB of noise into version-7 UnityFS parts. LZMA gets a 1
 * GiB block size so both nodes fit in one block; other compressions use 128 KiB blocks.
 */
#include "SyntheticBundle.h"

#include "SyntheticAssets.h"

namespace tarnwick::bench {

fixtures::UnityFsParts syntheticBundleParts(Compression blocks, int objectCount) {
    using namespace tarnwick::fixtures;
    const std::vector<PackedFile> files{
        {"CAB-bench", syntheticAssetsFile(objectCount), serializedFileNodeFlag},
        {"CAB-bench.resS", noiseBytes(1u << 20, 11), 0}};
    return splitUnityFs(files, {.version = 7,
                                .blocks = blocks,
                                .blockSize = blocks == Compression::Lzma ? 1u << 30 : 128u << 10});
}

} // namespace tarnwick::bench
