#include "assets/FieldRewrite.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/ByteWriter.h"
#include "assets/ObjectFields.h"

#include <algorithm>
#include <memory>
#include <string>

namespace tarnwick {

namespace {

[[noreturn]] void notBytes(std::string_view path, const std::string& why) {
    throw UnsupportedFormatError("the field '" + std::string(path) + "' " + why);
}

// The leaf whose values a length-prefixed field holds: the node itself for TypelessData, the
// data node of the array (of the array the node wraps). None for other fields.
std::size_t elementNode(const TypeTree& tree, std::size_t node) {
    const auto& links = tree.links;
    if (!tree.nodes[node].isArray() && links.subtreeEnd[node] == node + 1)
        return node; // TypelessData
    const std::size_t array = tree.nodes[node].isArray() ? node : node + 1;
    return links.subtreeEnd[array + 1]; // after the size node
}

// Copies an object node by node, as ObjectFields walks it, putting the new content in place of
// the target field and the alignment zeros where the tree asks for them.
class TreeCopier {
  public:
    TreeCopier(const TypeTree& tree, std::span<const uint8_t> object, bool bigEndian,
               const FieldPlace& target, std::span<const uint8_t> content)
        : tree_(tree), links_(tree.links), reader_(object), target_(target), content_(content) {
        reader_.setBigEndian(bigEndian);
        out_.setBigEndian(bigEndian);
    }

    std::vector<uint8_t> copyRoot() {
        copy(0, true);
        return out_.take();
    }

  private:
    void copy(std::size_t node, bool placed) {
        if (placed && node == target_.node)
            replaceTarget();
        else if (tree_.nodes[node].isArray())
            copyArray(node);
        else if (links_.subtreeEnd[node] == node + 1)
            copyLeaf(node);
        else
            for (std::size_t child = node + 1; child < links_.subtreeEnd[node];
                 child = links_.subtreeEnd[child])
                copy(child, placed);
        if (tree_.nodes[node].alignsAfter())
            align();
    }

    void replaceTarget() {
        out_.i32(static_cast<int32_t>(content_.size())).bytes(content_);
        reader_.skip(target_.end - reader_.position());
        // A string or vector aligns after its array node; elements of one byte are read whole,
        // without alignment of their own.
        const std::size_t node = target_.node;
        const bool wrapper = !tree_.nodes[node].isArray() && links_.subtreeEnd[node] != node + 1;
        if (wrapper && tree_.nodes[node + 1].alignsAfter())
            align();
    }

    void copyArray(std::size_t node) {
        const std::size_t dataNode = links_.subtreeEnd[node + 1];
        const int32_t count = reader_.readI32();
        out_.i32(count);
        if (links_.leafSize[dataNode] != 0) {
            out_.bytes(
                reader_.readBytes(static_cast<std::size_t>(count) * links_.leafSize[dataNode]));
            return;
        }
        for (int32_t i = 0; i < count; ++i)
            copy(dataNode, false);
    }

    void copyLeaf(std::size_t node) {
        if (links_.lengthPrefixed[node]) {
            const int32_t length = reader_.readI32();
            out_.i32(length).bytes(reader_.readBytes(static_cast<std::size_t>(length)));
            return;
        }
        out_.bytes(reader_.readBytes(links_.leafSize[node]));
    }

    // Padding keeps its stored bytes where the field has not moved, zeros where it has.
    void align() {
        const std::size_t readPadding = (4 - reader_.position() % 4) % 4;
        const std::size_t writePadding = (4 - out_.size() % 4) % 4;
        const std::span<const uint8_t> stored = reader_.readBytes(readPadding);
        if (readPadding == writePadding)
            out_.bytes(stored);
        else
            out_.zeros(writePadding);
    }

    const TypeTree& tree_;
    const TypeTreeLinks& links_;
    ByteReader reader_;
    ByteWriter out_;
    const FieldPlace& target_;
    std::span<const uint8_t> content_;
};

// The tree linked, as the readers hand it; a copy for a tree put together by hand.
std::shared_ptr<const TypeTree> linkedTree(const TypeTree& tree) {
    if (tree.linked())
        return std::shared_ptr<const TypeTree>(&tree, [](const TypeTree*) {});
    auto linked = std::make_shared<TypeTree>(tree);
    linkTypeTree(*linked, 0);
    return linked;
}

} // namespace

std::vector<uint8_t> rewriteField(const TypeTree& givenTree, std::span<const uint8_t> object,
                                  bool bigEndian, std::string_view path,
                                  std::span<const uint8_t> content) {
    const auto tree = linkedTree(givenTree);
    const ObjectFields fields = ObjectFields::read(*tree, object, bigEndian);
    const FieldPlace* target = fields.find(path);
    if (!target)
        notBytes(path, "is not a field of the object");
    if (std::ranges::count(fields.fields(), target->path, &FieldPlace::path) > 1)
        notBytes(path, "names more than one field of the object");
    if (!tree->links.lengthPrefixed[target->node])
        notBytes(path, "has no length of its own");
    const std::size_t element = elementNode(*tree, target->node);
    if (element != target->node && tree->links.leafSize[element] != 1)
        notBytes(path, "holds elements of more than one byte");
    if (content.size() > INT32_MAX)
        notBytes(path, "cannot hold " + std::to_string(content.size()) + " bytes");
    return TreeCopier(*tree, object, bigEndian, *target, content).copyRoot();
}

void writeIntegerField(const TypeTree& givenTree, std::span<uint8_t> object, bool bigEndian,
                       std::string_view path, int64_t value) {
    const auto tree = linkedTree(givenTree);
    const ObjectFields fields = ObjectFields::read(*tree, object, bigEndian);
    const FieldPlace* place = fields.find(path);
    if (!place || !fields.integer(path))
        notBytes(path, "is not a number field of the object");
    const std::size_t width = place->end - place->start;
    if (width < 8 && (value >> (8 * width)) != 0 && (value >> (8 * width - 1)) != -1)
        notBytes(path, "cannot hold " + std::to_string(value));
    putValue(object, place->start, static_cast<uint64_t>(value), width, bigEndian);
}

} // namespace tarnwick
