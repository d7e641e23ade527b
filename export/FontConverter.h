#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct FontConversion {
    std::vector<uint8_t> fontFile; // the embedded font data, or the whole object for ".fnt"
    std::string extension;         // ".ttf" for an ordinary font, ".fnt" otherwise
    std::string debugText;         // "key=value" lines, each followed by CR LF
    std::vector<std::string> logLines;
};

// Takes a Font object's data (the bytes after its name) apart: the embedded TrueType data of an
// ordinary font, a dump of every field read, and the log lines about its character and kerning
// tables. A font with either table is not taken apart yet: its ".fnt" file is the whole object
// and the dump ends at the count of that table. `path` is the extracted file's relative path, for
// the log lines. Floats are written with 15 significant digits and "." whatever the locale.
// Throws DamagedFileError naming the field when the object ends before a field it declares.
FontConversion FONTS_convert(std::span<const uint8_t> fontData, std::string_view path);

} // namespace tarnwick
