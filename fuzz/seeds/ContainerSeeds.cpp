#include "SeedWriter.h"

#include "fixtures/AssetsBuilder.h"
#include "fixtures/BundleBuilder.h"

namespace tarnwick::fuzz {

// Small containers of every kind: UnityFS of each archive version, block and directory
// compression and placement, WebGL data plain and wrapped, old web-player files.
void writeContainerSeeds(SeedWriter& seeds) {
    using namespace tarnwick::fixtures;
    const std::vector<PackedFile> files{
        {"CAB-0123", smallSerializedFile("GAME text"), serializedFileNodeFlag},
        {"CAB-0123.resS", noiseBytes(3000, 7), 0},
        {"CAB-0123.resource", bytesOf("FSB5 sound"), 0}};
    const Compression blockKinds[] = {Compression::None, Compression::Lzma, Compression::Lz4,
                                      Compression::Lz4HC};
    for (uint32_t version : {6u, 7u, 8u})
        for (Compression blocks : blockKinds)
            seeds.add(buildUnityFs(files, {.version = version,
                                           .blocks = blocks,
                                           .blocksInfo = blocks,
                                           .blockSize = 1024,
                                           .infoAtEnd = version == 7,
                                           .alignedData = version == 8}));
    for (Compression wrapper : {Compression::None, Compression::Gzip, Compression::Brotli})
        seeds.add(buildWebData(files, wrapper));
    for (bool compressed : {true, false})
        seeds.add(buildWebPlayer(files, {.compressed = compressed, .streamVersion = 4}));
}

} // namespace tarnwick::fuzz
