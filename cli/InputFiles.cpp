#include "cli/InputFiles.h"

#include "assets/AssetsErrors.h"
#include "assets/ContainerListing.h"
#include "import/SaveNames.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>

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

namespace {

// Whether the file is a bundle or packed data file by its signature; only its first bytes are
// read, so a folder of large files costs little.
bool startsWithContainerSignature(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(containerSignatureBytes);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return startsContainer(head);
}

bool isInputInFolder(const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return entry.is_regular_file() && !isSaveLeftover(name) &&
           (looksLikeAssetsFile(name) || startsWithContainerSignature(entry.path()));
}

// A file whose save a crash interrupted may be missing until its open completes that save.
bool hasInterruptedSave(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(saveJournalPath(path), error);
}

// The files of a folder that are inputs, and those an interrupted save left without their name;
// FileIoError when the folder cannot be read, which would otherwise look like a folder without
// asset files.
std::vector<std::string> inputsInFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::string> inputs;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (isInputInFolder(*entry))
            inputs.push_back(entry->path().string());
        std::error_code missing;
        const std::filesystem::path target = targetOfSaveJournal(entry->path());
        if (!target.empty() && !std::filesystem::exists(target, missing))
            inputs.push_back(target.string());
    }
    if (error)
        throw FileIoError("Cannot read folder \"" + folder.string() + "\": " + error.message());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

std::vector<std::string> expandInputFiles(std::span<const std::string_view> names) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (std::string_view name : names) {
        const fs::path path(name);
        std::error_code error;
        if (!fs::exists(path, error) && !hasInterruptedSave(path))
            throw FileIoError("Cannot open file \"" + path.string() + "\": no such file or folder");
        if (!fs::is_directory(path, error)) {
            files.push_back(path.string());
            continue;
        }
        const std::vector<std::string> inFolder = inputsInFolder(path);
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return files;
}

} // namespace tarnwick::cli
