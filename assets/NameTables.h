#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// Class name of a class id; empty for an id the table lacks.
std::string_view classIdName(int32_t id);

// Texture format name; the code in decimal for a code the table lacks.
std::string textureFormatName(int32_t code);

// Audio type name; empty for a code the table lacks.
std::string_view audioTypeName(int32_t code);

} // namespace tarnwick
