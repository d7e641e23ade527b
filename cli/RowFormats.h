#pragma once

#include "assets/ObjectRow.h"

#include <ostream>
#include <string>
#include <string_view>

namespace tarnwick::cli {

enum class ListFormat { Tabs, Csv, Json };

// Writes the rows of one or more files in one format. Tab-separated output of a single file is
// exactly the window's cells; with several files each line starts with the file's path.
class RowWriter {
  public:
    RowWriter(std::ostream& out, ListFormat format, bool severalFiles);
    void beginFile(std::string_view path);
    // `innerFile` names the serialized file inside a container the row comes from; JSON adds it.
    void row(const RowCells& cells, std::string_view innerFile = {});
    void endFile();
    void finish();

  private:
    void header();
    void flush();

    std::ostream& out_;
    ListFormat format_;
    bool severalFiles_;
    bool headerWritten_ = false;
    bool firstFile_ = true;
    bool firstRow_ = true;
    std::string path_;
    std::string pending_; // tab-separated lines not yet written
};

std::string csvField(std::string_view text);
std::string jsonString(std::string_view text);

} // namespace tarnwick::cli
