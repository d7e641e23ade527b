#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tarnwick {

// The core's only door to the disk, so tests can point it at a temporary folder or inject faults.
// Every failure throws FileIoError with a message that names the file.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual std::vector<uint8_t> readFile(const std::filesystem::path& path) = 0;
    // Creates or replaces the file with exactly `bytes`.
    virtual void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) = 0;
    virtual bool exists(const std::filesystem::path& path) = 0;
    // Creates the folder and any missing parents.
    virtual void createFolders(const std::filesystem::path& path) = 0;
    // Renames `from` over `to`, replacing `to` in one step.
    virtual void replaceFile(const std::filesystem::path& from,
                             const std::filesystem::path& to) = 0;
    virtual void removeFile(const std::filesystem::path& path) = 0;
};

class RealFileSystem : public FileSystem {
  public:
    std::vector<uint8_t> readFile(const std::filesystem::path& path) override;
    void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override;
    bool exists(const std::filesystem::path& path) override;
    void createFolders(const std::filesystem::path& path) override;
    void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void removeFile(const std::filesystem::path& path) override;
};

} // namespace tarnwick
