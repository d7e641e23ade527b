// Any type tree with any object bytes: the tree is read in the blob layout, then the object is
// walked by it. Every placed field lies inside the object and every value read stays inside it.
//
// Input: u8 mode (bit 0: 32-byte nodes of format 19, bit 1: big-endian), i32 length of the tree
// part, the tree part, then the object's bytes.
#include "FuzzInput.h"

#include "assets/AssetsErrors.h"
#include "assets/ObjectFields.h"

using namespace tarnwick;
using namespace tarnwick::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    InputReader input({data, size});
    const uint8_t mode = input.u8();
    const int32_t treeLength = input.i32();
    const auto treeBytes = input.bytes(static_cast<std::size_t>(std::max(treeLength, 0)));
    const auto object = input.rest();
    ByteReader reader(treeBytes);
    reader.setBigEndian((mode & 2) != 0);
    try {
        const TypeTree tree = readBlobTypeTree(reader, (mode & 1) != 0 ? 19 : 17);
        const ObjectFields fields = ObjectFields::read(tree, object, (mode & 2) != 0);
        require(fields.end() <= object.size(), "the walk ends inside the object");
        for (const FieldPlace& place : fields.fields()) {
            require(place.start <= place.contentStart && place.contentStart <= place.end &&
                        place.end <= object.size(),
                    "a placed field lies inside the object");
            fields.integer(place.path);
            fields.text(place.path);
            fields.content(place.path);
        }
    } catch (const DamagedFileError&) {
    }
    return 0;
}
