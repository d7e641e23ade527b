/*
 * Writes an opened container back from its edited image. A Rebuilder walks each container's inner
 * files in the order the open laid them into the image and moves a shared cursor through the
 * listing's nodes, so a file takes a node's bytes only when it is the next node by full name. A
 * nested container is rebuilt first and its bytes stand in for it. For a UnityFS bundle, the walk
 * first tries the directory alone before unpacking any block. After the walk, the caller must
 * check that the cursor reached the end of the nodes. The remaining functions map the front ends'
 * compression choices, find the opened bundle's own choice and shape the save dialog's filter.
 */
#include "import/ListedContainerSave.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/containers/ContainerReader.h"
#include "assets/containers/ContainerWriter.h"
#include "assets/containers/Signatures.h"
#include "assets/containers/UnityFsReader.h"
#include "import/Save.h"

#include <deque>
#include <map>

namespace tarnwick {

namespace {

// hasChoosableCompression compares this against the big-endian 32-bit word that follows the web
// signature.
constexpr uint32_t webPlayerUnityFsVersion = 6;

// Walks the containers in the order the open laid their inner files into the image, taking each
// listed node in turn.
class Rebuilder {
  public:
    // Keeps references to the listing and the options and a span over the image, so all three must
    // outlive the Rebuilder.
    Rebuilder(std::span<const uint8_t> image, const ListedImage& listing,
              const ContainerWriteOptions& options)
        : image_(image), listing_(listing), options_(options) {}

    // Node names carry the path of their containers: at the top the prefix is "", and the files of
    // a nested container "data.unity3d" are matched against nodes named "data.unity3d/…".
    std::vector<uint8_t> rebuild(std::span<const uint8_t> original, const std::string& prefix,
                                 int depth) {
        // A bundle's directory names its files without unpacking a block; a file that is not
        // one of the listed nodes (a nested container) needs the unpacked data after all.
        const std::size_t start = next_;
        if (std::optional<std::vector<uint8_t>> quick = fromDirectory(original, prefix))
            return std::move(*quick);
        // fromDirectory may have taken some nodes before giving up, so the cursor goes back to
        // where this container began and the full walk takes them again.
        next_ = start;
        const Container container =
            openContainer(original, {.maxUnpackedBytes = listing_.unpackLimit});
        std::map<std::string, std::span<const uint8_t>> replacements;
        std::deque<std::vector<uint8_t>> nested;
        for (const InnerFile& file : container.files) {
            // An unreadable file gets no entry in the replacements and takes no node.
            if (!file.readable())
                continue;
            if (const std::optional<std::span<const uint8_t>> node = takeNode(prefix + file.name)) {
                replacements[file.name] = *node;
                continue;
            }
            const std::span<const uint8_t> bytes = container.bytes(file);
            // A file that is not the next node can only be written back as a nested container, and
            // only within the nesting limit.
            if (depth >= deepestContainerNesting ||
                detectContainer(bytes).kind == ContainerKind::NotAContainer)
                throw DamagedFileError("the container cannot be written back: its inner file " +
                                       prefix + file.name + " is not in the opened data");
            // A deque keeps earlier rebuilt buffers where they are while more are added, so the
            // spans stored in the replacements stay valid until rebuildContainer runs.
            nested.push_back(rebuild(bytes, prefix + file.name + "/", depth + 1));
            replacements[file.name] = nested.back();
        }
        return rebuildContainer(original, containerEntries(container, replacements), options_);
    }

    // A node left over means the image holds an inner file that no walked directory named.
    bool usedEveryNode() const { return next_ == listing_.nodes.size(); }

  private:
    // The next listed node when it is the one named `name`.
    std::optional<std::span<const uint8_t>> takeNode(const std::string& name) {
        // A name that is not the next node is not an error here; the caller decides whether the
        // file is a nested container.
        if (next_ >= listing_.nodes.size() || listing_.nodes[next_].name != name)
            return std::nullopt;
        const ImageNode& node = listing_.nodes[next_++];
        // The check is written as offset > size, then size > size − offset, so that offset + size
        // cannot overflow.
        if (node.offset > image_.size() || node.size > image_.size() - node.offset)
            throw DamagedFileError("the inner file " + node.name + " lies outside the opened data");
        return image_.subspan(node.offset, node.size);
    }

    // The rebuilt bundle when every file its directory names is a listed node in order.
    std::optional<std::vector<uint8_t>> fromDirectory(std::span<const uint8_t> original,
                                                      const std::string& prefix) {
        // Only a UnityFS bundle has a directory that can be read without unpacking its blocks.
        if (detectContainer(original).kind != ContainerKind::UnityFS)
            return std::nullopt;
        Container directory;
        directory.files =
            containers::readUnityFsDirectory(original, containers::unityFsSignature.size(), {})
                .nodes;
        std::map<std::string, std::span<const uint8_t>> replacements;
        for (const InnerFile& file : directory.files) {
            const std::optional<std::span<const uint8_t>> node = takeNode(prefix + file.name);
            // Any file that is not the next node (such as a nested container) abandons the quick
            // path.
            if (!node)
                return std::nullopt;
            replacements[file.name] = *node;
        }
        return rebuildContainer(original, containerEntries(directory, replacements), options_);
    }

    std::span<const uint8_t> image_;
    const ListedImage& listing_;
    const ContainerWriteOptions& options_;
    std::size_t next_ = 0;
};

// Lz4HC breaks out of the switch and reaches the final return, so it maps to Compression::Lz4HC
// along with any value that is not listed.
Compression blockCompression(SaveCompression compression) {
    switch (compression) {
    case SaveCompression::Lzma:
        return Compression::Lzma;
    case SaveCompression::Lz4:
        return Compression::Lz4;
    case SaveCompression::None:
        return Compression::None;
    case SaveCompression::Lz4HC:
        break;
    }
    return Compression::Lz4HC;
}

} // namespace

// Matches the option text exactly, so "lzma" is found but the caption "LZMA" is not.
std::optional<SaveCompression> saveCompressionOf(std::string_view option) {
    for (const SaveCompressionChoice& choice : saveCompressionChoices)
        if (choice.option == option)
            return choice.compression;
    return std::nullopt;
}

SaveCompression ownSaveCompression(const ListedImage& listing) {
    if (!hasChoosableCompression(listing))
        return SaveCompression::Lz4HC;
    // The default case covers LZ4HC blocks and compressions that cannot be written, such as LZHAM.
    switch (listing.compression) {
    case Compression::None:
        return SaveCompression::None;
    case Compression::Lzma:
        return SaveCompression::Lzma;
    case Compression::Lz4:
        return SaveCompression::Lz4;
    default:
        return SaveCompression::Lz4HC;
    }
}

// If no choice matches, the loop stops on the last index (3, "none") instead of running past the
// end; for example, Lzma gives 2.
std::size_t saveCompressionIndex(SaveCompression compression) {
    std::size_t index = 0;
    while (index + 1 < std::size(saveCompressionChoices) &&
           saveCompressionChoices[index].compression != compression)
        ++index;
    return index;
}

std::vector<uint8_t> rebuildListedContainer(std::span<const uint8_t> image,
                                            const ListedImage& listing,
                                            SaveCompression compression) {
    ContainerWriteOptions options;
    options.blocks = blockCompression(compression);
    // The check runs before any node is read: a plain file or a listing without the container's
    // own bytes cannot be rebuilt.
    if (!listing.isContainer() || !listing.containerFile)
        throw DamagedFileError("the opened file is no bundle or packed data file");
    Rebuilder rebuilder(image, listing, options);
    // The walk starts at depth 0 with an empty prefix, because top-level node names carry no
    // container path.
    std::vector<uint8_t> rebuilt = rebuilder.rebuild(*listing.containerFile, "", 0);
    if (!rebuilder.usedEveryNode())
        throw DamagedFileError("the container cannot be written back: the opened data holds "
                               "inner files its directory does not name");
    return rebuilt;
}

void saveListedContainer(FileSystem& disk, const std::filesystem::path& target,
                         std::span<const uint8_t> image, const ListedImage& listing,
                         SaveCompression compression) {
    // The rebuild runs in full before the disk is touched, so a rebuild error leaves the target as
    // it was.
    const std::vector<uint8_t> rebuilt = rebuildListedContainer(image, listing, compression);
    saveAssetsImage(disk, target, rebuilt);
}

bool hasChoosableCompression(const ListedImage& listing) {
    switch (listing.kind) {
    case ContainerKind::UnityFS:
        return true;
    case ContainerKind::UnityWeb:
    case ContainerKind::UnityRaw: {
        // The version word is read from the container's own bytes, so without them no choice is
        // offered.
        if (!listing.containerFile)
            return false;
        ByteReader reader(*listing.containerFile, containers::unityWebSignature.size());
        // At least 4 bytes must follow the signature before the big-endian word is read.
        return reader.remaining() >= 4 && reader.readU32BE() == webPlayerUnityFsVersion;
    }
    default:
        return false;
    }
}

std::string saveDialogFilterFor(const ListedImage& listing, const std::filesystem::path& opened) {
    // A plain file always gets the fixed pattern. A container gets its own extension:
    // "level.bundle" gives "*.bundle", and a name with no extension gives "*.*".
    if (!listing.isContainer())
        return std::string(saveDialogFilterPattern);
    const std::string extension = opened.extension().string();
    if (extension.empty())
        return "*.*";
    return "*" + extension;
}

} // namespace tarnwick
