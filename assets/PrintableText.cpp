#include "assets/PrintableText.h"

#include <cstdint>

namespace tarnwick {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isC0OrDelete(uint8_t byte) {
    return byte < 0x20 || byte == 0x7F;
}

// The C1 controls are U+0080 to U+009F, in UTF-8 the lead byte 0xC2 and 0x80 to 0x9F.
bool startsC1Control(std::string_view text, std::size_t at) {
    // The bound check keeps a lone 0xC2 at the very end from reading past the text; that byte is
    // then copied as it is.
    return static_cast<uint8_t>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<uint8_t>(text[at + 1]) >= 0x80 && static_cast<uint8_t>(text[at + 1]) <= 0x9F;
}

void appendC0OrDelete(std::string& out, uint8_t byte) {
    switch (byte) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        out += "\\x";
        out += hexDigits[byte >> 4];
        out += hexDigits[byte & 0xF];
    }
}

} // namespace

bool hasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isC0OrDelete(static_cast<uint8_t>(text[i])) || startsC1Control(text, i))
            return true;
    return false;
}

void appendPrintable(std::string& out, std::string_view text) {
    // Text without controls is copied whole, skipping the byte-by-byte loop.
    if (!hasControlCharacter(text)) {
        out.append(text);
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (isC0OrDelete(byte)) {
            appendC0OrDelete(out, byte);
        } else if (startsC1Control(text, i)) {
            const auto code = static_cast<uint8_t>(text[++i]);
            out += "\\u00";
            out += hexDigits[code >> 4];
            out += hexDigits[code & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
}

std::string printableText(std::string_view text) {
    std::string out;
    appendPrintable(out, text);
    return out;
}

} // namespace tarnwick
