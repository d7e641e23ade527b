/*
 * Reads a type tree in one of two layouts into a flat node list in pre-order, then checks and
 * annotates it. readBlobTypeTree reads fixed-size node records followed by a string buffer, and
 * takes each name from that buffer or from the common-string table. readNestedTypeTree recurses
 * through nodes whose names are inline, storing the recursion depth as each node's level. Both
 * readers finish with linkTypeTree, which runs checkTypeTreeShape and then works out, for each
 * node, where its subtree ends, its leaf size, its smallest value size and whether its value
 * starts with a count. Every failed check throws DamagedFileError through damaged.
 */
#include "assets/TypeTree.h"

#include "assets/CommonStrings.h"

namespace tarnwick {

namespace {

// This is the length cap for every readZeroTerminated call here, both for inline names and for
// names in the local string buffer.
constexpr std::size_t maxNameLength = 4096;
// Nested trees are read recursively; real trees are a few dozen levels deep at most.
constexpr int maxNestingDepth = 128;

// Every check in this file reports through here, so each message starts with "type tree at
// position N:". Being [[noreturn]], it can stand in for a throw at the end of a branch.
[[noreturn]] void damaged(std::size_t position, const std::string& what) {
    throw DamagedFileError("type tree at position " + std::to_string(position) + ": " + what);
}

void checkCount(const ByteReader& reader, int64_t count, std::size_t bytesEach, const char* what) {
    // Negative counts are rejected first so the unsigned cast cannot wrap. Dividing remaining() by
    // the size avoids a multiplication that could overflow. For example, a count of 10 records of
    // 24 bytes with 200 bytes left gives 200/24 = 8, which is less than 10, so the tree is
    // damaged.
    if (count < 0 || static_cast<uint64_t>(count) > reader.remaining() / bytesEach)
        damaged(reader.position(), std::string("the ") + what + " " + std::to_string(count) +
                                       " does not fit the " + std::to_string(reader.remaining()) +
                                       " bytes left");
}

std::string nameAt(std::span<const uint8_t> localStrings, uint32_t offset, std::size_t position) {
    // Bit 31 set means the low 31 bits are an offset into the engine's common strings; otherwise
    // the offset indexes the local buffer.
    if (offset & 0x80000000u) {
        const auto common = commonString(offset & 0x7FFFFFFFu);
        if (!common)
            damaged(position, "common string offset " + std::to_string(offset & 0x7FFFFFFFu) +
                                  " is not in the engine's table");
        return std::string(*common);
    }
    // An offset equal to the buffer size is rejected too, because no byte lies there.
    if (offset >= localStrings.size())
        damaged(position, "string offset " + std::to_string(offset) + " lies past the " +
                              std::to_string(localStrings.size()) + "-byte string buffer");
    // This reader covers only the local string buffer, so the name is read from there and the
    // tree's reader does not move.
    ByteReader strings(localStrings, offset);
    return strings.readZeroTerminated(maxNameLength);
}

void readNestedNode(ByteReader& reader, int depth, TypeTree& tree) {
    // The depth is checked before anything is read, which bounds the recursion. Depth 128 is still
    // accepted and fits in the uint8_t level.
    if (depth > maxNestingDepth)
        damaged(reader.position(),
                "nodes are nested deeper than " + std::to_string(maxNestingDepth) + " levels");
    TypeTreeNode node;
    node.level = static_cast<uint8_t>(depth);
    node.type = reader.readZeroTerminated(maxNameLength);
    node.name = reader.readZeroTerminated(maxNameLength);
    node.byteSize = reader.readI32();
    node.index = reader.readI32();
    // Only bit 0, the array flag, is kept from the 32-bit value.
    node.typeFlags = static_cast<uint8_t>(reader.readI32() & 1);
    node.version = static_cast<uint16_t>(reader.readI32());
    node.metaFlags = reader.readU32();
    // The position is saved before the read so the error points at the child count itself.
    const std::size_t countPosition = reader.position();
    const int32_t childCount = reader.readI32();
    // Every child takes at least two zero bytes and six 32-bit values.
    if (childCount < 0 || static_cast<uint64_t>(childCount) > reader.remaining() / 26)
        damaged(countPosition, "the child count " + std::to_string(childCount) +
                                   " does not fit the " + std::to_string(reader.remaining()) +
                                   " bytes left");
    // The parent is pushed before its children so the nodes stay in pre-order, the same order the
    // blob layout gives.
    tree.nodes.push_back(std::move(node));
    for (int32_t i = 0; i < childCount; ++i)
        readNestedNode(reader, depth + 1, tree);
}

} // namespace

TypeTree readBlobTypeTree(ByteReader& reader, int32_t formatVersion) {
    const std::size_t start = reader.position();
    const int32_t nodeCount = reader.readI32();
    const int32_t stringBufferSize = reader.readI32();
    // The 32-byte records from format 19 carry the extra 8-byte refTypeHash.
    const std::size_t nodeSize = formatVersion >= 19 ? 32 : 24;
    // This check also rejects a negative count before the zero test below.
    checkCount(reader, nodeCount, nodeSize, "node count");
    if (nodeCount == 0)
        damaged(start, "the tree has no nodes");
    checkCount(reader, stringBufferSize, 1, "string buffer size");
    // Each part fits on its own, but together they may not. For example, with 100 bytes left, 3
    // nodes of 24 bytes (72) plus a 40-byte buffer need 112. Each term is at most remaining(), so
    // the sum cannot overflow.
    if (static_cast<uint64_t>(nodeCount) * nodeSize + static_cast<uint64_t>(stringBufferSize) >
        reader.remaining())
        damaged(start, "nodes and strings need more than the " +
                           std::to_string(reader.remaining()) + " bytes left");
    // The strings follow all the node records, so their span is taken ahead of time without moving
    // the reader.
    const std::span<const uint8_t> localStrings =
        reader.bytesAt(reader.position() + static_cast<std::size_t>(nodeCount) * nodeSize,
                       static_cast<std::size_t>(stringBufferSize));
    TypeTree tree;
    tree.nodes.reserve(static_cast<std::size_t>(nodeCount));
    for (int32_t i = 0; i < nodeCount; ++i) {
        const std::size_t position = reader.position();
        TypeTreeNode node;
        // Record order: 2+1+1 bytes, then five 4-byte fields, 24 bytes in all, plus the 8-byte
        // hash from format 19.
        node.version = reader.readU16();
        node.level = reader.readU8();
        node.typeFlags = reader.readU8();
        const uint32_t typeOffset = reader.readU32();
        const uint32_t nameOffset = reader.readU32();
        node.byteSize = reader.readI32();
        node.index = reader.readI32();
        node.metaFlags = reader.readU32();
        if (formatVersion >= 19)
            node.refTypeHash = reader.readU64();
        // The record's start position is passed so a bad offset is reported at this node.
        node.type = nameAt(localStrings, typeOffset, position);
        node.name = nameAt(localStrings, nameOffset, position);
        tree.nodes.push_back(std::move(node));
    }
    // After the loop the reader stands at the string buffer; skipping it leaves the reader just
    // past the tree.
    reader.skip(static_cast<std::size_t>(stringBufferSize));
    linkTypeTree(tree, start);
    return tree;
}

TypeTree readNestedTypeTree(ByteReader& reader) {
    const std::size_t start = reader.position();
    TypeTree tree;
    // The root starts at depth 0, and each child recursion adds one.
    readNestedNode(reader, 0, tree);
    linkTypeTree(tree, start);
    return tree;
}

void checkTypeTreeShape(const TypeTree& tree, std::size_t position) {
    const auto& nodes = tree.nodes;
    if (nodes.empty() || nodes[0].level != 0)
        damaged(position, "the first node is not the root at level 0");
    // After the root, every node must be below level 0 and at most one level deeper than the node
    // before it.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        if (nodes[i].level == 0)
            damaged(position, "node " + std::to_string(i) + " is a second root");
        if (nodes[i].level > nodes[i - 1].level + 1)
            damaged(position, "node " + std::to_string(i) + " at level " +
                                  std::to_string(nodes[i].level) + " skips a level after level " +
                                  std::to_string(nodes[i - 1].level));
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isArray())
            continue;
        std::size_t children = 0;
        std::size_t j = i + 1;
        // The subtree is the run of following nodes with a greater level, and only those exactly
        // one level deeper are counted. For example, an array at level 2 followed by levels 3, 3
        // and 4 has 2 children.
        for (; j < nodes.size() && nodes[j].level > nodes[i].level; ++j)
            children += nodes[j].level == nodes[i].level + 1 ? 1 : 0;
        if (children != 2)
            damaged(position, "array node " + std::to_string(i) + " (" + nodes[i].name + ") has " +
                                  std::to_string(children) + " children instead of size and data");
    }
}

void linkTypeTree(TypeTree& tree, std::size_t position) {
    checkTypeTreeShape(tree, position);
    const auto& nodes = tree.nodes;
    const std::size_t count = nodes.size();
    TypeTreeLinks& links = tree.links;
    // The default end is count, so nodes still open after the loop, such as the root, end at the
    // end of the list.
    links.subtreeEnd.assign(count, count);
    links.leafSize.assign(count, 0);
    links.minSize.assign(count, 0);
    links.lengthPrefixed.assign(count, false);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < count; ++i) {
        // Node i closes every open node at its level or deeper. For levels 0,1,2,1, at i=3 nodes 2
        // and 1 get end 3, while nodes 3 and 0 keep end 4.
        while (!open.empty() && nodes[open.back()].level >= nodes[i].level) {
            links.subtreeEnd[open.back()] = i;
            open.pop_back();
        }
        open.push_back(i);
    }
    // The walk goes backwards so each child's minSize is ready before its parent adds it up.
    for (std::size_t i = count; i-- > 0;) {
        const bool leaf = links.subtreeEnd[i] == i + 1;
        if (leaf)
            links.leafSize[i] = leafTypeSize(nodes[i].type);
        // A node wraps one array when its first child is an array whose subtree ends where the
        // node's own ends, so the array is its only child. Reading i+1 is valid because the node
        // is not a leaf.
        const bool wrapsOneArray =
            !leaf && nodes[i + 1].isArray() && links.subtreeEnd[i + 1] == links.subtreeEnd[i];
        links.lengthPrefixed[i] =
            nodes[i].isArray() || (leaf && nodes[i].type == "TypelessData") || wrapsOneArray;
        if (nodes[i].isArray() || (leaf && nodes[i].type == "TypelessData")) {
            // Only the 4-byte count is counted, since there may be no elements.
            links.minSize[i] = 4;
        } else if (leaf) {
            links.minSize[i] = links.leafSize[i];
        } else {
            // Stepping by subtreeEnd visits direct children only. A leaf of unknown type has
            // leafSize 0 and adds nothing.
            for (std::size_t child = i + 1; child < links.subtreeEnd[i];
                 child = links.subtreeEnd[child])
                links.minSize[i] += links.minSize[child];
        }
    }
}

std::size_t leafTypeSize(std::string_view type) {
    // Names must match exactly, case included; any other name falls through to 0.
    static constexpr std::pair<std::string_view, std::size_t> sizes[] = {
        {"bool", 1},         {"char", 1},   {"SInt8", 1},     {"UInt8", 1},
        {"SInt16", 2},       {"UInt16", 2}, {"short", 2},     {"unsigned short", 2},
        {"int", 4},          {"SInt32", 4}, {"UInt32", 4},    {"float", 4},
        {"unsigned int", 4}, {"Type*", 4},  {"SInt64", 8},    {"UInt64", 8},
        {"FileSize", 8},     {"double", 8}, {"long long", 8}, {"unsigned long long", 8}};
    for (const auto& [name, size] : sizes)
        if (name == type)
            return size;
    return 0;
}

} // namespace tarnwick
