/*
 * Builds 17 small containers from the same three packed files and writes them as seeds in two
 * forms. For the container target, each container is written as it stands. For the rewrite target,
 * each is preceded by one choice byte. The containers are 12 UnityFS archives (versions 6, 7 and
 * 8, each with 4 compressions), 3 WebGL data files and 2 web-player files. Both writers rebuild
 * the whole list on each call.
 */
#include "SeedWriter.h"

#include "fixtures/AssetsBuilder.h"
#include "fixtures/BundleBuilder.h"

namespace tarnwick::fuzz {

namespace {

// Small containers of every kind: UnityFS of each archive version, block and directory
// compression and placement, WebGL data plain and wrapped, old web-player files.
std::vector<std::vector<uint8_t>> smallContainers() {
    using namespace tarnwick::fixtures;
    // Only the serialized file carries the node flag; the resS noise and the resource bytes carry
    // 0.
    const std::vector<PackedFile> files{
        {"CAB-0123", smallSerializedFile("GAME text"), serializedFileNodeFlag},
        {"CAB-0123.resS", noiseBytes(3000, 7), 0},
        {"CAB-0123.resource", bytesOf("FSB5 sound"), 0}};
    const Compression blockKinds[] = {Compression::None, Compression::Lzma, Compression::Lz4,
                                      Compression::Lz4HC};
    std::vector<std::vector<uint8_t>> containers;
    // The block info always uses the same compression as the blocks. Version 7 places that info at
    // the end, version 8 aligns the data, and version 6 does neither.
    for (uint32_t version : {6u, 7u, 8u})
        for (Compression blocks : blockKinds)
            containers.push_back(buildUnityFs(files, {.version = version,
                                                      .blocks = blocks,
                                                      .blocksInfo = blocks,
                                                      .blockSize = 1024,
                                                      .infoAtEnd = version == 7,
                                                      .alignedData = version == 8}));
    for (Compression wrapper : {Compression::None, Compression::Gzip, Compression::Brotli})
        containers.push_back(buildWebData(files, wrapper));
    for (bool compressed : {true, false})
        containers.push_back(buildWebPlayer(files, {.compressed = compressed, .streamVersion = 4}));
    return containers;
}

} // namespace

void writeContainerSeeds(SeedWriter& seeds) {
    for (const std::vector<uint8_t>& container : smallContainers())
        seeds.add(container);
}

// The same containers, each behind every compression choice.
void writeContainerRewriteSeeds(SeedWriter& seeds) {
    // The choice runs from 0 to 16 across the 17 containers, so each container comes with a
    // different choice byte and the uint8_t never wraps.
    uint8_t choice = 0;
    for (const std::vector<uint8_t>& container : smallContainers()) {
        std::vector<uint8_t> input{choice++};
        input.insert(input.end(), container.begin(), container.end());
        seeds.add(input);
    }
}

} // namespace tarnwick::fuzz
