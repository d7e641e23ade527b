#include "assets/ContainerListing.h"

#include "assets/ModelRows.h"
#include "assets/ObjectRow.h"
#include "assets/containers/ContainerDetect.h"
#include "assets/containers/ContainerReader.h"
#include "assets/containers/ContainerTypes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>

namespace tarnwick {

static_assert(ContainerKind{} == ContainerKind::NotAContainer && Compression{} == Compression::None,
              "a value-initialised listing must be a plain, uncompressed file");
static_assert(containerSignatureBytes == containerSignatureProbe,
              "the front ends read as many first bytes as the detection looks at");

namespace {

// Cells hold 32-bit numbers, so no row may address a byte beyond them.
constexpr std::size_t largestCellPosition = std::numeric_limits<int32_t>::max();

// An inner file whose bytes go into the image, with the container that holds them.
struct Leaf {
    std::string name;
    std::span<const uint8_t> bytes;
    const Container* from = nullptr;
    uint64_t offset = 0; // in its container's data
    uint32_t flags = 0;
    bool flagged = false; // the container marks serialized files (UnityFS)
};

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string tooDeepProblem(const std::string& name) {
    return name + ": a container nested more than " + std::to_string(deepestContainerNesting) +
           " levels deep is not unpacked; it is kept as data";
}

uint64_t lessOrZero(uint64_t budget, uint64_t used) {
    return budget > used ? budget - used : 0;
}

// Unpacks `container`'s readable files into `leaves`; the nested containers opened on the way are
// kept alive in `opened`. Their unpacked data counts against `budget`, what is left of the unpack
// limit.
void collectLeaves(const Container& container, const std::string& prefix, int depth,
                   std::deque<Container>& opened, std::vector<Leaf>& leaves, uint64_t& budget,
                   ListedImage& listing) {
    for (const std::string& problem : container.problems)
        listing.problems.push_back(prefix + problem);
    for (const InnerFile& file : container.files) {
        ++listing.innerFileCount;
        if (!file.readable())
            continue;
        const std::span<const uint8_t> bytes = container.bytes(file);
        const std::string name = prefix + file.name;
        if (detectContainer(bytes).kind != ContainerKind::NotAContainer) {
            if (depth == deepestContainerNesting) {
                listing.problems.push_back(tooDeepProblem(name));
            } else {
                try {
                    opened.push_back(openContainer(bytes, {.maxUnpackedBytes = budget}));
                    budget = lessOrZero(budget, opened.back().unpackedSize());
                    collectLeaves(opened.back(), name + "/", depth + 1, opened, leaves, budget,
                                  listing);
                    continue;
                } catch (const std::exception& error) {
                    listing.problems.push_back(name + ": " + error.what());
                }
            }
        }
        leaves.push_back({name, bytes, &container, file.offset, file.flags,
                          container.kind == ContainerKind::UnityFS});
    }
}

// Whether a leaf is a serialized file: by its node flag where the container keeps one, else by
// its header; data files (.resS, .resource) never are.
bool isSerializedLeaf(const Leaf& leaf, const TableLocation& table) {
    if (leaf.flagged)
        return (leaf.flags & serializedFileNodeFlag) != 0;
    return table.serialized && !endsWith(leaf.name, ".resS") && !endsWith(leaf.name, ".resource");
}

// Whether every leaf lies in `container`'s data after the one before it, so moving each down to
// the end of the previous one never overwrites a byte still to be moved.
bool ascendingIn(const std::vector<Leaf>& leaves, const Container& container) {
    uint64_t end = 0;
    for (const Leaf& leaf : leaves) {
        if (leaf.from != &container || leaf.offset < end)
            return false;
        end = leaf.offset + leaf.bytes.size();
    }
    return true;
}

// The image when the leaves lie in order in the one container's data: that data itself, each
// leaf moved down over the gaps (headers, unreadable files) before it. A bundle whose nodes tile
// its data moves nothing, so the unpacked bytes are held once.
std::vector<uint8_t> compactedImage(const std::vector<Leaf>& leaves, Container& container,
                                    ListedImage& listing) {
    std::vector<uint8_t> data = container.releaseData();
    std::size_t cursor = 0;
    for (const Leaf& leaf : leaves) {
        listing.nodes.push_back({leaf.name, cursor, leaf.bytes.size()});
        if (leaf.offset != cursor && !leaf.bytes.empty())
            std::memmove(data.data() + cursor, data.data() + leaf.offset, leaf.bytes.size());
        cursor += leaf.bytes.size();
    }
    data.resize(cursor);
    return data;
}

// The image when leaves come from nested containers: their bytes copied end to end.
std::vector<uint8_t> joinedImage(const std::vector<Leaf>& leaves, ListedImage& listing) {
    std::size_t total = 0;
    for (const Leaf& leaf : leaves)
        total += leaf.bytes.size();
    std::vector<uint8_t> joined;
    joined.reserve(total);
    for (const Leaf& leaf : leaves) {
        listing.nodes.push_back({leaf.name, joined.size(), leaf.bytes.size()});
        joined.insert(joined.end(), leaf.bytes.begin(), leaf.bytes.end());
    }
    return joined;
}

// Locates the serialized files among the image's nodes as the listing's parts.
void locateParts(const std::vector<Leaf>& leaves, std::span<const uint8_t> image,
                 ListedImage& listing) {
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const ImageNode& node = listing.nodes[i];
        if (leaves[i].flagged && (leaves[i].flags & serializedFileNodeFlag) == 0)
            continue;
        TableLocation table = locateObjects(image.subspan(node.offset, node.size));
        if (!isSerializedLeaf(leaves[i], table))
            continue;
        if (node.offset + node.size > largestCellPosition) {
            listing.problems.push_back(node.name +
                                       ": lies beyond the first 2 GB of unpacked data; not listed");
            continue;
        }
        listing.parts.push_back({node.name, node.offset, node.size, std::move(table), 1});
    }
}

// Replaces the file in `image` by its container's readable inner files. The file's own bytes move
// into the listing, which keeps them so that a save can write the container back around its edited
// inner files; the unpacked data becomes the image in place where it can.
ListedImage openContainerListing(std::vector<uint8_t>& image, ContainerKind kind,
                                 uint64_t unpackLimit) {
    ListedImage listing;
    listing.kind = kind;
    listing.unpackLimit = unpackLimit;
    listing.fileSize = image.size();
    auto original = std::make_shared<const std::vector<uint8_t>>(std::move(image));
    image = {};
    std::deque<Container> opened; // nested containers stay at their address as more are added
    try {
        opened.push_back(
            openContainer(std::span<const uint8_t>(*original), {.maxUnpackedBytes = unpackLimit}));
    } catch (const std::exception& error) {
        listing.opened = false;
        listing.problems.push_back(error.what());
        return listing;
    }
    listing.compression = opened.front().compression;
    std::vector<Leaf> leaves;
    uint64_t budget = lessOrZero(unpackLimit, opened.front().unpackedSize());
    collectLeaves(opened.front(), "", 0, opened, leaves, budget, listing);
    image = ascendingIn(leaves, opened.front()) ? compactedImage(leaves, opened.front(), listing)
                                                : joinedImage(leaves, listing);
    opened.clear();
    locateParts(leaves, image, listing);
    listing.containerFile = std::move(original);
    return listing;
}

// A number cell moved by `shift`; a cell that does not start with a digit ("resS: 0") stays.
void addShifted(RowCells& cells, std::string_view text, std::size_t shift) {
    int64_t value = 0;
    const bool number =
        !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) &&
        std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc{};
    if (number)
        cells.addNumber(value + static_cast<int64_t>(shift));
    else
        cells.add(text);
    cells.endCell();
}

// An inner file's name as the folder level of its rows' FILENAME, marked as object names are.
std::string folderName(std::string_view name) {
    std::string folder = displayName(name);
    std::replace(folder.begin(), folder.end(), ':', '_');
    return folder;
}

// Writes into `cells` the part's row `own` as the list shows it within the container.
void placeRow(RowCells& cells, const RowCells& own, const ListedPart& part, std::string_view folder,
              int32_t row, std::string_view baseName) {
    cells.clear();
    cells.addNumber(row);
    cells.endCell();
    const std::string_view path = own.cell(colFilename);
    const std::size_t cut = std::min(baseName.size() + 1, path.size());
    cells.add(path.substr(0, cut));
    cells.add(folder);
    cells.add('/');
    cells.add(path.substr(cut));
    cells.endCell();
    addShifted(cells, own.cell(colOffset), part.offset);
    cells.append(own.cell(colSize));
    cells.append(own.cell(colType));
    addShifted(cells, own.cell(colInfo), part.offset);
    cells.append(own.cell(colMagic));
}

} // namespace

bool startsContainer(std::span<const uint8_t> head) {
    return detectContainer(head.first(std::min(head.size(), containerSignatureBytes))).kind !=
           ContainerKind::NotAContainer;
}

ListedImage openListing(std::vector<uint8_t>& image, uint64_t unpackLimit) {
    const ContainerKind kind = detectContainer(image).kind;
    if (kind != ContainerKind::NotAContainer) {
        ListedImage listing = openContainerListing(image, kind, unpackLimit);
        for (ListedPart& part : listing.parts) {
            part.firstRow = listing.rowCount + 1;
            listing.rowCount += part.table.readableCount;
        }
        return listing;
    }
    ListedImage listing;
    listing.fileSize = image.size();
    TableLocation table = locateObjects(image);
    listing.opened = table.serialized;
    listing.rowCount = table.serialized ? table.readableCount : 0;
    listing.parts.push_back({"", 0, image.size(), std::move(table), 1});
    return listing;
}

const ListedPart& partOfRow(const ListedImage& listing, int32_t row) {
    const auto after = std::upper_bound(
        listing.parts.begin(), listing.parts.end(), row,
        [](int32_t value, const ListedPart& part) { return value < part.firstRow; });
    return *std::prev(after);
}

ImageRowBuilder::ImageRowBuilder(std::span<const uint8_t> image, const ListedImage& listing,
                                 std::string_view assetsBaseName)
    : image_(image), listing_(listing), assetsBaseName_(assetsBaseName) {
    for (const ListedPart& part : listing.parts)
        folders_.push_back(folderName(part.name));
}

const ObjectRow& ImageRowBuilder::build(int32_t row) {
    if (!listing_.isContainer()) {
        buildListedRow(row_, image_, listing_.parts.front().table, row, assetsBaseName_);
        return row_;
    }
    const ListedPart& part = partOfRow(listing_, row);
    buildListedRow(own_, image_.subspan(part.offset, part.size), part.table,
                   row - part.firstRow + 1, assetsBaseName_);
    const auto index = static_cast<std::size_t>(&part - listing_.parts.data());
    placeRow(row_.cells, own_.cells, part, folders_[index], row, assetsBaseName_);
    row_.objectInFile = own_.objectInFile;
    row_.problem.clear();
    if (!own_.problem.empty())
        row_.problem.append(part.name).append(": ").append(own_.problem);
    return row_;
}

ObjectRow buildImageRow(std::span<const uint8_t> image, const ListedImage& listing, int32_t row,
                        std::string_view assetsBaseName) {
    return ImageRowBuilder(image, listing, assetsBaseName).build(row);
}

std::optional<PartEntry> partEntryOfRow(std::span<const uint8_t> image, const ListedImage& listing,
                                        int32_t row) {
    if (!listing.isContainer() || row < 1 || row > listing.rowCount)
        return std::nullopt;
    const ListedPart& part = partOfRow(listing, row);
    if (!part.table.model)
        return std::nullopt;
    return PartEntry{image.subspan(part.offset, part.size), part.table.model.get(),
                     row - part.firstRow + 1};
}

std::string_view innerFileOfRow(const ListedImage& listing, int32_t row) {
    if (!listing.isContainer())
        return {};
    return partOfRow(listing, row).name;
}

std::vector<std::string> listingProblems(const ListedImage& listing) {
    if (!listing.isContainer())
        return listing.parts.front().table.problems;
    std::vector<std::string> problems = listing.problems;
    for (const ListedPart& part : listing.parts)
        for (const std::string& problem : part.table.problems)
            problems.push_back(part.name + ": " + problem);
    return problems;
}

TableLocation leadingTable(const ListedImage& listing) {
    if (!listing.parts.empty())
        return listing.parts.front().table;
    TableLocation none;
    none.serialized = false;
    return none;
}

std::array<std::string, 4> listingInfoTexts(const ListedImage& listing) {
    std::array<std::string, 4> texts = fileInfoTexts(leadingTable(listing));
    if (!listing.isContainer())
        return texts;
    texts[0] = "File Size: " + std::to_string(listing.fileSize) + " (" +
               containerKindName(listing.kind) + ", " + compressionName(listing.compression) + ")";
    texts[3] = "Files: " + std::to_string(listing.rowCount) + " in " +
               std::to_string(listing.innerFileCount) + " inner files";
    return texts;
}

std::vector<std::string> listingLogLines(const ListedImage& listing, std::string_view filePath) {
    std::vector<std::string> lines;
    if (!listing.isContainer()) {
        lines.push_back(openLogLine(filePath, leadingTable(listing).objectCount));
        return lines;
    }
    lines.push_back(openLogLine(filePath, listing.rowCount));
    for (const ListedPart& part : listing.parts)
        lines.push_back(part.name + " -> FILES=" + std::to_string(part.table.objectCount));
    return lines;
}

} // namespace tarnwick
