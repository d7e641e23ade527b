#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// Class name of a class id; empty for an id the table lacks.
std::string_view classIdName(int32_t id);

// Texture format name in the numbering of files up to Unity 5.4; the code in decimal for a code
// the table lacks.
std::string textureFormatName(int32_t code);

// Which meaning a file gives texture format codes. Unity up to 5.4 (serialized formats up to 15)
// left codes 14 to 29 unused or gave them to Wii formats; from 5.5 (format 16 on) Unity's
// TextureFormat enum uses them for BGRA32, the half and float formats, BC4 to BC7 and the crunched
// formats, and adds codes 60 to 82.
enum class TextureFormatNumbering { upToUnity5_4, fromUnity5_5 };

// Texture format name in the given numbering; the code in decimal for a code it lacks. The first
// numbering gives the names of textureFormatName(code).
std::string textureFormatName(int32_t code, TextureFormatNumbering numbering);

// Audio type name; empty for a code the table lacks.
std::string_view audioTypeName(int32_t code);

} // namespace tarnwick
