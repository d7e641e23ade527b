/*
 * Redraws one progress line in place: each step returns the cursor and erases the line before
 * writing the count, and destruction erases it after any shown step.
 */
#include "cli/Progress.h"

#include "assets/PrintableText.h"

#include <unistd.h>

namespace tarnwick::cli {

Progress::Progress(std::ostream& err, std::size_t total)
    : err_(err), total_(total), shown_(total > 1 && ::isatty(STDERR_FILENO) != 0) {}

Progress::~Progress() {
    if (shown_ && done_ > 0)
        err_ << "\r\033[K" << std::flush;
}

void Progress::step(std::string_view name) {
    ++done_;
    if (shown_)
        err_ << "\r\033[K[" << done_ << '/' << total_ << "] " << printableText(name) << std::flush;
}

} // namespace tarnwick::cli
