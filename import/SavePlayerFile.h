#pragma once

#include "assets/EditableCompanions.h"
#include "assets/FileSystem.h"
#include "assets/SerializedFile.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// Saving a player file: the assets file and its companions (`.resS`, `.resource`) in one step
// (saveFilesTogether: all written, or every target as it was).
//
// The saved file keeps the companion names its objects store, and its companions are written
// under those names beside it: the engine finds a companion by the stored name in the assets
// file's folder, so the saved folder works as it is, and no object has to be rebuilt just to
// carry another name. Which files are written:
// - saved over the opened file: the companions the imports changed, over their old files;
// - saved into another folder: every companion the file refers to, the changed ones as edited,
//   the others copied as they are, so each stored name finds its file there;
// - saved under another name into the opened file's folder: the companions there are the opened
//   file's own. Unchanged ones are shared as they are; a changed one would alter the opened file's
//   companion under it, so such a save is refused (UnsupportedFormatError) with nothing written.
//   Save into another folder, or over the opened file.

// The names (last component of the stored path) of the companions the file's textures and
// clips refer to, each once, in the order first met.
std::vector<std::string> referencedCompanions(std::span<const uint8_t> image,
                                              const SerializedFile& file);

// Saves `image` (the serialized file as the imports left it) to `target`, with the companions as
// above. `openedFile` is the path the file was opened from; `companions` holds the edits.
// Throws FileIoError naming the target when the disk fails, UnsupportedFormatError for the
// refused save.
void savePlayerFile(FileSystem& disk, const std::filesystem::path& target,
                    std::span<const uint8_t> image, const SerializedFile& file,
                    EditableCompanions& companions, const std::filesystem::path& openedFile);

} // namespace tarnwick
