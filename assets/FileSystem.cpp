#include "assets/FileSystem.h"

#include "assets/AssetsErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string failure(const char* action, const std::filesystem::path& path) {
    return std::string("Cannot ") + action + " file \"" + path.string() +
           "\": " + std::strerror(errno);
}

// What a path names that is no regular file, for the refusal.
const char* specialFileKind(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "a special file";
}

FileIoError notRegularFile(const std::filesystem::path& path, mode_t mode) {
    return FileIoError("Cannot open file \"" + path.string() + "\": it is " +
                       specialFileKind(mode) + ", not a regular file");
}

// Refuses a folder, pipe, socket or device before it is opened: opening a pipe waits for a writer
// that may never come, and a device may never end.
void refuseIfNotRegular(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return; // opening it reports why it cannot be read
    throw notRegularFile(path, status.st_mode);
}

// Opens `path` for writing without following a link at its last name: `mode` is O_TRUNC to
// replace a file, O_EXCL to create a new one only. A link there is named as the cause.
int openForWriting(const std::filesystem::path& path, int mode) {
    errno = 0;
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | mode, 0666);
    if (descriptor >= 0)
        return descriptor;
    struct stat status {};
    if (errno == ELOOP ||
        (errno == EEXIST && ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)))
        throw FileIoError("Cannot create file \"" + path.string() +
                          "\": a symbolic link is in its place, and it is not followed");
    throw FileIoError(failure("create", path));
}

bool writeEvery(int descriptor, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

void writeThroughDescriptor(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                            int mode) {
    const int descriptor = openForWriting(path, mode);
    errno = 0;
    const bool written = writeEvery(descriptor, bytes);
    const int cause = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written)
        errno = cause;
    if (written && closed)
        return;
    const std::string message = failure("write", path);
    if (mode == O_EXCL)
        ::unlink(path.c_str()); // the part written of a file this call created
    throw FileIoError(message);
}

void syncEntry(const std::filesystem::path& path, int flags) {
    errno = 0;
    const int descriptor = ::open(path.c_str(), flags);
    if (descriptor < 0)
        throw FileIoError(failure("open", path));
    const bool synced = ::fsync(descriptor) == 0;
    const int cause = errno;
    ::close(descriptor);
    errno = cause;
    if (!synced)
        throw FileIoError(failure("flush", path));
}

} // namespace

std::vector<uint8_t> RealFileSystem::readFile(const std::filesystem::path& path) {
    refuseIfNotRegular(path);
    // Not blocking, so that a file swapped for a pipe after the check still cannot stall the open.
    errno = 0;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw FileIoError(failure("open", path));
    FileHandle file(::fdopen(descriptor, "rb"), &std::fclose);
    if (!file) {
        ::close(descriptor);
        throw FileIoError(failure("open", path));
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        throw FileIoError(failure("read", path));
    if (!S_ISREG(status.st_mode))
        throw notRegularFile(path, status.st_mode);
    if (static_cast<unsigned long>(status.st_size) > std::numeric_limits<int32_t>::max())
        throw FileIoError("Cannot read file \"" + path.string() +
                          "\": it is larger than 2 GiB, beyond the 32-bit offsets of the format");
    std::vector<uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw FileIoError(failure("read", path));
    return bytes;
}

void RealFileSystem::writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    writeThroughDescriptor(path, bytes, O_TRUNC);
}

void RealFileSystem::createNewFile(const std::filesystem::path& path,
                                   std::span<const uint8_t> bytes) {
    writeThroughDescriptor(path, bytes, O_EXCL);
}

void RealFileSystem::syncFile(const std::filesystem::path& path) {
    syncEntry(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

void RealFileSystem::syncFolder(const std::filesystem::path& folder) {
    const std::filesystem::path named = folder.empty() ? "." : folder;
    // A folder the user may write but not read cannot be opened to flush; its names reach the
    // disk with the system's own flush.
    if (::access(named.c_str(), R_OK) != 0)
        return;
    syncEntry(named, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

PathEntry RealFileSystem::entryAt(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return PathEntry::nothing;
    if (S_ISLNK(status.st_mode))
        return PathEntry::link;
    return S_ISREG(status.st_mode) ? PathEntry::file : PathEntry::other;
}

bool RealFileSystem::exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

void RealFileSystem::createFolders(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        throw FileIoError("Cannot create folder \"" + path.string() + "\": " + error.message());
}

void RealFileSystem::replaceFile(const std::filesystem::path& from,
                                 const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error)
        throw FileIoError("Cannot replace file \"" + to.string() + "\": " + error.message());
}

void RealFileSystem::removeFile(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error)
        throw FileIoError("Cannot remove file \"" + path.string() + "\": " + error.message());
}

std::filesystem::path RealFileSystem::followLinks(const std::filesystem::path& path) {
    // The limit the system itself puts on links followed while resolving one name.
    constexpr int maximumLinks = 40;
    std::filesystem::path current = path;
    for (int followed = 0; followed < maximumLinks; ++followed) {
        std::error_code error;
        if (!std::filesystem::is_symlink(current, error))
            return current;
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error)
            throw FileIoError("Cannot follow the link \"" + current.string() +
                              "\": " + error.message());
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw FileIoError("Cannot follow the link \"" + path.string() +
                      "\": it leads through more than 40 links, probably in a circle");
}

bool RealFileSystem::mayWrite(const std::filesystem::path& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

void RealFileSystem::copyPermissions(const std::filesystem::path& model,
                                     const std::filesystem::path& file) {
    struct stat status {};
    errno = 0;
    if (::stat(model.c_str(), &status) != 0)
        throw FileIoError(failure("read the permissions of", model));
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        throw FileIoError(failure("set the permissions of", file));
    // Only a privileged process may give a file away; a group the user belongs to is allowed too.
    if (::fchown(descriptor, status.st_uid, status.st_gid) != 0)
        static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), status.st_gid));
    const bool changed = ::fchmod(descriptor, status.st_mode & 07777) == 0;
    ::close(descriptor);
    if (!changed)
        throw FileIoError(failure("set the permissions of", file));
}

} // namespace tarnwick
