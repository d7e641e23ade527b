#pragma once

#include <stdexcept>
#include <string>

namespace tarnwick {

// The file's bytes contradict themselves: a count, length or offset that cannot be true.
class DamagedFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A cell of the object list does not hold the text a command needs (a number, above all).
class CellTextError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file could not be read, created or written.
class FileIoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A texture or object format the converters do not handle.
class UnsupportedFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace tarnwick
