#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace tarnwick::testing {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnwick-export-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

  private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string readText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = readAll(path);
    return {bytes.begin(), bytes.end()};
}

inline void writeAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs `launcher` tarnwick-cli `args` (a shell command line), keeping its output in `scratch`.
inline CliRun runCliBehind(const std::string& launcher, const std::string& args,
                           const std::filesystem::path& scratch) {
    const auto out = scratch / "stdout", err = scratch / "stderr";
    const std::string command = launcher + std::string(TARNWICK_CLI) + " " + args + " >" +
                                out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    return {WEXITSTATUS(status), readText(out), readText(err)};
}

// Runs tarnwick-cli with `args` (a shell command line), keeping its output in `scratch`.
inline CliRun runCli(const std::string& args, const std::filesystem::path& scratch) {
    return runCliBehind("", args, scratch);
}

// The same, killing the command after `seconds`, for arguments that once made it run without
// end: a command that had to be killed gives status 137.
inline CliRun runCliWithin(int seconds, const std::string& args,
                           const std::filesystem::path& scratch) {
    return runCliBehind("timeout -s KILL " + std::to_string(seconds) + " ", args, scratch);
}

} // namespace tarnwick::testing
