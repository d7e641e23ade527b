/*
 * Builds a manifest's text: a header comment line naming the columns, then one tab-separated line
 * for each add.
 */
#include "cli/ImportManifest.h"

namespace tarnwick::cli {

ManifestWriter::ManifestWriter() : text_("# entry\tkind\tfile\n") {}

void ManifestWriter::add(std::string_view entry, std::string_view kind, std::string_view file) {
    text_.append(entry).append("\t").append(kind).append("\t").append(file).append("\n");
}

} // namespace tarnwick::cli
