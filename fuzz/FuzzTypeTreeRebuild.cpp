// An object re-serialised through its type tree with one field replaced: any tree, any object
// bytes, any replacement. When the rewrite succeeds, the rebuilt object reads through the tree to
// its last byte, the field holds exactly the replacement, and every field outside it and its
// enclosing fields keeps its bytes.
//
// Input: u8 mode (bit 0: 32-byte nodes of format 19, bit 1: big-endian), u8 which length-prefixed
// field is replaced, i32 length of the tree part, the tree part, i32 length of the object, the
// object, then the replacement.
#include "FuzzInput.h"

#include "assets/AssetsErrors.h"
#include "assets/FieldRewrite.h"
#include "assets/ObjectFields.h"

#include <algorithm>
#include <string>

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

std::span<const uint8_t> bytesOf(std::span<const uint8_t> object, const FieldPlace& place) {
    return object.subspan(place.start, place.end - place.start);
}

void checkRebuilt(const TypeTree& tree, const ObjectFields& before, std::span<const uint8_t> object,
                  const FieldPlace& target, std::span<const uint8_t> rebuilt,
                  std::span<const uint8_t> replacement, bool bigEndian) {
    const ObjectFields after = ObjectFields::read(tree, rebuilt, bigEndian);
    require(after.end() == rebuilt.size(), "the rebuilt object reads to its last byte");
    const std::optional<ByteRange> content = after.content(target.path);
    require(content &&
                std::ranges::equal(rebuilt.subspan(content->offset, content->size), replacement),
            "the field holds the replacement");
    const std::size_t targetEnd = tree.links.subtreeEnd[target.node];
    for (const FieldPlace& place : before.fields()) {
        const bool inside = place.node >= target.node && place.node < targetEnd;
        const bool encloses = place.start <= target.start && place.end >= target.end;
        if (inside || encloses)
            continue;
        const FieldPlace* moved = after.find(place.path);
        require(moved && std::ranges::equal(bytesOf(object, place), bytesOf(rebuilt, *moved)),
                "a field outside the replaced one keeps its bytes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    InputReader input({data, size});
    const uint8_t mode = input.u8();
    const uint8_t choice = input.u8();
    const auto treeBytes = input.bytes(static_cast<std::size_t>(std::max(input.i32(), 0)));
    const auto object = input.bytes(static_cast<std::size_t>(std::max(input.i32(), 0)));
    const auto replacement = input.rest();
    const bool bigEndian = (mode & 2) != 0;
    ByteReader reader(treeBytes);
    reader.setBigEndian(bigEndian);
    try {
        const TypeTree tree = readBlobTypeTree(reader, (mode & 1) != 0 ? 19 : 17);
        const ObjectFields before = ObjectFields::read(tree, object, bigEndian);
        std::vector<const FieldPlace*> prefixed;
        for (const FieldPlace& place : before.fields())
            if (place.contentStart != place.start)
                prefixed.push_back(&place);
        if (prefixed.empty())
            return 0;
        const FieldPlace& target = *prefixed[choice % prefixed.size()];
        std::vector<uint8_t> rebuilt;
        try {
            rebuilt = rewriteField(tree, object, bigEndian, target.path, replacement);
        } catch (const UnsupportedFormatError&) {
            return 0; // a field of wider elements, or a path two fields share
        }
        checkRebuilt(tree, before, object, target, rebuilt, replacement, bigEndian);
    } catch (const DamagedFileError&) {
    }
    return 0;
}
