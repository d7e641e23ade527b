#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick {

// The whole text as a signed 32-bit decimal; CellTextError "'TEXT' is not a valid integer value"
// otherwise.
int32_t parseCellInteger(std::string_view text);

// The integer before the first blank of the text (the whole text when it has none).
int32_t numberBeforeBlank(std::string_view text);

// The integer after the first blank of the text (the whole text when it has none).
int32_t numberAfterBlank(std::string_view text);

} // namespace tarnwick
