#pragma once

#include "assets/ByteReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// One field of a type tree. Nodes are kept in pre-order; `level` gives the nesting (the root is
// level 0, its fields level 1, ...).
struct TypeTreeNode {
    uint16_t version = 0;
    uint8_t level = 0;
    uint8_t typeFlags = 0; // bit 0: an array (its children are `size` and `data`)
    std::string type;
    std::string name;
    int32_t byteSize = 0; // -1 for variable-sized fields
    int32_t index = 0;
    uint32_t metaFlags = 0; // 0x4000: the stream is aligned to four bytes after this field
    uint64_t refTypeHash = 0;

    bool isArray() const { return (typeFlags & 1) != 0; }
    bool alignsAfter() const { return (metaFlags & 0x4000) != 0; }
};

// Relations between the nodes of a tree, worked out once when the tree is read: what walking an
// object by it needs.
struct TypeTreeLinks {
    std::vector<std::size_t> subtreeEnd; // the node after each node's subtree
    std::vector<std::size_t> leafSize;   // byte size of a fixed-size leaf, 0 for other nodes
    std::vector<std::size_t> minSize;    // the fewest bytes a node's value can take
    // Whether a node's value starts with a count: arrays, TypelessData and the wrappers around
    // one array (string, vector).
    std::vector<bool> lengthPrefixed;
};

struct TypeTree {
    std::vector<TypeTreeNode> nodes;
    TypeTreeLinks links; // filled by linkTypeTree; empty for a tree put together by hand
    bool linked() const { return links.subtreeEnd.size() == nodes.size() && !nodes.empty(); }
};

// Byte size of a leaf type by its name ("int" 4, "UInt64" 8, ...); 0 for other types.
std::size_t leafTypeSize(std::string_view type);

// Blob layout (format 10 and from 12): node count, string buffer size, fixed-size nodes (24
// bytes, 32 from format 19), then the local strings. Names with bit 31 set in their offset come
// from the engine's common strings. Reads in the reader's byte order; throws DamagedFileError
// naming the position for counts, offsets and shapes that cannot be true.
TypeTree readBlobTypeTree(ByteReader& reader, int32_t formatVersion);

// Nested layout (formats 9 and 11): each node with its names inline, followed by its children.
TypeTree readNestedTypeTree(ByteReader& reader);

// Throws DamagedFileError when the levels do not describe one tree: the first node must be the
// root at level 0, no later node at level 0, no node deeper than one below the node before it,
// and an array node must have exactly two children.
void checkTypeTreeShape(const TypeTree& tree, std::size_t position);

// Checks the shape, then fills `tree.links`. The readers above call it.
void linkTypeTree(TypeTree& tree, std::size_t position);

} // namespace tarnwick
