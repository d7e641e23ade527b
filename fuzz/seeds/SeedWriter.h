#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::fuzz {

// Collects the starting inputs of one fuzz target and writes them as files into its folder.
class SeedWriter {
  public:
    explicit SeedWriter(std::filesystem::path folder);
    void add(const std::vector<uint8_t>& bytes);

  private:
    std::filesystem::path folder_;
    int written_ = 0;
};

// One function per fuzz target; each writes that target's seeds.
void writeReaderSeeds(SeedWriter& seeds);
void writeConvertTextureSeeds(SeedWriter& seeds);
void writeDdsImageSeeds(SeedWriter& seeds);
void writeTextureFileSeeds(SeedWriter& seeds);
void writeFontSeeds(SeedWriter& seeds);
void writeDdsImportSeeds(SeedWriter& seeds);
void writeRebuildSeeds(SeedWriter& seeds);
void writeContainerSeeds(SeedWriter& seeds);
void writeSerializedFileSeeds(SeedWriter& seeds);
void writeObjectFieldsSeeds(SeedWriter& seeds);
void writeContainerRewriteSeeds(SeedWriter& seeds);
void writeTypeTreeRebuildSeeds(SeedWriter& seeds);

} // namespace tarnwick::fuzz
