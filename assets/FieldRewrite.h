#pragma once

#include "assets/TypeTree.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick {

// Re-serialises an object read through its type tree with the content of one field replaced:
// `path` names a string, an array of one-byte elements or TypelessData outside any array
// ("m_Script", "image data", "m_StreamData.path"). The field gets the new length and `content`;
// every other field is copied byte for byte, and the alignment the tree asks for after a field
// is applied again at the field's new place (zero bytes), so the fields after a replacement of
// another length lie where a reader of the tree looks for them.
//
// Throws DamagedFileError when `object` does not hold the tree, UnsupportedFormatError when the
// path names no such field or a field whose content is not bytes.
std::vector<uint8_t> rewriteField(const TypeTree& tree, std::span<const uint8_t> object,
                                  bool bigEndian, std::string_view path,
                                  std::span<const uint8_t> content);

// Overwrites the leaf number at `path` (an integer type of 1 to 8 bytes) in an object read
// through its tree, in place. Throws UnsupportedFormatError when there is no such leaf or the
// value does not fit it.
void writeIntegerField(const TypeTree& tree, std::span<uint8_t> object, bool bigEndian,
                       std::string_view path, int64_t value);

} // namespace tarnwick
