#include "assets/ObjectFields.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"

#include <algorithm>
#include <utility>

namespace tarnwick {

namespace {

[[noreturn]] void damaged(std::size_t position, const std::string& what) {
    throw DamagedFileError("object field at +" + std::to_string(position) + ": " + what);
}

// Walks an object's bytes node by node. Node relations are worked out once per tree read:
// the node after each subtree, the size of fixed leaves, the least bytes a node can take.
class TreeWalker {
  public:
    TreeWalker(const TypeTree& tree, std::span<const uint8_t> object, bool bigEndian,
               std::vector<FieldPlace>& places)
        : nodes_(tree.nodes), reader_(object), places_(places) {
        reader_.setBigEndian(bigEndian);
        linkNodes();
    }

    std::size_t walkRoot() {
        walk(0, "", true);
        return reader_.position();
    }

  private:
    void linkNodes() {
        const std::size_t count = nodes_.size();
        subtreeEnd_.assign(count, count);
        leafSize_.assign(count, 0);
        minSize_.assign(count, 0);
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < count; ++i) {
            while (!open.empty() && nodes_[open.back()].level >= nodes_[i].level) {
                subtreeEnd_[open.back()] = i;
                open.pop_back();
            }
            open.push_back(i);
        }
        for (std::size_t i = count; i-- > 0;) {
            const bool leaf = subtreeEnd_[i] == i + 1;
            if (leaf)
                leafSize_[i] = leafTypeSize(nodes_[i].type);
            if (nodes_[i].isArray() || (leaf && nodes_[i].type == "TypelessData")) {
                minSize_[i] = 4;
            } else if (leaf) {
                minSize_[i] = leafSize_[i];
            } else {
                for (std::size_t child = i + 1; child < subtreeEnd_[i]; child = subtreeEnd_[child])
                    minSize_[i] += minSize_[child];
            }
        }
    }

    // Arrays, TypelessData and the wrappers around one array (string, vector) start with a count.
    bool lengthPrefixed(std::size_t node) const {
        const bool wrapsOneArray = subtreeEnd_[node] > node + 1 && nodes_[node + 1].isArray() &&
                                   subtreeEnd_[node + 1] == subtreeEnd_[node];
        return nodes_[node].isArray() || nodes_[node].type == "TypelessData" || wrapsOneArray;
    }

    void walk(std::size_t node, const std::string& path, bool placed) {
        const std::size_t start = reader_.position();
        if (nodes_[node].isArray())
            walkArray(node);
        else if (subtreeEnd_[node] == node + 1)
            walkLeaf(node);
        else
            walkChildren(node, path, placed);
        if (placed)
            places_.push_back(
                {path, node, start, lengthPrefixed(node) ? start + 4 : start, reader_.position()});
        if (nodes_[node].alignsAfter())
            reader_.alignTo4();
    }

    void walkChildren(std::size_t node, const std::string& path, bool placed) {
        for (std::size_t child = node + 1; child < subtreeEnd_[node]; child = subtreeEnd_[child]) {
            const std::string& name = nodes_[child].name;
            walk(child, !placed ? path : path.empty() ? name : path + "." + name, placed);
        }
    }

    void walkLeaf(std::size_t node) {
        if (nodes_[node].type == "TypelessData") {
            reader_.skip(readLength(1));
            return;
        }
        const std::size_t size = leafSize_[node];
        if (size == 0)
            damaged(reader_.position(), "the leaf '" + nodes_[node].name + "' has the type '" +
                                            nodes_[node].type + "' of unknown size");
        reader_.skip(size);
    }

    void walkArray(std::size_t node) {
        const std::size_t sizeNode = node + 1;
        const std::size_t dataNode = subtreeEnd_[sizeNode];
        const std::size_t elementBytes = std::max<std::size_t>(minSize_[dataNode], 1);
        const std::size_t count = readLength(elementBytes);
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
        if (count < 0 || static_cast<std::size_t>(count) > reader_.remaining() / elementBytes)
            damaged(position, "the count " + std::to_string(count) + " does not fit the " +
                                  std::to_string(reader_.remaining()) + " bytes left");
        return static_cast<std::size_t>(count);
    }

    const std::vector<TypeTreeNode>& nodes_;
    ByteReader reader_;
    std::vector<FieldPlace>& places_;
    std::vector<std::size_t> subtreeEnd_;
    std::vector<std::size_t> leafSize_;
    std::vector<std::size_t> minSize_;
};

} // namespace

std::size_t leafTypeSize(std::string_view type) {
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

ObjectFields ObjectFields::read(const TypeTree& tree, std::span<const uint8_t> object,
                                bool bigEndian) {
    ObjectFields fields;
    fields.tree_ = &tree;
    fields.object_ = object;
    fields.bigEndian_ = bigEndian;
    checkTypeTreeShape(tree, 0);
    TreeWalker walker(tree, object, bigEndian, fields.fields_);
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
    if (size == 0 || node.type == "float" || node.type == "double" ||
        place->end - place->start != size)
        return std::nullopt;
    ByteReader reader(object_, place->start);
    reader.setBigEndian(bigEndian_);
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
        return reader.readI64();
    }
}

std::optional<std::string> ObjectFields::text(std::string_view path) const {
    const FieldPlace* place = find(path);
    if (!place || tree_->nodes[place->node].type != "string")
        return std::nullopt;
    const auto bytes = object_.subspan(place->contentStart, place->end - place->contentStart);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<ByteRange> ObjectFields::content(std::string_view path) const {
    const FieldPlace* place = find(path);
    if (!place || place->contentStart == place->start)
        return std::nullopt;
    return ByteRange{place->contentStart, place->end - place->contentStart};
}

} // namespace tarnwick
