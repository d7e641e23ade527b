// Texture files of the newer formats through the preview's loader and decoders. The first byte
// chooses: even, the rest is a DDS or PVR file as it stands; odd, the next bytes give a format
// code, width and height, and the rest becomes the pixels of a file the typed converter writes.
// Both row orders must give the same picture upside down.
#include "FuzzInput.h"
#include "FuzzRowOrders.h"

#include "assets/AssetsErrors.h"
#include "assets/textures/TextureConverter.h"
#include "imaging/PvrImage.h"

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
    requireSamePictureInBothOrders(loadTextureFile(file, RowOrder::asStored),
                                   loadTextureFile(file, RowOrder::upsideDown));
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
