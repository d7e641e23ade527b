/*
 * Builds the bytes appended to an image when an imported file cannot overwrite its object in
 * place. rebuildObject hands the work to layoutA or layoutB. Each one writes into an Appender
 * whose ByteWriter counts from `imageSize`, so every padding step is measured against absolute
 * file positions. Each returns the appended bytes with the object's absolute start, the size its
 * table entry gets, the new image length and the window length the reader will take.
 * nameAlignmentForMagic supplies layout B's name padding when fixImport is off.
 */
#include "import/Rebuild.h"

#include "assets/ByteWriter.h"

#include <algorithm>
#include <array>

namespace tarnwick {

namespace {

// The MAGIC value of texts whose length field counts four bytes less than the file carries.
constexpr std::string_view shortLengthMagic = "53595322";

// The outer modulo turns an already aligned length into 0 instead of a full `multiple`: length 20,
// multiple 16 gives (16 − 4) % 16 = 12; length 32 gives (16 − 0) % 16 = 0.
std::size_t paddingTo(std::size_t length, std::size_t multiple) {
    return (multiple - length % multiple) % multiple;
}

// Appends the middle bytes; the length field at their end gets the new data length.
void appendMiddle(ByteWriter& out, const RebuildParts& parts, uint32_t dataLength) {
    // With no length prefix, or with fewer than four middle bytes, the middle is copied unchanged
    // and no field is overwritten.
    if (!parts.lengthPrefixed || parts.middle.size() < 4) {
        out.bytes(parts.middle);
        return;
    }
    // The last four middle bytes are dropped and replaced by the new length in little-endian
    // order: a 12-byte middle keeps its first 8 bytes and then gets `dataLength`.
    out.bytes(parts.middle.first(parts.middle.size() - 4)).u32LE(dataLength);
}

// Everything appended is built in `out`, which starts `imageSize` bytes into the file.
struct Appender {
    std::size_t imageSize;
    ByteWriter out;
    // The absolute position of the next appended byte. padTo counts from the start of the image:
    // with imageSize 1000 and nothing appended yet, padTo(16) adds 8 zeros.
    std::size_t fileLength() const { return imageSize + out.size(); }
    void padTo(std::size_t multiple) { out.zeros(paddingTo(fileLength(), multiple)); }
};

// The start is 16-aligned and the name length field takes 4 bytes, so padding the name length to a
// multiple of four also leaves the next field 4-aligned in the file.
RebuiltObject layoutA(std::size_t imageSize, const RebuildParts& parts) {
    Appender a{imageSize, {}};
    a.padTo(16);
    const std::size_t start = a.fileLength();
    if (parts.named)
        a.out.u32LE(static_cast<uint32_t>(parts.name.size()))
            .bytes(parts.name)
            .zeros(paddingTo(parts.name.size(), 4));
    appendMiddle(a.out, parts, static_cast<uint32_t>(parts.data.size()));
    a.out.bytes(parts.data);
    // Measured before the trailing padding, so the table entry ends exactly at the data's end.
    const std::size_t size = a.fileLength() - start;
    a.padTo(16);
    const std::size_t length = a.fileLength();
    // The length field holds data.size() here, so the window is always the whole data.
    return {RebuildLayout::A, a.out.take(), start, size, length, parts.data.size()};
}

RebuiltObject layoutB(std::size_t imageSize, const RebuildParts& parts,
                      const RebuildOptions& options) {
    Appender b{imageSize, {}};
    b.padTo(4);
    const std::size_t start = b.fileLength();
    if (parts.named) {
        b.out.u32LE(static_cast<uint32_t>(parts.name.size())).bytes(parts.name);
        // The start is 4-aligned and the length field is 4 bytes, so padding by file position
        // equals padding the name length: a 5-byte name gets 3 zeros.
        if (options.fixImport)
            b.padTo(4);
        else
            b.out.zeros(static_cast<std::size_t>(nameAlignmentForMagic(options.magic)));
    }
    const bool shortLength = options.magic == shortLengthMagic;
    const std::size_t declared = parts.data.size() - (shortLength ? 4 : 0);
    appendMiddle(b.out, parts, static_cast<uint32_t>(declared));
    b.out.bytes(parts.data);
    const std::size_t dataEnd = b.fileLength();
    // Never zero bytes: a length that is already a multiple of 16 gets 16 more zeros.
    b.out.zeros(16 - b.fileLength() % 16);
    const std::size_t length = b.fileLength();
    // A length-prefixed object's entry reaches over the trailing zeros; any other object ends at
    // its data.
    const std::size_t end = parts.lengthPrefixed ? length : dataEnd;
    const std::size_t window = parts.lengthPrefixed ? declared : parts.data.size();
    return {RebuildLayout::B, b.out.take(), start, end - start, length, window};
}

} // namespace

// Only version 15 gets layout A; every other value, including unknown ones, gets B.
RebuildLayout rebuildLayoutFor(int32_t formatVersion) {
    return formatVersion == 15 ? RebuildLayout::A : RebuildLayout::B;
}

int nameAlignmentForMagic(std::string_view magic) {
    // Texts that begin with "#", a blank and two letters.
    static constexpr std::array<std::string_view, 13> hashHeadings = {
        "41422023", "49562023", "6F5A2023", "75462023", "6E552023", "6D492023", "72502023",
        "61502023", "69422023", "65472023", "454E2023", "69482023", "616E2023"};
    // Returns 0, 3 or 2 for the listed MAGIC cells and 1 for any other, including an empty one.
    if (magic == shortLengthMagic)
        return 0;
    if (magic == "6E6F633C")
        return 3;
    if (magic == "302E2522" ||
        std::find(hashHeadings.begin(), hashHeadings.end(), magic) != hashHeadings.end())
        return 2;
    return 1;
}

RebuiltObject rebuildObject(RebuildLayout layout, std::size_t imageSize, const RebuildParts& parts,
                            const RebuildOptions& options) {
    // `options` matters only for layout B.
    return layout == RebuildLayout::A ? layoutA(imageSize, parts)
                                      : layoutB(imageSize, parts, options);
}

} // namespace tarnwick
