#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick {

// The two shapes of an object appended by the original-format import: layout A for format
// version 15, layout B for every other version.
enum class RebuildLayout { A, B };

RebuildLayout rebuildLayoutFor(int32_t formatVersion);

// What the appended object is made of. Its data window (what extraction wrote and the user
// edited) is replaced; the parts in front of it are taken over from the old object so that the
// classifier finds the new data exactly where it found the old.
struct RebuildParts {
    bool named = false;              // the object's class stores a name first
    std::span<const uint8_t> name;   // the stored name bytes (named objects)
    std::span<const uint8_t> middle; // bytes between the name and the data window
    bool lengthPrefixed = false;     // `middle` ends with the 32-bit length of the data window
    std::span<const uint8_t> data;   // the replacement file
};

// Settings that shape layout B.
struct RebuildOptions {
    bool fixImport = true;  // "Fix Import (test)": align the name to a multiple of four
    std::string_view magic; // the row's MAGIC cell, for the name alignment table otherwise
};

struct RebuiltObject {
    RebuildLayout layout = RebuildLayout::A;
    std::vector<uint8_t> bytes;  // everything appended: leading zeros, object, trailing zeros
    std::size_t objectStart = 0; // absolute position of the object's first byte
    std::size_t objectSize = 0;  // the size its table entry gets
    std::size_t newImageSize = 0;
    // How many bytes of the data the reader takes as the object's data window: the length field's
    // value for a length-prefixed window, otherwise the whole data.
    std::size_t windowLength = 0;
};

// Zero bytes after the name in layout B when "Fix Import (test)" is unchecked, by MAGIC cell.
int nameAlignmentForMagic(std::string_view magic);

// Lays out the object appended to an image of `imageSize` bytes.
//
// Layout A: zero bytes up to a multiple of 16; for a named object the name length, the name and
// zero bytes up to a multiple of four of the name length (where the reader expects the next
// field); the middle bytes; the data; zero bytes up to a multiple of 16. The entry's size covers
// the object up to the end of its data.
//
// Layout B: zero bytes up to a multiple of four (so the name alignment below, counted from the
// start of the image, is the one the reader applies); for a named object the name length, the
// name, and the name alignment (with fixImport: up to a multiple of four of the image's length;
// otherwise by the MAGIC table); the middle bytes; the data; 16 − (length mod 16) zero bytes,
// 1 to 16. A length-prefixed window's length field holds the data length, 4 less when the MAGIC
// cell is "53595322"; the entry's size then covers the trailing zeros too, otherwise it ends with
// the data.
RebuiltObject rebuildObject(RebuildLayout layout, std::size_t imageSize, const RebuildParts& parts,
                            const RebuildOptions& options);

} // namespace tarnwick
