#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tarnwick {

// What went wrong, as the front ends tell it apart: the command line picks its exit status by it,
// the window its message box, the import log the type name of its failure line.
enum class ErrorKind {
    damagedFile,       // DamagedFileError
    cellText,          // CellTextError
    fileIo,            // FileIoError
    unsupportedFormat, // UnsupportedFormatError
    usage,             // an argument of the command line the command cannot take as given
    other,             // any other exception (out of memory, a broken invariant)
};

// The common base of the errors this system throws: a message and its kind.
class AssetsError : public std::runtime_error {
  public:
    AssetsError(ErrorKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    ErrorKind kind() const noexcept { return kind_; }

  private:
    ErrorKind kind_;
};

// The file's bytes contradict themselves: a count, length or offset that cannot be true.
class DamagedFileError : public AssetsError {
  public:
    explicit DamagedFileError(const std::string& message)
        : AssetsError(ErrorKind::damagedFile, message) {}
};

// A cell of the object list does not hold the text a command needs (a number, above all).
class CellTextError : public AssetsError {
  public:
    explicit CellTextError(const std::string& message)
        : AssetsError(ErrorKind::cellText, message) {}
};

// A file could not be read, created or written.
class FileIoError : public AssetsError {
  public:
    explicit FileIoError(const std::string& message) : AssetsError(ErrorKind::fileIo, message) {}
};

// A texture or object format the converters do not handle.
class UnsupportedFormatError : public AssetsError {
  public:
    explicit UnsupportedFormatError(const std::string& message)
        : AssetsError(ErrorKind::unsupportedFormat, message) {}
};

// The kind of any exception: its own for ours, `other` for the rest.
inline ErrorKind errorKindOf(const std::exception& failure) {
    const auto* ours = dynamic_cast<const AssetsError*>(&failure);
    return ours ? ours->kind() : ErrorKind::other;
}

} // namespace tarnwick
