// Any byte string as a preview file: the DDS loader in both row orders.
#include "FuzzRowOrders.h"

#include "imaging/DdsImage.h"

using namespace tarnwick;
using namespace tarnwick::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> file(data, size);
    const LoadedImage stored = loadDdsImage(file, RowOrder::asStored);
    const LoadedImage flipped = loadDdsImage(file, RowOrder::upsideDown);
    requireSamePictureInBothOrders(stored, flipped);
    return 0;
}
