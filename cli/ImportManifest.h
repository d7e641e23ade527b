#pragma once

#include <string>
#include <string_view>

namespace tarnwick::cli {

// An import manifest names one import per line: the entry number, the kind of import and
// optionally the file to read, relative to the import's DIR, separated by tabs. `extract
// --manifest-out` writes one, `import --manifest` reads it.
inline constexpr std::string_view manifestDdsKind = "dds";
inline constexpr std::string_view manifestRawKind = "raw";

// The lines of a manifest written by an extraction: a comment naming the columns, then one line
// per extracted row.
class ManifestWriter {
  public:
    ManifestWriter();
    void add(std::string_view entry, std::string_view kind, std::string_view file);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

} // namespace tarnwick::cli
