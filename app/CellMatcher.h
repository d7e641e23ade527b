#pragma once

#include <QString>

#include <string>
#include <string_view>

// Tells whether a cell text contains the search text of the grid's search bar, with or without
// regard to case. Cells are kept as UTF-8, so an ASCII search text is compared byte by byte.
class CellMatcher {
  public:
    CellMatcher() = default;
    CellMatcher(const QString& needle, bool matchCase);

    bool empty() const { return needle_.isEmpty(); }
    bool matches(std::string_view cell) const;

  private:
    QString needle_;
    std::string utf8Needle_;
    bool matchCase_ = false;
    bool asciiNeedle_ = true;
};
