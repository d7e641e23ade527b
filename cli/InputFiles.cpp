#include "cli/InputFiles.h"

#include "assets/AssetsErrors.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tarnwick::cli {

bool looksLikeAssetsFile(std::string_view fileName) {
    if (fileName.ends_with(".assets") || fileName == "mainData")
        return true;
    for (std::string_view packed : {".bundle", ".unity3d", ".data", ".unityweb"})
        if (fileName.ends_with(packed))
            return true;
    if (!fileName.starts_with("level") || fileName.size() == 5)
        return false;
    return std::all_of(fileName.begin() + 5, fileName.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::vector<std::string> expandInputFiles(std::span<const std::string_view> names) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (std::string_view name : names) {
        const fs::path path(name);
        std::error_code error;
        if (!fs::exists(path, error))
            throw FileIoError("Cannot open file \"" + path.string() + "\": no such file or folder");
        if (!fs::is_directory(path, error)) {
            files.push_back(path.string());
            continue;
        }
        std::vector<std::string> inFolder;
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
            if (entry.is_regular_file() && looksLikeAssetsFile(entry.path().filename().string()))
                inFolder.push_back(entry.path().string());
        std::sort(inFolder.begin(), inFolder.end());
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return files;
}

} // namespace tarnwick::cli
