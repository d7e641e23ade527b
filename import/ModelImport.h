#pragma once

#include "assets/EditableCompanions.h"
#include "assets/SerializedFile.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// The imports into ONE serialized file read through its type list (Unity 5.5 and later, or a file
// with type trees): a player file on its own, or a serialized file inside a bundle. They work on
// the file's bytes, its parsed model and its companions only, so a container keeps its inner
// file's bytes and its data node in these three and calls the same functions:
// - `bytes`: the whole serialized file; a rebuilt object is appended to it.
// - `file`: the model read from `bytes`; a rebuilt object's entry and the header's file size are
//   updated in it as in `bytes`, so it describes `bytes` after every import.
// - `companions`: the files holding its streamed data; imports replace bytes in them or append
//   to them there, in memory (see EditableCompanions).
// Every import is all or nothing: it throws before any of the three has changed.
struct ModelTarget {
    std::vector<uint8_t>& bytes;
    SerializedFile& file;
    EditableCompanions& companions;
};

// Where an import put the new bytes.
enum class ModelEdit {
    InPlace,     // over the old ones, in the serialized file
    InCompanion, // over the old ones, or appended, in a companion
    Rebuilt,     // a rebuilt object appended to the serialized file, its entry pointed at it
};

// The original-format import of entry `entryNumber` (1-based): `replacement` takes the place of
// exactly what extraction writes as the entry's file (modelObjectFiles' data) - a TextAsset's
// script, a streamed AudioClip's sound bank in its companion, otherwise the raw object (from after
// its name in a release layout). The same length is copied in place. Another length rebuilds the
// object: a TextAsset's script field re-serialised with the new bytes (through the type tree, or
// the release layout that read it), a raw object put together from the stored name and the new
// bytes; a sound bank is appended to its companion and the clip's offset and size rewritten. The
// rebuilt object must read back with exactly the replacement as its file, or the import is
// refused. Throws CellTextError for an entry the file does not have, UnsupportedFormatError for a
// refusal (naming the entry), DamagedFileError when the object cannot be read.
ModelEdit importOriginalIntoModel(ModelTarget target, int32_t entryNumber,
                                  std::span<const uint8_t> replacement);

// The DDS (or PVR) import of Texture2D entry `entryNumber`. A file exactly as long as the one the
// converter writes for the texture (convertTextureImage) has its pixels, put back into the
// texture's own byte order, copied over the texture's pixels in the object or in the companion.
// A file of another length must be the converter's file of the same format in another size (the
// width, height and levels its header names): the texture is rebuilt with that size and levels
// and the new pixels - inside the object where its pixels were there, otherwise appended to the
// companion with the object's stream offset and size pointed at them - and appended like any
// rebuilt object. Refused (UnsupportedFormatError naming the entry and the lengths) otherwise.
ModelEdit importTextureIntoModel(ModelTarget target, int32_t entryNumber,
                                 std::span<const uint8_t> textureFile);

} // namespace tarnwick
