#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

namespace tarnwick::cli {

// A one-line "[i/n] name" progress report on stderr for runs over several files; shown only
// when stderr is a terminal, so scripts and logs never see it.
class Progress {
  public:
    Progress(std::ostream& err, std::size_t total);
    ~Progress();
    void step(std::string_view name);

  private:
    std::ostream& err_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool shown_;
};

} // namespace tarnwick::cli
