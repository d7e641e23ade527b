// Texture files of the newer formats through the preview's loader and decoders. The first byte
// chooses: even, the rest is a DDS or PVR file as it stands; odd, the next bytes give a format
// code, width and height, and the rest becomes the pixels of a file the typed converter writes.
// Both row orders must give the same picture upside down.
#include "FuzzInput.h"

#include "app/imaging/PvrImage.h"
#include "assets/AssetsErrors.h"
#include "export/TextureConverter.h"

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

std::vector<uint8_t> fileOf(InputReader& in) {
    const int32_t format = in.u8();
    const int32_t width = 1 + in.u8() % 64, height = 1 + in.u8() % 64;
    const std::span<const uint8_t> pixels = in.rest();
    try {
        return convertTextureImage(
                   {.width = width, .height = height, .format = format, .pixels = pixels})
            .bytes;
    } catch (const UnsupportedFormatError&) {
        return {};
    }
}

void checkBothOrders(std::span<const uint8_t> file) {
    const LoadedImage stored = loadTextureFile(file, RowOrder::asStored);
    const LoadedImage flipped = loadTextureFile(file, RowOrder::upsideDown);
    require(stored.problem == flipped.problem, "the row order does not change what is decoded");
    require(stored.decoded() == !stored.image.empty(), "only a decoded file has a picture");
    if (!stored.decoded())
        return;
    const ArgbImage& a = stored.image;
    const ArgbImage& b = flipped.image;
    require(a.width == b.width && a.height == b.height && a.width >= 1 && a.height >= 1 &&
                a.width <= maxImageSide && a.height <= maxImageSide,
            "both pictures have the same accepted sides");
    const auto row = [](const ArgbImage& image, int y) {
        return std::span(image.pixels)
            .subspan(std::size_t(y) * std::size_t(image.width), std::size_t(image.width));
    };
    for (int y = 0; y < a.height; ++y)
        require(std::ranges::equal(row(a, y), row(b, a.height - 1 - y)),
                "the flipped picture holds the same rows upside down");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    InputReader in(std::span(data, size));
    if (in.u8() % 2 == 0) {
        checkBothOrders(in.rest());
        return 0;
    }
    checkBothOrders(fileOf(in));
    return 0;
}
