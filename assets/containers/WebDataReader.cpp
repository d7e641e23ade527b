/*
 * Parses an unpacked WebGL data file into a Container. The file holds a header-size field followed
 * by fixed-size entry records, each with an inline name. openWebData checks the signature and the
 * header size, then calls readEntry until too few header bytes remain for another entry. Each
 * entry's bounds are checked against the whole file. An entry that falls outside is kept but
 * records a problem instead of stopping the parse. The container then takes over the buffer, which
 * the entry offsets point into.
 */
#include "assets/containers/WebDataReader.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/containers/Signatures.h"

namespace tarnwick::containers {

namespace {

// Three u32 fields with an empty name.
constexpr std::size_t smallestEntry = 12;

InnerFile readEntry(ByteReader& reader, std::size_t headerEnd, std::size_t fileSize) {
    const std::size_t start = reader.position();
    InnerFile entry;
    entry.offset = reader.readU32LE();
    entry.size = reader.readU32LE();
    const uint32_t nameLength = reader.readU32LE();
    // The name may not cross the header end, so it can never run into file data. The subtraction
    // cannot wrap, because the loop only calls this with at least 12 bytes left before headerEnd.
    if (nameLength > headerEnd - reader.position())
        throw DamagedFileError("entry at position " + std::to_string(start) + " has a name of " +
                               std::to_string(nameLength) + " bytes, past the end of the " +
                               std::to_string(headerEnd) + "-byte header");
    const auto name = reader.readBytes(nameLength);
    entry.name.assign(name.begin(), name.end());
    // Written as offset-then-remaining so that offset + size cannot overflow. A bad range becomes
    // a problem rather than a throw.
    if (entry.offset > fileSize || entry.size > fileSize - entry.offset)
        entry.problem = "entry " + entry.name + " at offset " + std::to_string(entry.offset) +
                        " with " + std::to_string(entry.size) + " bytes lies outside the " +
                        std::to_string(fileSize) + "-byte data file";
    return entry;
}

} // namespace

Container openWebData(std::vector<uint8_t> unpacked, Compression wrapper) {
    if (!startsWith(unpacked, webDataSignature))
        throw DamagedFileError("unpacked WebGL data does not start with \"UnityWebData1.0\"");
    Container container;
    container.kind = ContainerKind::WebData;
    container.compression = wrapper;
    ByteReader reader(unpacked, webDataSignature.size());
    const uint32_t headerEnd = reader.readU32LE();
    // A header end before the bytes already read, or past the file, cannot be a valid header.
    if (headerEnd > unpacked.size() || headerEnd < reader.position())
        throw DamagedFileError("WebGL data header size " + std::to_string(headerEnd) +
                               " at position 16 does not fit the " +
                               std::to_string(unpacked.size()) + "-byte file");
    // Stops once fewer than 12 header bytes remain, so a short tail of padding before headerEnd is
    // ignored.
    while (reader.position() + smallestEntry <= headerEnd) {
        InnerFile entry = readEntry(reader, headerEnd, unpacked.size());
        // Entries that are not readable still go into files, and their problem text is also
        // collected on the container.
        if (!entry.readable())
            container.problems.push_back(entry.problem);
        container.files.push_back(std::move(entry));
    }
    // Adopted only after parsing, because the reader reads from this same vector.
    container.adoptData(std::move(unpacked));
    return container;
}

} // namespace tarnwick::containers
