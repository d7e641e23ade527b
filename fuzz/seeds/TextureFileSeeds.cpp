#include "SeedWriter.h"

#include "assets/textures/TextureConverter.h"
#include "fuzz/FuzzInput.h"

namespace tarnwick::fuzz {

namespace {

// Unity 5.5 format codes the typed converter writes: YUY2, and those with the DX10 header or as
// PVR.
constexpr uint8_t newerFormats[] = {9,  15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26,
                                    27, 34, 41, 42, 43, 44, 45, 46, 47, 48, 50, 53,
                                    62, 63, 66, 72, 73, 74, 75, 77, 78, 81, 82};

std::vector<uint8_t> pixelBytes(std::size_t count) {
    std::vector<uint8_t> pixels(count);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    return pixels;
}

} // namespace

// For every newer format: the typed input for an 8 x 5 texture, and the file it converts to
// (whole and cut short), so both modes of the target start from every decoder.
void writeTextureFileSeeds(SeedWriter& seeds) {
    const std::vector<uint8_t> pixels = pixelBytes(8 * 5 * 16);
    for (uint8_t format : newerFormats) {
        seeds.add(InputWriter().u8(1).u8(format).u8(7).u8(4).bytes(pixels).take());
        const std::vector<uint8_t> file =
            convertTextureImage({.width = 8, .height = 5, .format = format, .pixels = pixels})
                .bytes;
        seeds.add(InputWriter().u8(0).bytes(file).take());
        seeds.add(InputWriter().u8(0).bytes(std::span(file).first(file.size() / 2)).take());
    }
}

} // namespace tarnwick::fuzz
