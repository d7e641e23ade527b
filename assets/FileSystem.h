#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tarnwick {

// What lies at a path itself, a symbolic link there not followed.
enum class PathEntry { nothing, file, link, other };

// The core's only door to the disk, so tests can point it at a temporary folder or inject faults.
// Every failure throws FileIoError with a message that names the file.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual std::vector<uint8_t> readFile(const std::filesystem::path& path) = 0;
    // Creates or replaces the file with exactly `bytes`. A symbolic link at `path` is refused,
    // never written through.
    virtual void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) = 0;
    // Creates `path` as a new file with exactly `bytes`. Anything
    // already at `path`, a symbolic link among them (even one that leads nowhere), is refused.
    // A write that fails removes the part of the file written.
    virtual void createNewFile(const std::filesystem::path& path,
                               std::span<const uint8_t> bytes) = 0;
    // Puts the file's bytes on the disk; a symbolic link at `path` is refused.
    virtual void syncFile(const std::filesystem::path& path) = 0;
    // Puts the folder's names (files created, renamed or removed in it) on the disk.
    virtual void syncFolder(const std::filesystem::path& folder) = 0;
    virtual PathEntry entryAt(const std::filesystem::path& path) = 0;
    virtual bool exists(const std::filesystem::path& path) = 0;
    // Creates the folder and any missing parents.
    virtual void createFolders(const std::filesystem::path& path) = 0;
    // Renames `from` over `to`, replacing `to` in one step.
    virtual void replaceFile(const std::filesystem::path& from,
                             const std::filesystem::path& to) = 0;
    virtual void removeFile(const std::filesystem::path& path) = 0;
    // The file `path` names once every symbolic link on the way is followed; `path` itself when
    // it is no link. A link whose file does not exist yet gives the path it points to.
    virtual std::filesystem::path followLinks(const std::filesystem::path& path) = 0;
    // Whether the running process may write the existing file `path`.
    virtual bool mayWrite(const std::filesystem::path& path) = 0;
    // Gives `file` the permission bits of `model` and, where the process may, its owner and group.
    // A symbolic link at `file` is refused, never followed.
    virtual void copyPermissions(const std::filesystem::path& model,
                                 const std::filesystem::path& file) = 0;
};

class RealFileSystem : public FileSystem {
  public:
    std::vector<uint8_t> readFile(const std::filesystem::path& path) override;
    void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override;
    void createNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override;
    void syncFile(const std::filesystem::path& path) override;
    void syncFolder(const std::filesystem::path& folder) override;
    PathEntry entryAt(const std::filesystem::path& path) override;
    bool exists(const std::filesystem::path& path) override;
    void createFolders(const std::filesystem::path& path) override;
    void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void removeFile(const std::filesystem::path& path) override;
    std::filesystem::path followLinks(const std::filesystem::path& path) override;
    bool mayWrite(const std::filesystem::path& path) override;
    void copyPermissions(const std::filesystem::path& model,
                         const std::filesystem::path& file) override;
};

} // namespace tarnwick
