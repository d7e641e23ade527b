#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// The asset files named on the command line: a file stands for itself, a folder for the asset
// files directly inside it ("*.assets", "mainData", "levelN", the bundle and packed data names)
// and the bundles and packed data files among its other files, found by their signature (those
// of Addressables and "CAB-..." files have no extension), in name order. Throws FileIoError for a
// name that does not exist and for a folder that cannot be read.
std::vector<std::string> expandInputFiles(std::span<const std::string_view> names);

// True for the file names Unity gives its serialized asset files and its bundles and packed
// WebGL data (.bundle, .unity3d, .data, .unityweb).
bool looksLikeAssetsFile(std::string_view fileName);

} // namespace tarnwick::cli
