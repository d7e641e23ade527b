/*
 * Parses a Unity serialized file: first the header, whose fields are big-endian, then the metadata
 * in the byte order the header names. The metadata is read in this order: version text, type list,
 * object table, script types, external files, reference types and user information, each with its
 * layout chosen by the format version. readWith runs either the full metadata reader or one that
 * stops after the type list. It works over a reader bounded by the header plus the metadata size,
 * and turns a DamagedFileError into a line of problems while keeping what was already read. The
 * SerializedFile that results maps object entries to their types, type trees and byte ranges.
 */
#include "assets/SerializedFile.h"

#include "assets/AssetsErrors.h"
#include "assets/ClassIds.h"

#include <algorithm>

namespace tarnwick {

namespace {

// Caps passed to readZeroTerminated for the version text, the path-like strings and the user
// information.
constexpr std::size_t maxVersionLength = 64;
constexpr std::size_t maxPathLength = 4096;
constexpr std::size_t maxUserInformationLength = 1 << 20;

std::string at(std::size_t position) {
    return " at position " + std::to_string(position);
}

// A count read at the current position, checked against the bytes left: each element takes at
// least `bytesEach` bytes, so a larger count cannot be true and nothing is reserved for it.
int32_t readCount(ByteReader& reader, std::size_t bytesEach, const char* what) {
    // The position is taken before the count is read, so the message names where the count stands.
    const std::size_t position = reader.position();
    const int32_t count = reader.readI32();
    // Example: with 10 bytes left at 4 bytes each, 10 / 4 rounds down to 2, so a count of 3
    // throws. The negative test runs first, so the cast to uint64_t only sees counts of zero or
    // more.
    if (count < 0 || static_cast<uint64_t>(count) > reader.remaining() / bytesEach)
        throw DamagedFileError(std::string("the ") + what + " " + std::to_string(count) +
                               at(position) + " does not fit the " +
                               std::to_string(reader.remaining()) + " bytes left");
    return count;
}

Hash16 readHash(ByteReader& reader) {
    Hash16 hash;
    const auto bytes = reader.readBytes(hash.size());
    std::copy(bytes.begin(), bytes.end(), hash.begin());
    return hash;
}

// Format 10 and formats from 12 on use the blob reader; formats 9 and 11 use the nested reader.
bool blobTrees(int32_t formatVersion) {
    return formatVersion == 10 || formatVersion >= 12;
}

SerializedType readType(ByteReader& reader, int32_t formatVersion, bool treeEnabled, bool isRef) {
    SerializedType type;
    type.classId = reader.readI32();
    // The fields are read in stored order: class id, then the stripped flag from 16, then the
    // script type index from 17, then the hashes from 13.
    if (formatVersion >= 16)
        type.stripped = reader.readU8() != 0;
    if (formatVersion >= 17)
        type.scriptTypeIndex = reader.readI16();
    if (formatVersion >= 13) {
        // A script id is stored for a reference type with a script type index of 0 or more, before
        // format 16 for a negative class id, and from 16 for the MonoBehaviour class id. The type
        // hash follows in each case.
        const bool hasScriptId = (isRef && type.scriptTypeIndex >= 0) ||
                                 (formatVersion < 16 && type.classId < 0) ||
                                 (formatVersion >= 16 && type.classId == ClassId::monoBehaviour);
        if (hasScriptId)
            type.scriptId = readHash(reader);
        type.typeHash = readHash(reader);
    }
    // With trees off the record ends here. readUpToTypes only turns trees off from format 13,
    // where the flag is stored.
    if (!treeEnabled)
        return type;
    type.tree = blobTrees(formatVersion) ? readBlobTypeTree(reader, formatVersion)
                                         : readNestedTypeTree(reader);
    // From format 21 a reference type names its class with three strings, and an ordinary type
    // lists dependency indices of 4 bytes each.
    if (formatVersion >= 21) {
        if (isRef) {
            type.className = reader.readZeroTerminated(maxPathLength);
            type.classNamespace = reader.readZeroTerminated(maxPathLength);
            type.assemblyName = reader.readZeroTerminated(maxPathLength);
        } else {
            const int32_t count = readCount(reader, 4, "type dependency count");
            type.dependencies.reserve(static_cast<std::size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                type.dependencies.push_back(reader.readI32());
        }
    }
    return type;
}

std::vector<SerializedType> readTypes(ByteReader& reader, int32_t formatVersion, bool treeEnabled,
                                      bool isRef, const char* what) {
    // Each type starts with a 4-byte class id, so 4 bytes each bounds the count.
    const int32_t count = readCount(reader, 4, what);
    std::vector<SerializedType> types;
    types.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        types.push_back(readType(reader, formatVersion, treeEnabled, isRef));
    return types;
}

// The smallest byte size of an object entry, used to bound the object count. From format 17 to 21
// it is path id 8 + offset 4 + size 4 + type id 4 = 20. Before 14 it is 4 + 4 + 4 + 4 + class id 2
// + 2 skipped = 20. Formats 14 to 16 have the 8-byte path id and so need 24.
std::size_t entryBytes(int32_t formatVersion) {
    if (formatVersion >= 22)
        return 24;
    if (formatVersion >= 17)
        return 20;
    return formatVersion >= 14 ? 24 : 20;
}

ObjectEntry readEntry(ByteReader& reader, const SerializedFile& file) {
    const int32_t format = file.header.formatVersion;
    // From format 14 each entry is aligned to 4 bytes before its 64-bit path id.
    if (format >= 14)
        reader.alignTo4();
    ObjectEntry entry;
    // The position is recorded after the alignment; entryOffsetFieldPosition adds the path id's
    // width to it to find the offset field.
    entry.tablePosition = reader.position();
    entry.pathId = format >= 14 || file.bigIds ? reader.readI64() : reader.readI32();
    const uint64_t offset = format >= 22 ? reader.readU64() : reader.readU32();
    entry.size = reader.readU32();
    entry.typeId = reader.readI32();
    // Before format 17 the entry stores its class id itself. From 17 the class id is taken from
    // the type list by index, and it is -1 when the type id falls outside that list.
    if (format < 17) {
        entry.classId = reader.readU16();
        reader.skip(2); // destroyed flag before format 11, the script type index from 11
        if (format >= 15)
            reader.skip(1); // stripped flag
    } else if (entry.typeId >= 0 && static_cast<std::size_t>(entry.typeId) < file.types.size()) {
        entry.classId = file.types[static_cast<std::size_t>(entry.typeId)].classId;
    } else {
        entry.classId = -1;
    }
    // The stored offset is relative to the data offset; this rejects a sum that would wrap past
    // 2^64.
    if (offset > UINT64_MAX - file.header.dataOffset)
        throw DamagedFileError("the object offset " + std::to_string(offset) +
                               at(entry.tablePosition) + " overflows");
    entry.offset = file.header.dataOffset + offset;
    return entry;
}

// Entries that lie wholly inside the metadata are kept even when the count promises more; the
// shortfall is damage, and the metadata after the table is then not read.
void readObjects(ByteReader& reader, SerializedFile& file) {
    const std::size_t bytesEach = entryBytes(file.header.formatVersion);
    const std::size_t position = reader.position();
    const int32_t count = reader.readI32();
    // This is measured after the count has been read, so only the bytes for the entries themselves
    // are counted.
    const std::size_t fitting = reader.remaining() / bytesEach;
    if (count < 0)
        throw DamagedFileError("the object count " + std::to_string(count) + at(position) +
                               " is negative");
    // Reserving the smaller value means a huge count reserves no more than the entries that can
    // fit.
    file.objects.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), fitting));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        // Example: 100 bytes left at format 17 gives 100 / 20 = 5 fitting entries; with a count of
        // 8, five entries are read and the loop throws at i == 5. Those five stay in objects.
        if (i == fitting)
            throw DamagedFileError("the object count " + std::to_string(count) + at(position) +
                                   " does not fit the metadata; " + std::to_string(fitting) +
                                   " entries are listed");
        file.objects.push_back(readEntry(reader, file));
    }
}

void readScriptTypes(ByteReader& reader, SerializedFile& file) {
    const int32_t format = file.header.formatVersion;
    // A script type takes at least 4 + 8 bytes from format 14 (file index, 64-bit local id) and 4
    // + 4 bytes before it.
    const int32_t count = readCount(reader, format >= 14 ? 12 : 8, "script type count");
    file.scriptTypes.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        ScriptType script;
        script.fileIndex = reader.readI32();
        if (format >= 14) {
            reader.alignTo4();
            script.localId = reader.readI64();
        } else {
            script.localId = reader.readI32();
        }
        file.scriptTypes.push_back(script);
    }
}

void readExternals(ByteReader& reader, SerializedFile& file) {
    // The smallest external entry is 22 bytes: an empty asset path (1 zero byte), a 16-byte GUID,
    // a 4-byte type and an empty path (1 zero byte).
    const int32_t count = readCount(reader, 22, "external file count");
    file.externals.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        ExternalFile external;
        external.assetPath = reader.readZeroTerminated(maxPathLength);
        external.guid = readHash(reader);
        external.type = reader.readI32();
        external.path = reader.readZeroTerminated(maxPathLength);
        file.externals.push_back(std::move(external));
    }
}

void readUpToTypes(ByteReader& reader, SerializedFile& file) {
    const int32_t format = file.header.formatVersion;
    file.unityVersionText = reader.readZeroTerminated(maxVersionLength);
    file.unityVersion = UnityVersion::parse(file.unityVersionText);
    file.targetPlatform = reader.readI32();
    // Before format 13 no flag is stored and each type carries a tree.
    file.typeTreeEnabled = format >= 13 ? reader.readU8() != 0 : true;
    file.types = readTypes(reader, format, file.typeTreeEnabled, false, "type count");
}

void readMetadata(ByteReader& reader, SerializedFile& file) {
    const int32_t format = file.header.formatVersion;
    readUpToTypes(reader, file);
    // Before format 14 a 32-bit flag after the type list decides whether readEntry reads 64-bit
    // path ids. From 14 they are 64-bit in every case.
    if (format < 14)
        file.bigIds = reader.readI32() != 0;
    // Each part starts where the one before it stopped, so this order must match the file's
    // layout.
    readObjects(reader, file);
    if (format >= 11)
        readScriptTypes(reader, file);
    readExternals(reader, file);
    if (format >= 20)
        file.refTypes =
            readTypes(reader, format, file.typeTreeEnabled, true, "reference type count");
    file.userInformation = reader.readZeroTerminated(maxUserInformationLength);
    // It stays 0 when damage stops the reading earlier, since the exception skips this line.
    file.metadataEnd = reader.position();
}

} // namespace

// The first 20 bytes are read big-endian whatever the byte order flag says: four 4-byte fields,
// the flag byte and 3 padding bytes.
SerializedHeader readSerializedHeader(std::span<const uint8_t> image) {
    ByteReader reader(image);
    if (image.size() < 20)
        throw DamagedFileError("the file is too short for a serialized-file header (" +
                               std::to_string(image.size()) + " bytes, at least 20 needed)");
    SerializedHeader header;
    header.metadataSize = reader.readU32BE();
    header.fileSize = reader.readU32BE();
    header.formatVersion = reader.readI32BE();
    header.dataOffset = reader.readU32BE();
    // Formats outside 9 to 22 are refused before anything else is read.
    if (header.formatVersion > newestModelFormatVersion)
        throw DamagedFileError("format version " + std::to_string(header.formatVersion) +
                               " is newer than the supported versions (up to " +
                               std::to_string(newestModelFormatVersion) +
                               "); the file is not read");
    if (header.formatVersion < oldestModelFormatVersion)
        throw DamagedFileError("format version " + std::to_string(header.formatVersion) +
                               " keeps its metadata at the end of the file");
    header.bigEndian = reader.readU8() != 0;
    reader.skip(3);
    // Format 22 stores the real sizes in a 48-byte header: metadata size at 20, file size at 24 as
    // 64 bits, data offset at 32 as 64 bits, then 8 bytes skipped.
    if (header.formatVersion >= 22) {
        if (image.size() < 48)
            throw DamagedFileError("the file is too short for a format-22 header (" +
                                   std::to_string(image.size()) + " bytes, 48 needed)");
        header.metadataSize = reader.readU32BE();
        header.fileSize = reader.readU64BE();
        header.dataOffset = reader.readU64BE();
        reader.skip(8);
        header.size = 48;
    }
    return header;
}

namespace {

// Reads the metadata with `read`; damage after the header becomes a problem of the file.
SerializedFile readWith(std::span<const uint8_t> image,
                        void (*read)(ByteReader& reader, SerializedFile& file)) {
    SerializedFile file;
    file.header = readSerializedHeader(image);
    // The reader stops at the end of the metadata, or at the end of the image if that comes first.
    // Example: a 20-byte header with 1000 bytes of metadata in a 600-byte image gives a 600-byte
    // reader.
    const std::size_t metadataEnd =
        std::min<uint64_t>(image.size(), uint64_t{file.header.size} + file.header.metadataSize);
    ByteReader reader(image.first(metadataEnd), file.header.size);
    reader.setBigEndian(file.header.bigEndian);
    // Only DamagedFileError is caught here; a failure in readSerializedHeader above still reaches
    // the caller.
    try {
        read(reader, file);
    } catch (const DamagedFileError& error) {
        file.problems.push_back("format version " + std::to_string(file.header.formatVersion) +
                                " metadata (" + std::to_string(file.header.metadataSize) +
                                " bytes from position " + std::to_string(file.header.size) +
                                "): " + error.what());
    }
    return file;
}

} // namespace

SerializedFile readSerializedFile(std::span<const uint8_t> image) {
    return readWith(image, readMetadata);
}

SerializedFile readSerializedTypes(std::span<const uint8_t> image) {
    return readWith(image, readUpToTypes);
}

bool SerializedFile::hasTypeTrees() const {
    return std::any_of(types.begin(), types.end(),
                       [](const SerializedType& type) { return type.tree.has_value(); });
}

// From format 16 the type id is an index into the type list. Before 16 it holds a class id, and
// the first type with that class id is returned.
const SerializedType* SerializedFile::typeOf(const ObjectEntry& object) const {
    if (header.formatVersion >= 16) {
        if (object.typeId >= 0 && static_cast<std::size_t>(object.typeId) < types.size())
            return &types[static_cast<std::size_t>(object.typeId)];
        return nullptr;
    }
    const auto found = std::find_if(types.begin(), types.end(), [&](const SerializedType& type) {
        return type.classId == object.typeId;
    });
    return found == types.end() ? nullptr : &*found;
}

const TypeTree* SerializedFile::treeOf(const ObjectEntry& object) const {
    const SerializedType* type = typeOf(object);
    return type && type->tree ? &*type->tree : nullptr;
}

std::span<const uint8_t> SerializedFile::objectBytes(std::span<const uint8_t> image,
                                                     const ObjectEntry& object) const {
    // The offset is tested first, so image.size() - offset cannot wrap. Example: with 100 bytes,
    // offset 90 and size 20, 20 > 10 throws; offset 100 with size 0 gives an empty span.
    if (object.offset > image.size() || object.size > image.size() - object.offset)
        throw DamagedFileError("the object at offset " + std::to_string(object.offset) +
                               " with size " + std::to_string(object.size) +
                               " lies outside the file (" + std::to_string(image.size()) +
                               " bytes)");
    return image.subspan(static_cast<std::size_t>(object.offset), object.size);
}

} // namespace tarnwick
