#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// The file extraction last wrote for each row of the opened file, by the row's entry number (its
// number cell). Rows that share a FILENAME get numbered files ("Logo.tex", "Logo.tex_2"), so the
// FILENAME alone does not tell which file belongs to which row; this record does, for the imports.
// Most rows are written at their FILENAME: those cost one bit, only numbered paths are stored.
class ExtractedFiles {
  public:
    // The row with the entry number `entryNumber` was written to `writtenPath` (relative to
    // appFolder), its FILENAME being `filename`. A later extraction of the row replaces this.
    // A number cell that is not a positive entry number is not recorded.
    void remember(std::string_view entryNumber, std::string_view filename,
                  std::string_view writtenPath);
    // The user names `relativePath` as the row's file, as if extraction had written it there.
    void nameFile(std::string_view entryNumber, std::string_view relativePath);
    // Where the row was last written, its FILENAME being `filename`; nothing when the row was not
    // extracted.
    std::optional<std::string> find(std::string_view entryNumber, std::string_view filename) const;
    // Forgets every row: another file was opened.
    void clear();

  private:
    std::vector<bool> atFilename_; // by entry number - 1
    std::unordered_map<int32_t, std::string> numbered_;
};

} // namespace tarnwick
