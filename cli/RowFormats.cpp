/*
 * Turns row cells into tab-separated, CSV or JSON text, and escapes single fields for CSV and
 * JSON. A RowWriter is driven as beginFile, then row for each row, then endFile for each file,
 * then finish once. JSON needs that order to close its brackets, and tab rows wait in a buffer
 * that only flush writes out. The header line is written once, by the first beginFile, and JSON
 * has none. CSV always carries a FILE column; tab output has one only across several files.
 */
#include "cli/RowFormats.h"

#include "assets/PrintableText.h"

#include <cstdio>

namespace tarnwick::cli {

namespace {
constexpr int shownColumns = 7;
// Tab-separated rows are gathered into blocks of about this size and written at once.
constexpr std::size_t writtenBlock = 1 << 16;
} // namespace

// Quotes only when a comma, quote or line break occurs, and doubles inner quotes: a"b becomes
// "a""b", while abc comes back unchanged.
std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string jsonString(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + '"';
}

RowWriter::RowWriter(std::ostream& out, ListFormat format, bool severalFiles)
    : out_(out), format_(format), severalFiles_(severalFiles) {
    // This is the opening bracket of the array that finish closes.
    if (format_ == ListFormat::Json)
        out_ << "[";
}

void RowWriter::header() {
    if (headerWritten_ || format_ == ListFormat::Json)
        return;
    headerWritten_ = true;
    const bool withFile = format_ == ListFormat::Csv || severalFiles_;
    const char* separator = format_ == ListFormat::Csv ? "," : "\t";
    if (withFile)
        out_ << "FILE" << separator;
    for (int column = 0; column < shownColumns; ++column)
        out_ << (column ? separator : "") << columnHeaders[column];
    out_ << '\n';
}

void RowWriter::beginFile(std::string_view path) {
    path_ = path;
    header();
    if (format_ == ListFormat::Json) {
        // Each file is an object whose rows array stays open until endFile; a comma precedes every
        // file but the first.
        out_ << (firstFile_ ? "\n" : ",\n") << "{\"file\": " << jsonString(path) << ", \"rows\": [";
        firstRow_ = true;
    }
    firstFile_ = false;
}

void RowWriter::row(const RowCells& cells, std::string_view innerFile) {
    switch (format_) {
    case ListFormat::Tabs:
        if (severalFiles_) {
            appendPrintable(pending_, path_);
            pending_.push_back('\t');
        }
        for (int column = 0; column < shownColumns; ++column) {
            if (column)
                pending_.push_back('\t');
            appendPrintable(pending_, cells.cell(column));
        }
        pending_.push_back('\n');
        // Tab rows are buffered and written in blocks of 64 KiB or more; the other formats write
        // straight to the stream.
        if (pending_.size() >= writtenBlock)
            flush();
        return;
    case ListFormat::Csv:
        out_ << csvField(printableText(path_));
        for (int column = 0; column < shownColumns; ++column)
            out_ << ',' << csvField(printableText(cells.cell(column)));
        out_ << '\n';
        return;
    case ListFormat::Json:
        out_ << (firstRow_ ? "\n  {" : ",\n  {");
        for (int column = 0; column < shownColumns; ++column)
            out_ << (column ? ", " : "") << jsonString(columnHeaders[column]) << ": "
                 << jsonString(cells.cell(column));
        if (!innerFile.empty())
            out_ << ", \"inner\": " << jsonString(innerFile);
        out_ << "}";
        firstRow_ = false;
        return;
    }
}

void RowWriter::flush() {
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

void RowWriter::endFile() {
    flush();
    if (format_ == ListFormat::Json)
        out_ << (firstRow_ ? "]}" : "\n]}");
}

void RowWriter::finish() {
    flush();
    // With no file begun, the whole output is [] and a newline.
    if (format_ == ListFormat::Json)
        out_ << (firstFile_ ? "]\n" : "\n]\n");
}

} // namespace tarnwick::cli
