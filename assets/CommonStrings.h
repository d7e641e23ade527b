#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnwick {

// The engine's shared string table: type and field names that blob type trees refer to by an
// offset with bit 31 set instead of storing them. The names lie end to end, each followed by a
// zero byte; an offset addresses the text from there to the next zero byte.
std::optional<std::string_view> commonString(uint32_t offset);

} // namespace tarnwick
