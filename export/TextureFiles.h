#pragma once

#include "assets/FileSystem.h"
#include "assets/textures/TextureConverter.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tarnwick {

// TEXtoDDS2: converts Texture2D data and writes texPath + ".dds" (".pvr" for PVRTC), replacing a
// file of that name. Returns false, writing nothing, when the format is unsupported; the caller
// then shows unsupportedTypeMessage. DamagedFileError names texPath.
bool saveConvertedTexture(FileSystem& fileSystem, std::span<const uint8_t> textureData,
                          VersionDigits digits, const std::filesystem::path& texPath,
                          Argb4444Order argb4444 = Argb4444Order::Argb);

// TEXtoDDS to a file: writes texPath + ".dds" with the legacy templates.
void saveLegacyDds(FileSystem& fileSystem, std::span<const uint8_t> textureData,
                   const std::filesystem::path& texPath,
                   Argb4444Order argb4444 = Argb4444Order::Argb);

// The version caption the stand-alone conversion puts on the version label before converting
// with the current converter: a loose .tex file is read in the 56-byte layout.
inline constexpr std::string_view standaloneVersionCaption = "Version: 4.1.0f4";

// The "TEX to DDS" button after its open dialog: converts the chosen .tex file and writes the
// result beside it (FILE.tex.dds, or .pvr). `testVersion` is "TEX to DDS test version": checked
// runs the current converter with the digits of standaloneVersionCaption (the window also puts
// that caption on its version label), unchecked the legacy one. Returns false when the format is
// unsupported (show unsupportedTypeMessage); "DONE!" follows in either case.
bool convertTexFile(FileSystem& fileSystem, const std::filesystem::path& texFile, bool testVersion);

} // namespace tarnwick
