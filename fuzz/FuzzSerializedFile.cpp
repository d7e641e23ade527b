// Any byte string as a serialized file of formats 9 to 22: read the metadata and type trees, then
// every object's fields as the list reads them. Damage is reported, never read past; every range
// a reader hands back lies inside its object.
#include "FuzzInput.h"

#include "assets/AssetsErrors.h"
#include "assets/ModelRows.h"
#include "assets/ObjectInfo.h"
#include "assets/SerializedFile.h"

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

// The second test subtracts only after the first has shown the offset is at most the object size,
// so it cannot wrap the way offset + size could. For example, offset 10 and size 5 in a 12-byte
// object fail, since 5 > 12 − 10 = 2.
void checkInside(const ByteRange& range, std::size_t objectSize, const char* what) {
    require(range.offset <= objectSize && range.size <= objectSize - range.offset, what);
}

// The name is read for every class, and then only classes 28, 49, 83 and 128 have their own fields
// read and bounded. Any other class stops after the name. Errors from the readers are not caught
// here but by the caller, per object.
void readFields(std::span<const uint8_t> bytes, const ObjectEntry& object,
                const ObjectContext& context) {
    readObjectName(object.classId, bytes, context);
    switch (object.classId) {
    case 28: {
        const Texture2DInfo texture = readTexture2D(bytes, context);
        checkInside(texture.imageData, bytes.size(), "the pixels lie inside the texture");
        require(texture.end <= bytes.size(), "a texture ends inside its object");
        return;
    }
    case 49: {
        const TextAssetInfo text = readTextAsset(bytes, context);
        checkInside(text.script, bytes.size(), "the text lies inside its object");
        return;
    }
    case 83:
        require(readAudioClip(bytes, context).end <= bytes.size(), "a clip ends inside it");
        return;
    case 128:
        // A font may carry no data, and then there is no range to check.
        if (const auto data = readFont(bytes, context).fontData)
            checkInside(*data, bytes.size(), "the font data lies inside its object");
        return;
    default:
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> image(data, size);
    SerializedFile file;
    try {
        // A file the reader rejects as damaged ends the run without failing, since reporting
        // damage is what the reader is meant to do.
        file = readSerializedFile(image);
    } catch (const DamagedFileError&) {
        return 0;
    }
    require(file.metadataEnd <= image.size(), "the metadata ends inside the file");
    // The cap of 10000 objects keeps a run short when the metadata lists a huge count.
    for (std::size_t i = 0; i < file.objects.size() && i < 10000; ++i) {
        const ObjectEntry& object = file.objects[i];
        // Catching both errors per object lets the objects after a damaged or unsupported one
        // still be read.
        try {
            readFields(file.objectBytes(image, object), object, contextOf(file, object));
        } catch (const DamagedFileError&) {
        } catch (const UnsupportedFormatError&) {
        }
    }
    // The object table is found in the raw bytes again, apart from the parsed file. Rows are
    // numbered from 1, and the built rows are thrown away: the check is only that building them
    // runs through.
    const TableLocation table = locateObjects(image);
    for (int32_t i = 1; i <= table.readableCount && i <= 10000; ++i)
        buildListedRow(image, table, i, "fuzz");
    return 0;
}
