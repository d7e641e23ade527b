/*
 * Checks the helpers that turn table cell text into integers: taking the number before or after
 * the first blank, and a strict whole-cell conversion that refuses trailing letters, doubled
 * signs, fractions, empty text and values past the int32 range, reporting the text in one fixed
 * message.
 */
#include "assets/CellParsers.h"
#include "assets/AssetsErrors.h"

#include <gtest/gtest.h>

using namespace tarnwick;

TEST(CellParsers, NumbersBeforeAndAfterTheFirstBlank) {
    EXPECT_EQ(numberBeforeBlank("28 (Texture2D - DXT5)"), 28);
    EXPECT_EQ(numberBeforeBlank("-5"), -5);
    EXPECT_EQ(numberAfterBlank("resS: 1234"), 1234);
    EXPECT_EQ(numberAfterBlank("77"), 77);
    EXPECT_EQ(parseCellInteger("2147483647"), 2147483647);
    EXPECT_EQ(parseCellInteger("+3"), 3);
}

TEST(CellParsers, NonNumbersFailWithTheConversionMessage) {
    for (const char* text : {"resS: 1234", "", "12a", "2147483648", "+-1", "1.5"}) {
        try {
            parseCellInteger(text);
            ADD_FAILURE() << text;
        } catch (const CellTextError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + std::string(text) + "' is not a valid integer value");
        }
    }
    // A leading blank leaves nothing before the first blank, so the conversion fails, as it does
    // for empty text.
    EXPECT_THROW(numberBeforeBlank(" 28"), CellTextError);
}
