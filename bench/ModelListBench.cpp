// The core pass of an open of a format-22 file of 200,000 text assets, read through the
// serialized-file model: once as a player writes it (no type trees), once with type trees, beside
// a memcpy of the stripped file.
#include "assets/ModelRows.h"
#include "fixtures/SerializedBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Uses one type built from the three-field tree; `typeTrees` decides only whether the trees are
// written into the file. The objects carry m_Name "Text<i>".
std::vector<uint8_t> format22File(bool typeTrees) {
    const tarnwick::TypeTree tree =
        tarnwick::fixtures::typeTreeOf("TextAsset:Base\n string:m_Name:a\n string:m_Script:a\n");
    tarnwick::fixtures::SerializedBuilder builder(22, "2022.3.20f1");
    builder.withTypeTrees(typeTrees);
    const int32_t type = builder.type(49, tree);
    for (int i = 0; i < 200000; ++i)
        builder.object(type, tarnwick::fixtures::objectBytesOf(
                                 tree, {{"m_Name", "Text" + std::to_string(i)},
                                        {"m_Script", std::string("GAME line")}}));
    return builder.build();
}

const std::vector<uint8_t>& fileOf(bool typeTrees) {
    // Both files are built together on the first call, whichever argument comes first.
    static const std::vector<uint8_t> stripped = format22File(false);
    static const std::vector<uint8_t> withTrees = format22File(true);
    return typeTrees ? withTrees : stripped;
}

void BM_ModelListPass(benchmark::State& state) {
    const std::vector<uint8_t>& image = fileOf(state.range(0) != 0);
    for (auto _ : state) {
        // The table is located inside the loop, so finding it is part of the timed pass.
        const tarnwick::TableLocation table = tarnwick::locateObjects(image);
        std::vector<tarnwick::ObjectRow> rows;
        // Reserving space for every readable entry keeps push_back from reallocating during the
        // pass.
        rows.reserve(static_cast<std::size_t>(table.readableCount));
        for (int32_t i = 1; i <= table.readableCount; ++i)
            rows.push_back(tarnwick::buildListedRow(image, table, i, "sharedassets0"));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
// trees=0 reads the stripped file that a player writes; trees=1 reads the file with type trees.
BENCHMARK(BM_ModelListPass)->ArgName("trees")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// This reports time only, with no bytes rate, and copies the stripped file.
void BM_MemcpyOfTheFormat22File(benchmark::State& state) {
    const std::vector<uint8_t>& image = fileOf(false);
    std::vector<uint8_t> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyOfTheFormat22File)->Unit(benchmark::kMillisecond);

} // namespace
