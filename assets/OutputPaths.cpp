/*
 * Keeps extracted files inside their output folder. checkRelativePath rejects a relative path from
 * a FILENAME cell unless it stays below the folder named after the assets file. outputPath joins a
 * path onto appFolder without checking it, so the check must come first. chooseFreeRelativePath
 * then finds a name that no existing file uses.
 */
#include "assets/OutputPaths.h"

#include "assets/AssetsErrors.h"

#include <algorithm>

namespace tarnwick {

namespace {

// The output folder's name as it appears in FILENAME cells, where every ":" became "_".
std::string folderNameInCells(std::string_view assetsBaseName) {
    std::string name(assetsBaseName);
    std::replace(name.begin(), name.end(), ':', '_');
    return name;
}

// Empty when the path stays inside the output folder, otherwise why not.
std::string pathProblem(const OutputFolder& folder, std::string_view path) {
    // The checks run in order and the first failure names the reason.
    if (path.empty())
        return "the path is empty";
    if (path.front() == '/')
        return "an absolute path would leave the output folder";
    if (path.find('\\') != std::string_view::npos)
        return "a backslash is not allowed in an output path";
    if (path.find(':') != std::string_view::npos)
        return "a drive letter or ':' is not allowed in an output path";
    // The prefix uses the same ':' to '_' replacement as the FILENAME cell. A bare "base/" is
    // refused as naming no file.
    const std::string prefix = folderNameInCells(folder.assetsBaseName) + "/";
    if (!path.starts_with(prefix) || path.size() == prefix.size())
        return "the path does not name a file inside the output folder '" + prefix + "'";
    if (path.back() == '/')
        return "the path names a folder, not a file";
    // Every '/'-separated segment is compared, including the last: find gives npos there, which
    // min turns into the end. Only an exact ".." fails, so "base/..x" and empty segments pass.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (path.substr(start, slash - start) == "..")
            return "'..' would leave the output folder";
        start = slash + 1;
    }
    return {};
}

} // namespace

void checkRelativePath(const OutputFolder& folder, std::string_view relativePath) {
    const std::string problem = pathProblem(folder, relativePath);
    if (!problem.empty())
        throw CellTextError("Unsafe object path '" + std::string(relativePath) + "': " + problem);
}

std::filesystem::path outputPath(const OutputFolder& folder, std::string_view relativePath) {
    return folder.appFolder / std::filesystem::path(relativePath);
}

std::string chooseFreeRelativePath(FileSystem& fileSystem, const OutputFolder& folder,
                                   std::string_view relativePath) {
    std::string candidate(relativePath);
    if (!fileSystem.exists(outputPath(folder, candidate)))
        return candidate;
    // The suffix goes after the whole name, extension included: "lvl/a.png" tries "lvl/a.png_2",
    // "lvl/a.png_3", and so on. With the original, that is 100 names in all.
    for (int suffix = 2; suffix <= lastDuplicateSuffix; ++suffix) {
        candidate = std::string(relativePath) + "_" + std::to_string(suffix);
        if (!fileSystem.exists(outputPath(folder, candidate)))
            return candidate;
    }
    throw FileIoError("Cannot extract \"" + outputPath(folder, relativePath).string() +
                      "\": it and every numbered copy from _2 to _" +
                      std::to_string(lastDuplicateSuffix) +
                      " exist already; move some of them away first");
}

} // namespace tarnwick
