#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// The asset files named on the command line: a file stands for itself, a folder for the asset
// files directly inside it ("*.assets", "mainData", "levelN"), in name order. Throws FileIoError
// for a name that does not exist.
std::vector<std::string> expandInputFiles(std::span<const std::string_view> names);

// True for the file names Unity gives its serialized asset files and its bundles and packed
// WebGL data (.bundle, .unity3d, .data, .unityweb).
bool looksLikeAssetsFile(std::string_view fileName);

} // namespace tarnwick::cli
