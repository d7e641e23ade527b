/*
 * Reads a serialized file's header and finds its object table. locateTable reads the big-endian
 * header, stops early for files the header shows are not serialized, picks one of three table
 * layouts, and caps the entry count to what the image holds. Damage found on the way is written as
 * text into `problems`. decodeEntry then reads one entry at an index up to readableCount, and
 * objectWindowProblem checks that the entry's object lies inside the image.
 */
#include "assets/AssetsTable.h"

#include "assets/ByteReader.h"
#include "assets/SerializedHeader.h"

namespace tarnwick {

namespace {

std::string number(long long value) {
    return std::to_string(value);
}

// Bytes up to the first zero byte (consumed, not kept) or the end of the data.
bool readZeroTerminated(ByteReader& reader, std::string& text) {
    text.clear();
    while (reader.remaining() > 0) {
        const uint8_t byte = reader.readU8();
        if (byte == 0)
            return true;
        text.push_back(static_cast<char>(byte));
    }
    // Without a zero byte the bytes read so far stay in `text` and the reader sits at the end.
    return false;
}

// The platform field right after the version string, in formats that have one. The reader stays
// where it is, after the version string.
void readTargetPlatform(const ByteReader& reader, AssetsHeader& header) {
    // A copy, so peeking at the field leaves the caller's reader after the version string. A
    // missing or cut field gives noTargetPlatform.
    ByteReader field = reader;
    header.targetPlatform =
        header.formatVersion >= 8 && field.canRead(4) ? field.readI32LE() : noTargetPlatform;
}

AssetsHeader readHeader(ByteReader& reader, std::vector<std::string>& problems) {
    AssetsHeader header;
    // A file under 20 bytes keeps every header field at zero and an empty version string.
    if (reader.size() < 20)
        return header;
    header.metadataSize = reader.readI32BE();
    header.fileSize = reader.readI32BE();
    header.formatVersion = reader.readI32BE();
    header.dataOffset = reader.readI32BE();
    // Bytes 16 to 19 are passed over; the version string starts at 20.
    reader.seek(20);
    if (!readZeroTerminated(reader, header.versionString))
        problems.push_back("the version string at position 20 has no terminating zero byte");
    readTargetPlatform(reader, header);
    return header;
}

// Fixed and trailing layouts: objectCount at a known position, entries right after it.
void locateAt(ByteReader& reader, std::size_t position, const char* what, TableLocation& table) {
    // The four bytes of the count itself must fit; for example, position 40 needs a file of at
    // least 44 bytes.
    if (position + 4 > reader.size()) {
        table.problems.push_back(std::string("the object count ") + what + " at position " +
                                 number(position) + " lies past the end of the file (" +
                                 number(reader.size()) + " bytes)");
        return;
    }
    reader.seek(position);
    table.objectCount = reader.readI32LE();
    table.firstEntry = reader.position();
}

void locateAfterTypeList(ByteReader& reader, TableLocation& table) {
    try {
        // The reader is still just after the version string: five bytes, the four of the platform
        // field and one more, come before the type count.
        reader.skip(5);
        const int32_t typeCount = reader.readI32LE();
        for (int32_t i = 0; i < typeCount; ++i) {
            const int32_t classId = reader.readI32LE();
            // After its class id, a type record holds 32 more bytes when the id is negative and 16
            // otherwise.
            reader.skip(classId < 0 ? 32 : 16);
        }
        table.objectCount = reader.readI32LE();
        // Entries start at the next multiple of four: position 61 becomes 64, and 64 stays 64.
        const std::size_t padded = (reader.position() + 3) / 4 * 4;
        table.firstEntry = padded;
    } catch (const DamagedFileError&) {
        table.problems.push_back("the type list runs past the end of the file (" +
                                 number(reader.size()) + " bytes); no object table was found");
        table.objectCount = 0;
    }
}

// Files with the metadata at the end keep their version string there, after an endianness byte;
// the header has no room for it and position 20 already holds object data.
// The platform field follows the version string there.
void readTrailingVersionString(std::span<const uint8_t> image, int64_t metadataStart,
                               AssetsHeader& header) {
    // The platform readHeader found came from position 20, which holds object data in this layout.
    header.targetPlatform = noTargetPlatform;
    if (metadataStart < 0 || metadataStart + 21 > static_cast<int64_t>(image.size()))
        return;
    // The window ends where the object count begins, 21 bytes into the metadata, so the version
    // string plus its zero may take at most 20 bytes. For example, file size 1000 and metadata
    // size 200 put the endianness byte at 800 and the count at 821.
    ByteReader reader(image.first(static_cast<std::size_t>(metadataStart) + 21),
                      static_cast<std::size_t>(metadataStart) + 1);
    std::string stored;
    // Without a zero byte in the window, the version string read at position 20 is kept.
    if (!readZeroTerminated(reader, stored))
        return;
    header.versionString = std::move(stored);
    // Reads over the whole image, since the platform field lies past the window's end.
    ByteReader rest(image, reader.position());
    readTargetPlatform(rest, header);
}

void limitToReadableEntries(std::size_t imageSize, TableLocation& table) {
    if (table.objectCount < 0) {
        table.problems.push_back("the object count " + number(table.objectCount) +
                                 " is negative; no entries are listed");
        return;
    }
    // A first entry past the end leaves no room, so nothing is listed.
    const std::size_t room = table.firstEntry <= imageSize ? imageSize - table.firstEntry : 0;
    const std::size_t fitting = room / table.entryLength;
    if (static_cast<std::size_t>(table.objectCount) <= fitting) {
        table.readableCount = table.objectCount;
        return;
    }
    // For example, a count of 100 with 20-byte entries and 650 bytes of room lists 32 entries and
    // reports 2000 bytes needed.
    table.readableCount = static_cast<int32_t>(fitting);
    table.problems.push_back("the object count " + number(table.objectCount) + " needs " +
                             number(static_cast<long long>(table.objectCount) *
                                    static_cast<long long>(table.entryLength)) +
                             " bytes of table at position " + number(table.firstEntry) +
                             ", but only " + number(room) + " bytes remain; " + number(fitting) +
                             " entries are listed");
}

} // namespace

std::size_t entryLengthForVersion(int32_t formatVersion) {
    if (formatVersion < 14)
        return 20;
    // Below 14 the entry takes 20 bytes, at 14 it takes 24, and above 14 it takes 28.
    return formatVersion == 14 ? 24 : 28;
}

std::size_t entryOffsetFieldPosition(int32_t formatVersion, int32_t tablePosition) {
    // Before format 14 the offset follows the 4-byte path id; from 14 on, four more bytes come
    // first, matching decodeEntry's skip.
    return static_cast<std::size_t>(tablePosition) + (formatVersion < 14 ? 4 : 8);
}

TableLocation locateTable(std::span<const uint8_t> image) {
    TableLocation table;
    ByteReader reader(image);
    table.header = readHeader(reader, table.problems);
    // A file that is not serialized gets a single problem line and no table: the layout stays
    // Fixed and the counts stay zero.
    if (const std::string reason = notSerializedReason(image, table.header); !reason.empty()) {
        table.serialized = false;
        table.problems.assign(1, std::string(notSerializedPrefix) + reason);
        return table;
    }
    // The truncation line goes ahead of any header problems, so it is listed first.
    if (std::string cut = truncationProblem(image.size(), table.header); !cut.empty())
        table.problems.insert(table.problems.begin(), std::move(cut));

    const AssetsHeader& header = table.header;
    table.entryLength = entryLengthForVersion(header.formatVersion);
    if (header.formatVersion > newestKnownFormatVersion)
        table.problems.push_back(
            "format version " + number(header.formatVersion) +
            " is newer than the supported versions (up to " + number(newestKnownFormatVersion) +
            "): its layout is not supported, so the list may be empty or wrong");

    // From format 14 the table follows a type list. Otherwise a nonzero dataOffset means the count
    // sits at 40, and zero means it sits in metadata at the end of the file.
    if (header.formatVersion >= 14) {
        table.layout = TableLayout::TypeList;
        locateAfterTypeList(reader, table);
    } else if (header.dataOffset != 0) {
        table.layout = TableLayout::Fixed;
        locateAt(reader, 40, "of the fixed layout", table);
    } else {
        table.layout = TableLayout::Trailing;
        // The sum is taken in unsigned 32 bits and read back as signed, so a metadata size above
        // the file size comes out negative instead of huge. For example, file size 100 and
        // metadata size 200 give -79.
        const int64_t position =
            static_cast<int32_t>(static_cast<uint32_t>(header.fileSize) -
                                 static_cast<uint32_t>(header.metadataSize) + 21u);
        if (position < 0)
            table.problems.push_back("the metadata size " + number(header.metadataSize) +
                                     " and file size " + number(header.fileSize) +
                                     " put the object count before the start of the file");
        else
            locateAt(reader, static_cast<std::size_t>(position), "of the trailing metadata", table);
        // This runs even for a negative position; readTrailingVersionString then only clears the
        // platform.
        readTrailingVersionString(image, static_cast<int64_t>(position) - 21, table.header);
    }
    limitToReadableEntries(image.size(), table);
    table.unityVersion = UnityVersion::parse(table.header.versionString);
    return table;
}

TableEntry decodeEntry(std::span<const uint8_t> image, const TableLocation& table,
                       int32_t entryIndex) {
    // Entry 1 lies at firstEntry; entry n lies n-1 entry lengths after it.
    const std::size_t position =
        table.firstEntry + static_cast<std::size_t>(entryIndex - 1) * table.entryLength;
    ByteReader reader(image, position);
    TableEntry entry;
    entry.entryIndex = entryIndex;
    entry.tablePosition = static_cast<int32_t>(position);
    entry.pathId = reader.readI32LE();
    if (table.header.formatVersion >= 14)
        reader.skip(4);
    // The stored offset and dataOffset are added in unsigned 32 bits, so a sum past 2^31 wraps to
    // a negative entryOffset. objectWindowProblem reports that case.
    entry.entryOffset =
        static_cast<int32_t>(reader.readU32LE() + static_cast<uint32_t>(table.header.dataOffset));
    entry.entrySize = reader.readI32LE();
    entry.entryClassId = reader.readI32LE();
    entry.unityVersion = table.unityVersion;
    return entry;
}

std::string objectWindowProblem(const TableEntry& entry, std::size_t imageSize) {
    // The sum is taken in 64 bits, so a large offset plus a large size cannot wrap back inside the
    // image.
    const bool inside =
        entry.entryOffset >= 0 && entry.entrySize >= 0 &&
        static_cast<uint64_t>(entry.entryOffset) + static_cast<uint64_t>(entry.entrySize) <=
            imageSize;
    if (inside)
        return {};
    return "entry " + number(entry.entryIndex) + ": object data at offset " +
           number(entry.entryOffset) + " with size " + number(entry.entrySize) +
           " lies outside the file (" + number(imageSize) + " bytes)";
}

} // namespace tarnwick
