/*
 * Builds the display row for each object and works out where a file's objects are. locateObjects
 * first asks locateTable for the table. When a file can be read whole, it replaces that result
 * with a TableLocation that owns a SerializedFile in `model`. buildListedRow then sends each entry
 * either through that model (buildModelRow) or through decodeEntry and buildObjectRow.
 * buildModelRow starts from entryWindowOf's default classification. It then narrows the data
 * window, name and extension using the object's own bytes: through its type tree when the file has
 * one, or through a release layout when it does not.
 */
#include "assets/ModelRows.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/ClassIds.h"
#include "assets/Classifier.h"
#include "assets/ObjectInfo.h"
#include "assets/SerializedFile.h"

#include <array>

namespace tarnwick {

namespace {

// The model is used for every format from 16 on. An older file needs both type trees and no
// problems recorded while it was read.
bool readThroughModel(const SerializedFile& file) {
    return file.header.formatVersion >= 16 || (file.problems.empty() && file.hasTypeTrees());
}

// Copies the header values the table reader would report, so callers treat a model-backed table
// like any other. `file` is dereferenced for every field before it is moved into `model` on the
// last step, because it is null after the move.
TableLocation tableOf(std::shared_ptr<const SerializedFile> file) {
    TableLocation table;
    const SerializedHeader& header = file->header;
    table.header.metadataSize = static_cast<int32_t>(header.metadataSize);
    table.header.fileSize = cellNumber(header.fileSize);
    table.header.formatVersion = header.formatVersion;
    table.header.dataOffset = cellNumber(header.dataOffset);
    table.header.versionString = file->unityVersionText;
    table.header.targetPlatform = file->targetPlatform;
    table.unityVersion = file->unityVersion;
    table.layout = TableLayout::TypeList;
    table.objectCount = static_cast<int32_t>(file->objects.size());
    // Every object counts as readable, so buildListedRow accepts indices 1 to objects.size().
    table.readableCount = table.objectCount;
    if (!file->objects.empty()) {
        table.firstEntry = file->objects.front().tablePosition;
        const int32_t format = header.formatVersion;
        // Entry length by format: 24 bytes from 22, 20 bytes from 17 to 21, and
        // entryLengthForVersion for 16 and below. For example, format 19 gives 20. This is set
        // only when there is a first entry to measure from.
        table.entryLength = format >= 22 ? 24 : format >= 17 ? 20 : entryLengthForVersion(format);
    }
    table.problems = file->problems;
    table.model = std::move(file);
    return table;
}

// Classes not listed return an empty extension. classifyText later replaces this value for
// TextAssets.
std::string_view extensionOf(int32_t classId) {
    switch (classId) {
    case ClassId::material:
        return ".mat";
    case ClassId::texture2D:
        return ".tex";
    case ClassId::shader:
        return ".shader";
    case ClassId::animationClip:
        return ".ani";
    case ClassId::font:
        return ".font_raw";
    case ClassId::movieTexture:
        return ".ogm";
    default:
        return {};
    }
}

// Bytes of the name field at the start of an object: length, name, padding to four.
uint64_t nameFieldSize(std::span<const uint8_t> object, bool bigEndian) {
    ByteReader reader(object);
    reader.setBigEndian(bigEndian);
    // The length is not checked against the object here; listedObjectWindow compares the result
    // with the object's size.
    const uint32_t length = reader.readU32();
    // Rounds the name up to a multiple of four after the 4-byte length. A name of 5 bytes gives 4
    // + 8 = 12. The sum is taken in 64 bits, so a length near 2^32 cannot wrap.
    return 4 + (uint64_t{length} + 3) / 4 * 4;
}

// `range.offset` counts from the object's first byte, so the object's offset in the file is added
// to give an absolute entry offset.
void narrowTo(EntryClassification& found, const ObjectEntry& object, ByteRange range) {
    found.entryOffset = cellNumber(object.offset + range.offset);
    found.entrySize = cellNumber(range.size);
}

void classifyTexture(std::span<const uint8_t> bytes, const ObjectContext& context,
                     EntryClassification& found) {
    const Texture2DInfo texture = readTexture2D(bytes, context);
    found.textureFormat = texture.textureFormat;
    // Only format 16 and later switch to the newer numbering. Older files keep whatever numbering
    // entryWindowOf set.
    if (context.formatVersion >= 16)
        found.textureNumbering = TextureFormatNumbering::fromUnity5_5;
    if (texture.streamData.inCompanion())
        showInCompanion(found, texture.streamData);
}

void classifyText(std::span<const uint8_t> bytes, const ObjectEntry& object,
                  const ObjectContext& context, EntryClassification& found) {
    const TextAssetInfo text = readTextAsset(bytes, context);
    // The text's magic decides the extension, replacing the one extensionOf gave. The window is
    // narrowed to the script's content, replacing any window that skips the name set in classify.
    found.textMagic = textMagicAt(bytes, text.script.offset);
    found.entryExt = textExtension(found.textMagic);
    narrowTo(found, object, text.script);
}

void classifyAudio(std::span<const uint8_t> bytes, const ObjectContext& context,
                   EntryClassification& found) {
    showStreamedAudio(found, readAudioClip(bytes, context));
}

// Name, extension and data window of one object. The window starts as the whole object; in a
// release layout, a class that starts with its name is shown from after the name, as the table
// reader shows it.
void classify(std::span<const uint8_t> bytes, const ObjectEntry& object,
              const ObjectContext& context, EntryClassification& found) {
    // An object with no readable name gets an empty name rather than failing.
    found.entryName = readObjectName(object.classId, bytes, context).value_or("");
    found.entryExt = extensionOf(object.classId);
    const ByteRange window = listedObjectWindow(bytes, object.classId, context);
    // An offset of 0 means the whole object, so entryWindowOf's window is left as it was. Only a
    // window that skips the name changes the entry's offset and size.
    if (window.offset > 0)
        narrowTo(found, object, window);
    switch (object.classId) {
    case ClassId::texture2D:
        classifyTexture(bytes, context, found);
        return;
    case ClassId::textAsset:
        classifyText(bytes, object, context, found);
        return;
    case ClassId::audioClip:
        classifyAudio(bytes, context, found);
        return;
    default:
        return;
    }
}

} // namespace

void buildModelRow(ObjectRow& row, std::span<const uint8_t> image, const SerializedFile& file,
                   int32_t entryIndex, std::string_view assetsBaseName) {
    // entryIndex is 1-based. at() throws std::out_of_range for 0 or for a value past the last
    // object, and it does so before the try block, so that error reaches the caller.
    const ObjectEntry& object = file.objects.at(static_cast<std::size_t>(entryIndex) - 1);
    TableEntry entry{entryIndex,
                     static_cast<int32_t>(object.tablePosition),
                     static_cast<int32_t>(object.pathId),
                     cellNumber(object.offset),
                     static_cast<int32_t>(object.size),
                     object.classId,
                     file.unityVersion};
    EntryClassification found = entryWindowOf(entry);
    row.cells.clear();
    row.problem.clear();
    // This checks that the object lies inside the image without adding offset and size, so the
    // test cannot overflow. For example, with an image of 100 bytes, offset 90 and size 20: 20 >
    // 100 - 90, so the result is false.
    row.objectInFile = object.offset <= image.size() && object.size <= image.size() - object.offset;
    try {
        // An object whose type id has no entry in the type list is reported here, before any of
        // its bytes are read.
        if (!file.typeOf(object))
            throw DamagedFileError(
                "the type " + std::to_string(object.typeId) + " of the entry at position " +
                std::to_string(object.tablePosition) + " is not in the type list (" +
                std::to_string(file.types.size()) + " types)");
        classify(file.objectBytes(image, object), object, contextOf(file, object), found);
    } catch (const std::runtime_error& error) {
        // A failure leaves `found` as far as classification got, and only adds a problem prefixed
        // with the entry number. The row is still filled below.
        row.problem = "entry " + std::to_string(entryIndex) + ": " + error.what();
    }
    // Runs on success and on failure alike, so every row gets its cells.
    writeRowCells(row.cells, entry, found, assetsBaseName);
}

ObjectRow buildModelRow(std::span<const uint8_t> image, const SerializedFile& file,
                        int32_t entryIndex, std::string_view assetsBaseName) {
    ObjectRow row;
    buildModelRow(row, image, file, entryIndex, assetsBaseName);
    return row;
}

TableLocation locateObjects(std::span<const uint8_t> image) {
    // The table reader's result is both the fallback and the answer for files that are not
    // serialized or are older than the model supports.
    TableLocation located = locateTable(image);
    const int32_t format = located.header.formatVersion;
    if (!located.serialized || format < oldestModelFormatVersion)
        return located;
    try {
        // Older files are read whole only when they carry type trees, so that a large file of
        // the table reader's formats costs no second table.
        if (format < 16 && !readSerializedTypes(image).hasTypeTrees())
            return located;
        auto file = std::make_shared<SerializedFile>(readSerializedFile(image));
        // For format 16 and later this always holds, so those files return here unless reading
        // throws.
        if (readThroughModel(*file))
            return tableOf(std::move(file));
    } catch (const DamagedFileError& error) {
        // Older formats fall back to the table reader's view. Newer ones show no entries and carry
        // the error as their only problem.
        if (format < 16)
            return located;
        located.objectCount = 0;
        located.readableCount = 0;
        located.problems = {error.what()};
    }
    return located;
}

ObjectRow buildListedRow(std::span<const uint8_t> image, const TableLocation& table,
                         int32_t entryIndex, std::string_view assetsBaseName) {
    ObjectRow row;
    buildListedRow(row, image, table, entryIndex, assetsBaseName);
    return row;
}

void buildListedRow(ObjectRow& row, std::span<const uint8_t> image, const TableLocation& table,
                    int32_t entryIndex, std::string_view assetsBaseName) {
    // A table from tableOf owns its model. Tables from locateTable alone have none and are decoded
    // entry by entry.
    if (table.model)
        buildModelRow(row, image, *table.model, entryIndex, assetsBaseName);
    else
        buildObjectRow(row, image, decodeEntry(image, table, entryIndex), assetsBaseName);
}

ByteRange listedObjectWindow(std::span<const uint8_t> object, int32_t classId,
                             const ObjectContext& context) {
    // Type trees place fields by name, so objects read through a tree, and classes that do not
    // start with a name, keep the whole object as their window.
    if (context.tree || !startsWithName(classId))
        return {0, object.size()};
    const uint64_t nameBytes = nameFieldSize(object, context.bigEndian);
    if (nameBytes > object.size())
        throw DamagedFileError("the name field (" + std::to_string(nameBytes) +
                               " bytes) is longer than the object (" +
                               std::to_string(object.size()) + " bytes)");
    // For a 40-byte object whose name is 5 bytes long, nameBytes is 12 and the window is {12, 28}.
    return {nameBytes, object.size() - nameBytes};
}

} // namespace tarnwick
