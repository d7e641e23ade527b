// Preview of a 2048 x 2048 DXT5 texture: decoding its blocks alone, beside the whole path from
// the object's bytes in the assets image to the drawn 128 x 128 buffer (copy, convert, write the
// preview file, read it back, decode the full-size level upside down, compose).
#include "assets/FileSystem.h"
#include "assets/textures/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"
#include "imaging/DdsImage.h"
#include "imaging/PreviewCompose.h"

#include "SyntheticAssets.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int side = 2048;
const tarnwick::VersionDigits version{4, 6};

void BM_PreviewDecodeDxt5Only(benchmark::State& state) {
    const std::vector<uint8_t> file =
        tarnwick::convertTexture(tarnwick::bench::dxt5TextureData(side, state.range(0) != 0, 7),
                                 version)
            .bytes;
    for (auto _ : state) {
        tarnwick::LoadedImage loaded = tarnwick::loadDdsImage(file);
        if (!loaded.decoded())
            throw std::logic_error("benchmark texture did not decode");
        benchmark::DoNotOptimize(loaded.image.pixels.data());
    }
}
BENCHMARK(BM_PreviewDecodeDxt5Only)->ArgName("mips")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a click does up to the decoded picture, each buffer released as soon as it has served.
tarnwick::LoadedImage previewFromImage(std::span<const uint8_t> assetsImage, std::size_t offset,
                                       std::size_t size, const std::filesystem::path& previewFile,
                                       tarnwick::FileSystem& disk) {
    {
        const std::vector<uint8_t> copy(assetsImage.begin() + std::ptrdiff_t(offset),
                                        assetsImage.begin() + std::ptrdiff_t(offset + size));
        disk.writeFile(previewFile, tarnwick::convertTexture(copy, version).bytes);
    }
    // "Flip" is checked at start-up: the rows are placed upside down while decoding.
    return tarnwick::loadDdsImage(disk.readFile(previewFile), tarnwick::RowOrder::upsideDown);
}

void BM_PreviewClickToBuffer(benchmark::State& state) {
    // The object sits inside a larger assets image, as after an open.
    const std::vector<uint8_t> object =
        tarnwick::bench::dxt5TextureData(side, state.range(0) != 0, 7);
    std::vector<uint8_t> assetsImage(4096, 0);
    const std::size_t offset = assetsImage.size();
    assetsImage.insert(assetsImage.end(), object.begin(), object.end());

    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tarnwick-preview-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    tarnwick::RealFileSystem disk;
    // The window keeps the last picture and the buffer between clicks.
    tarnwick::ArgbImage previewImage;
    tarnwick::ArgbImage previewBuffer = tarnwick::newPreviewBuffer(tarnwick::previewCream);

    for (auto _ : state) {
        tarnwick::LoadedImage loaded = previewFromImage(assetsImage, offset, object.size(),
                                                        folder / "Tarnwick-preview.dds", disk);
        if (!loaded.decoded())
            throw std::logic_error("benchmark texture did not decode");
        previewImage = std::move(loaded.image);
        tarnwick::composePreview(previewBuffer, previewImage, 139, 143, tarnwick::previewWhite);
        benchmark::DoNotOptimize(previewBuffer.pixels.data());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreviewClickToBuffer)->ArgName("mips")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
