/*
 * Reads an object's bytes through its linked type tree and records where each field lies.
 * ObjectFields::read links a copy of the tree if needed, then lets TreeWalker walk the nodes in
 * order. The walk appends a FieldPlace for every node outside arrays, giving each a dotted path
 * from the root. The lookups (find, integer, text, content) then scan those places and decode
 * bytes from the stored span. That span and any tree given linked are not owned, so they must
 * outlive the ObjectFields.
 */
#include "assets/ObjectFields.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"

#include <algorithm>
#include <utility>

namespace tarnwick {

namespace {

// All damage found while walking goes through here, so messages share one form and give the
// position from the object's first byte.
[[noreturn]] void damaged(std::size_t position, const std::string& what) {
    throw DamagedFileError("object field at +" + std::to_string(position) + ": " + what);
}

// Walks an object's bytes node by node, by the relations worked out when the tree was linked.
class TreeWalker {
  public:
    // The walker holds references to the tree's link vectors and to the output vector. The tree
    // and `places` must outlive the walk.
    TreeWalker(const TypeTree& tree, std::span<const uint8_t> object, bool bigEndian,
               std::vector<FieldPlace>& places)
        : nodes_(tree.nodes), subtreeEnd_(tree.links.subtreeEnd), leafSize_(tree.links.leafSize),
          minSize_(tree.links.minSize), lengthPrefixed_(tree.links.lengthPrefixed), reader_(object),
          places_(places) {
        reader_.setBigEndian(bigEndian);
    }

    std::size_t walkRoot() {
        walk(0, "", true);
        // The position after the root's own alignment, which is what ObjectFields::end reports.
        return reader_.position();
    }

  private:
    // Returns where the node's bytes end, before the padding any alignment adds after them (its
    // own, or its last child's: a string's array aligns after the characters).
    std::size_t walk(std::size_t node, const std::string& path, bool placed) {
        const std::size_t start = reader_.position();
        std::size_t end = 0;
        // Arrays are checked first, because an array node has children but is read by count rather
        // than by walking its children once.
        if (nodes_[node].isArray()) {
            walkArray(node);
            end = reader_.position();
        } else if (subtreeEnd_[node] == node + 1) {
            walkLeaf(node);
            end = reader_.position();
        } else {
            end = walkChildren(node, path, placed);
        }
        // The place is recorded after the node is read, so `end` is known. A length-prefixed
        // node's content starts 4 bytes past its start.
        if (placed)
            places_.push_back({path, node, start, lengthPrefixed_[node] ? start + 4 : start, end});
        // Padding is skipped after the place is recorded, so `end` never includes it.
        if (nodes_[node].alignsAfter())
            reader_.alignTo4();
        return end;
    }

    std::size_t walkChildren(std::size_t node, const std::string& path, bool placed) {
        std::size_t end = reader_.position();
        // subtreeEnd_ of a child is its next sibling, so this loop visits direct children only.
        for (std::size_t child = node + 1; child < subtreeEnd_[node]; child = subtreeEnd_[child]) {
            const std::string& name = nodes_[child].name;
            // Direct children of the root get their bare name, and deeper nodes get
            // "parent.child". Unplaced subtrees pass the path along unchanged because it is never
            // stored.
            end = walk(child, !placed ? path : path.empty() ? name : path + "." + name, placed);
        }
        return end;
    }

    void walkLeaf(std::size_t node) {
        if (lengthPrefixed_[node]) { // TypelessData
            // Each byte of TypelessData counts as one element, so the length may not exceed the
            // bytes left.
            reader_.skip(readLength(1));
            return;
        }
        const std::size_t size = leafSize_[node];
        // A tree that is its root alone describes a class without fields (the managers of older
        // engines, stored as empty objects): it reads nothing.
        if (size == 0 && node == 0)
            return;
        if (size == 0)
            damaged(reader_.position(), "the leaf '" + nodes_[node].name + "' has the type '" +
                                            nodes_[node].type + "' of unknown size");
        reader_.skip(size);
    }

    void walkArray(std::size_t node) {
        const std::size_t sizeNode = node + 1;
        // The array's first child is its size field, and the node after that subtree is the
        // element type.
        const std::size_t dataNode = subtreeEnd_[sizeNode];
        // Elements of minimum size 0 count as 1 byte, which avoids division by zero and still
        // bounds the count by the bytes left.
        const std::size_t elementBytes = std::max<std::size_t>(minSize_[dataNode], 1);
        const std::size_t count = readLength(elementBytes);
        // Elements of fixed size are skipped in one step. Other elements are walked one by one
        // without being placed.
        if (leafSize_[dataNode] != 0) {
            reader_.skip(count * leafSize_[dataNode]);
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            walk(dataNode, {}, false);
    }

    // A count of elements that each take at least `elementBytes`, checked against the bytes left.
    std::size_t readLength(std::size_t elementBytes) {
        const std::size_t position = reader_.position();
        const int32_t count = reader_.readI32();
        // The check divides rather than multiplies, so it cannot overflow. For example, with 10
        // bytes left and 4-byte elements, at most 2 fit, so a count of 3 is damage. A negative
        // count is damage too.
        if (count < 0 || static_cast<std::size_t>(count) > reader_.remaining() / elementBytes)
            damaged(position, "the count " + std::to_string(count) + " does not fit the " +
                                  std::to_string(reader_.remaining()) + " bytes left");
        return static_cast<std::size_t>(count);
    }

    const std::vector<TypeTreeNode>& nodes_;
    const std::vector<std::size_t>& subtreeEnd_;
    const std::vector<std::size_t>& leafSize_;
    const std::vector<std::size_t>& minSize_;
    const std::vector<bool>& lengthPrefixed_;
    ByteReader reader_;
    std::vector<FieldPlace>& places_;
};

} // namespace

ObjectFields ObjectFields::read(const TypeTree& tree, std::span<const uint8_t> object,
                                bool bigEndian) {
    ObjectFields fields;
    fields.tree_ = &tree;
    // An unlinked tree is copied and linked. The shared_ptr keeps the copy alive, and tree_ still
    // points at it after the ObjectFields is copied or moved.
    if (!tree.linked()) {
        auto linked = std::make_shared<TypeTree>(tree);
        linkTypeTree(*linked, 0);
        fields.tree_ = linked.get();
        fields.ownTree_ = std::move(linked);
    }
    fields.object_ = object;
    fields.bigEndian_ = bigEndian;
    // Reserving one place per node means adding places during the walk rarely reallocates, because
    // elements inside arrays are not placed.
    fields.fields_.reserve(fields.tree_->nodes.size());
    TreeWalker walker(*fields.tree_, object, bigEndian, fields.fields_);
    fields.end_ = walker.walkRoot();
    return fields;
}

const FieldPlace* ObjectFields::find(std::string_view path) const {
    const auto found = std::find_if(fields_.begin(), fields_.end(),
                                    [&](const FieldPlace& place) { return place.path == path; });
    return found == fields_.end() ? nullptr : &*found;
}

std::optional<int64_t> ObjectFields::integer(std::string_view path) const {
    const FieldPlace* place = find(path);
    if (!place)
        return std::nullopt;
    const TypeTreeNode& node = tree_->nodes[place->node];
    const std::size_t size = leafTypeSize(node.type);
    // A field whose stored length differs from its type's size is refused rather than misread, as
    // are floats and types of unknown size.
    if (size == 0 || node.type == "float" || node.type == "double" ||
        place->end - place->start != size)
        return std::nullopt;
    ByteReader reader(object_, place->start);
    reader.setBigEndian(bigEndian_);
    // Types starting with 'S' and the C names listed are signed. For example, a byte 0xFF reads as
    // -1 for SInt8 and as 255 otherwise.
    const bool isSigned = node.type[0] == 'S' || node.type == "int" || node.type == "short" ||
                          node.type == "long long" || node.type == "char";
    switch (size) {
    case 1:
        return isSigned ? static_cast<int8_t>(reader.readU8()) : reader.readU8();
    case 2:
        return isSigned ? reader.readI16() : reader.readU16();
    case 4:
        return isSigned ? int64_t{reader.readI32()} : int64_t{reader.readU32()};
    default:
        // Every 8-byte type is read as signed 64-bit.
        return reader.readI64();
    }
}

std::optional<std::string> ObjectFields::text(std::string_view path) const {
    const FieldPlace* place = find(path);
    if (!place || tree_->nodes[place->node].type != "string")
        return std::nullopt;
    // `end` stops before the padding, so the text is exactly the stored characters.
    const auto bytes = object_.subspan(place->contentStart, place->end - place->contentStart);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<ByteRange> ObjectFields::content(std::string_view path) const {
    const FieldPlace* place = find(path);
    // A field with no length prefix has contentStart equal to start and gives no content.
    if (!place || place->contentStart == place->start)
        return std::nullopt;
    return ByteRange{place->contentStart, place->end - place->contentStart};
}

} // namespace tarnwick
