#pragma once

#include "assets/TypeTree.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Bytes of a field inside its object: `offset` from the object's first byte, `size` bytes.
struct ByteRange {
    uint64_t offset = 0;
    uint64_t size = 0;
    bool operator==(const ByteRange&) const = default;
};

// Where one field of an object lies. `start`..`end` is the whole field (a length prefix
// included, alignment padding after it not); `contentStart` is the first byte after the length
// prefix of a string, array or TypelessData, and `start` for every other field.
struct FieldPlace {
    std::string path; // field names from the root down, joined by '.': "m_StreamData.offset"
    std::size_t node = 0;
    std::size_t start = 0;
    std::size_t contentStart = 0;
    std::size_t end = 0;
};

// An object's bytes read through its type tree: every field outside arrays is placed, so its
// value can be read and its bytes rewritten. Array elements are walked, not placed.
class ObjectFields {
  public:
    // Throws DamagedFileError naming the position when the bytes do not fit the tree: a count
    // or length past the end, a leaf type without a known size. A tree that is not linked is
    // checked and linked first (a copy); the readers hand linked trees.
    static ObjectFields read(const TypeTree& tree, std::span<const uint8_t> object, bool bigEndian);

    // The position after the root's last field, alignment included: an intact object ends at its
    // size.
    std::size_t end() const { return end_; }
    const std::vector<FieldPlace>& fields() const { return fields_; }
    const FieldPlace* find(std::string_view path) const;

    // A leaf number (bool, the integer types, FileSize) read by its type name.
    std::optional<int64_t> integer(std::string_view path) const;
    // The bytes of a string field.
    std::optional<std::string> text(std::string_view path) const;
    // The content of a string, array or TypelessData field, after its length prefix.
    std::optional<ByteRange> content(std::string_view path) const;

  private:
    const TypeTree* tree_ = nullptr;
    std::shared_ptr<const TypeTree> ownTree_; // a linked copy of a tree given unlinked
    std::span<const uint8_t> object_;
    bool bigEndian_ = false;
    std::size_t end_ = 0;
    std::vector<FieldPlace> fields_;
};

} // namespace tarnwick
