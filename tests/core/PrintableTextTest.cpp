#include "assets/PrintableText.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace std::literals;

TEST(PrintableText, WritesOutControlCharactersOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain text, 42", "plain text, 42"},
        {"line\nbreak", "line\\nbreak"},
        {"tab\there\r", "tab\\there\\r"},
        {"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
        {"nul\x00"
         "end"sv,
         "nul\\x00end"},
        {"del\x7F", "del\\x7F"},
        {"csi\xC2\x9B"
         "2J",
         "csi\\u009B2J"},
        {"\xC2\x80\xC2\x9F", "\\u0080\\u009F"},
        {"Логотип \xC2\xA0 \xC2", "Логотип \xC2\xA0 \xC2"}, // UTF-8, NBSP and a cut sequence stay
        {"back\\slash", "back\\slash"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(printableText(text), shown) << shown;
        // A backslash is not doubled, so changed output means a control character was present.
        EXPECT_EQ(hasControlCharacter(text), text != shown) << shown;
    }
}
