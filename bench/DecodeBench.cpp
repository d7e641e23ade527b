// Preview decoding of the newer block formats: the full-size level of a 2048 x 2048 texture of
// pseudo-random blocks of every mode, from its DDS or PVR file to the 32-bit picture.
#include "assets/textures/TextureConverter.h"
#include "imaging/PvrImage.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

constexpr int side = 2048;

// Blocks of `blockBytes` from a fixed pseudo-random sequence; for BC7 byte 0 gets one mode bit
// per block in turn, so all eight modes occur equally often.
std::vector<uint8_t> blocks(std::size_t count, std::size_t blockBytes, bool bc7Modes) {
    std::vector<uint8_t> bytes(count * blockBytes);
    uint32_t state = 99;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
    if (bc7Modes)
        for (std::size_t i = 0; i < count; ++i) {
            const int mode = int(i % 8);
            bytes[i * blockBytes] = uint8_t(bytes[i * blockBytes] << (mode + 1) | 1 << mode);
        }
    return bytes;
}

void decodeLoop(benchmark::State& state, int32_t format, std::size_t blockBytes, bool bc7Modes) {
    const std::size_t count = std::size_t(side / 4) * std::size_t(side / 4);
    const std::vector<uint8_t> pixels = blocks(count, blockBytes, bc7Modes);
    const std::vector<uint8_t> file =
        tarnwick::convertTextureImage(
            {.width = side, .height = side, .format = format, .pixels = pixels})
            .bytes;
    for (auto _ : state) {
        tarnwick::LoadedImage loaded = tarnwick::loadTextureFile(file);
        if (!loaded.decoded())
            throw std::logic_error("benchmark texture did not decode");
        benchmark::DoNotOptimize(loaded.image.pixels.data());
    }
}

void BM_PreviewDecodeBc7(benchmark::State& state) {
    decodeLoop(state, 25, 16, true);
}
BENCHMARK(BM_PreviewDecodeBc7)->Unit(benchmark::kMillisecond);

void BM_PreviewDecodeBc6h(benchmark::State& state) {
    decodeLoop(state, 24, 16, false);
}
BENCHMARK(BM_PreviewDecodeBc6h)->Unit(benchmark::kMillisecond);

void BM_PreviewDecodeEtc2Rgba(benchmark::State& state) {
    decodeLoop(state, 47, 16, false);
}
BENCHMARK(BM_PreviewDecodeEtc2Rgba)->Unit(benchmark::kMillisecond);

} // namespace
