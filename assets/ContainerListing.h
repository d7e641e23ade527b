#pragma once

#include "assets/AssetsTable.h"
#include "assets/ObjectRow.h"
#include "assets/containers/UnpackLimit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// From assets/containers/ContainerTypes.h, whose Container class this header keeps out of the
// front ends' namespace. Both start with their "none" value, so a value-initialised field is it.
enum class ContainerKind;
enum class Compression;

// One serialized file of the opened file, located within the image the commands read from.
struct ListedPart {
    // Path of the inner file in its container (nested containers joined by '/'); empty for a
    // plain serialized file, whose part is the whole image.
    std::string name;
    std::size_t offset = 0; // its first byte in the image
    std::size_t size = 0;
    TableLocation table;  // located over the part's own bytes
    int32_t firstRow = 1; // list row of its entry 1
};

// A readable inner file of a container (serialized file or data such as .resS) in the image.
struct ImageNode {
    std::string name;
    std::size_t offset = 0;
    std::size_t size = 0;
};

// An opened file as the list shows it. A plain file is its own image and one part. A container's
// image is the unpacked bytes of its readable inner files laid end to end, so every row's OFFSET
// and SIZE address that one image and extraction reads it as it reads a plain file.
struct ListedImage {
    ContainerKind kind{};           // NotAContainer for a plain file
    Compression compression{};      // of the container's data
    std::size_t fileSize = 0;       // bytes of the opened file itself
    std::size_t innerFileCount = 0; // files in the container, those inside nested ones included
    std::vector<ListedPart> parts;
    std::vector<ImageNode> nodes;
    // The opened container's own bytes, kept so that it can be written back in its own kind
    // around the edited inner files; none for a plain file.
    std::shared_ptr<const std::vector<uint8_t>> containerFile;
    // The container's damage. When the file could not be opened at all, `opened` is false and
    // the one problem says why.
    std::vector<std::string> problems;
    bool opened = true;
    int32_t rowCount = 0;
    // The most unpacked data the open allowed; a save that unpacks the file again keeps to it.
    uint64_t unpackLimit = defaultUnpackLimit();

    bool isContainer() const { return kind != ContainerKind{}; }
};

// Containers inside containers are unpacked this many levels deep, by the open and by the save
// that writes them back; one deeper is kept as data.
inline constexpr int deepestContainerNesting = 4;

// How many of a file's first bytes tell whether it is a container.
inline constexpr std::size_t containerSignatureBytes = 4096;

// Whether `head`, a file's first bytes (containerSignatureBytes or the whole file when shorter),
// starts a bundle or packed data file: judged by the signature, never by the file's name.
bool startsContainer(std::span<const uint8_t> head);

// Opens the file held in `image`. A plain file stays as it is and is located by locateObjects. A
// container is unpacked and `image` replaced by its inner files (the file's own bytes move into
// the listing's containerFile, so a container that cannot be opened leaves `image` empty); a
// container inside it (the
// data.unity3d of a WebGL build) is unpacked in turn, the unpacked data of all of them together
// held within `unpackLimit`. Never throws: damage, and data beyond the limit, is listed.
ListedImage openListing(std::vector<uint8_t>& image, uint64_t unpackLimit = defaultUnpackLimit());

// The row of list row `row` (1 to rowCount). A container part's row is the part's own, with the
// inner file's name as a folder level after the base name, its number counted over all parts and
// its image positions shifted by the part's offset.
ObjectRow buildImageRow(std::span<const uint8_t> image, const ListedImage& listing, int32_t row,
                        std::string_view assetsBaseName);

// Builds list rows one after another into buffers it reuses, so a row costs no allocation of its
// own. Each row is the one buildImageRow gives; it stays valid until the next build.
class ImageRowBuilder {
  public:
    ImageRowBuilder(std::span<const uint8_t> image, const ListedImage& listing,
                    std::string_view assetsBaseName);
    const ObjectRow& build(int32_t row);

  private:
    std::span<const uint8_t> image_;
    const ListedImage& listing_;
    std::string assetsBaseName_;
    std::vector<std::string> folders_; // each part's name as a folder level of FILENAME
    ObjectRow row_;
    ObjectRow own_; // a container part's row before it is placed in the container
};

// The part whose rows include list row `row` (1 to rowCount; the listing has parts).
const ListedPart& partOfRow(const ListedImage& listing, int32_t row);

// A list row of a container part read through its model: the part's bytes, its model and the
// row's entry number within the part.
struct PartEntry {
    std::span<const uint8_t> bytes;
    const SerializedFile* model = nullptr;
    int32_t entry = 0;
};

// The part entry of list row `row`; none for a plain file, a row out of range, or a part without
// a model.
std::optional<PartEntry> partEntryOfRow(std::span<const uint8_t> image, const ListedImage& listing,
                                        int32_t row);

// The inner file list row `row` comes from; empty for a plain file.
std::string_view innerFileOfRow(const ListedImage& listing, int32_t row);

// The damage the open reports: a plain file's table problems, or the container's problems and
// each part's, named after the part.
std::vector<std::string> listingProblems(const ListedImage& listing);

// The File Info texts. A container shows its kind and compression with the file size, the first
// part's BIAS and version, and the objects of all parts with the number of inner files.
std::array<std::string, 4> listingInfoTexts(const ListedImage& listing);

// The open's log lines: the file's own "NAME -> FILES=N", then for a container one line per part.
std::vector<std::string> listingLogLines(const ListedImage& listing, std::string_view filePath);

// The table whose header values stand for the file (the first part's), or a not-serialized one.
TableLocation leadingTable(const ListedImage& listing);

} // namespace tarnwick
