#include "assets/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using namespace tarnwick;

namespace {

// A field that reaches past the buffer, or whose end position would wrap around, is refused
// with the buffer left as it was.
TEST(PutValue, RefusesAFieldOutsideTheBufferAndWritesNothing) {
    struct Case {
        std::size_t position;
        std::size_t width;
    };
    const Case cases[] = {{5, 4},
                          {7, 1},
                          {9, 0},
                          {std::numeric_limits<std::size_t>::max(), 4},
                          {2, std::numeric_limits<std::size_t>::max()}};
    for (const Case& field : cases) {
        std::vector<uint8_t> buffer(7, 0xAA);
        EXPECT_THROW(putValue(buffer, field.position, 0x0102030405060708, field.width, false),
                     DamagedFileError)
            << field.position << "+" << field.width;
        EXPECT_EQ(buffer, std::vector<uint8_t>(7, 0xAA)) << field.position << "+" << field.width;
    }
}

// A field wider than the value is filled with zeros on the far side in either byte order.
TEST(PutValue, WidensAValueWithZerosBeyondEightBytes) {
    std::vector<uint8_t> little(10, 0xAA);
    std::vector<uint8_t> big(10, 0xAA);
    putValue(little, 0, 0x0102030405060708, 10, false);
    putValue(big, 0, 0x0102030405060708, 10, true);
    EXPECT_EQ(little, (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
    EXPECT_EQ(big, (std::vector<uint8_t>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

} // namespace
