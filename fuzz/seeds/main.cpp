// Writes the seed corpus of every fuzz target below the folder given as the only argument.
#include "SeedWriter.h"

#include <iostream>

// Returns 2 on a wrong argument count and 0 after every target's writer has run.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tarnwick_fuzz_seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    using namespace tarnwick::fuzz;
    // Each row pairs a target name, used as the subfolder below the root, with the function that
    // writes its seeds; a new target needs one row here.
    const std::pair<const char*, void (*)(SeedWriter&)> targets[] = {
        {"FuzzReader", writeReaderSeeds},
        {"FuzzConvertTexture", writeConvertTextureSeeds},
        {"FuzzDdsImage", writeDdsImageSeeds},
        {"FuzzFontConvert", writeFontSeeds},
        {"FuzzDdsImport", writeDdsImportSeeds},
        {"FuzzRebuild", writeRebuildSeeds},
        {"FuzzContainer", writeContainerSeeds},
        {"FuzzTextureFile", writeTextureFileSeeds},
        {"FuzzSerializedFile", writeSerializedFileSeeds},
        {"FuzzObjectFields", writeObjectFieldsSeeds},
        {"FuzzContainerRewrite", writeContainerRewriteSeeds},
        {"FuzzTypeTreeRebuild", writeTypeTreeRebuildSeeds},
    };
    // Targets run in table order, each with a fresh SeedWriter for root / name, for example
    // FOLDER/FuzzReader for the first row.
    for (const auto& [name, write] : targets) {
        SeedWriter seeds(root / name);
        write(seeds);
    }
    return 0;
}
