// Any byte string as an assets file: locate the table, then decode and classify every entry and
// build its row, as an open does.
#include "assets/ObjectRow.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> image(data, size);
    const tarnwick::TableLocation table = tarnwick::locateTable(image);
    for (int32_t i = 1; i <= table.readableCount && i <= 100000; ++i)
        tarnwick::buildObjectRow(image, tarnwick::decodeEntry(image, table, i), "fuzz");
    return 0;
}
