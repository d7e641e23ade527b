/*
 * Builds and writes the file list for an opened assets file: fileListText joins the FILENAME
 * cells, fileListPath places the list beside the assets file, and saveFileList chains the two,
 * writes the bytes through the FileSystem and returns the log line.
 */
#include "export/FileList.h"

#include "assets/ObjectRow.h"

namespace tarnwick {

std::string fileListText(std::span<const std::string> filenameCells) {
    std::string text;
    // Each name gets its own CR LF, the last one included, so an empty span gives an empty string
    // and an empty file.
    for (const std::string& filename : filenameCells)
        text.append(filename).append("\r\n");
    return text;
}

std::filesystem::path fileListPath(const std::filesystem::path& assetsFilePath) {
    return assetsFilePath.parent_path() /
           (assetsBaseNameOf(assetsFilePath.filename().string()) + ".FileList.txt");
}

std::string saveFileList(FileSystem& fileSystem, const std::filesystem::path& assetsFilePath,
                         std::span<const std::string> filenameCells) {
    const std::string text = fileListText(filenameCells);
    const std::filesystem::path path = fileListPath(assetsFilePath);
    // The text is written as its raw bytes, with no encoding step, so the names reach the file
    // exactly as the cells hold them.
    fileSystem.writeFile(path,
                         std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return "File list saved to " + path.string();
}

} // namespace tarnwick
