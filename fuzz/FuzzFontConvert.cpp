// Any byte string as the data of a Font object after its name: the font converter.
#include "FuzzInput.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "export/FontConverter.h"

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

// An ordinary font keeps its TrueType data right after the thirteen fields before it and its
// length: the file written is exactly those bytes.
void checkEmbeddedFont(std::span<const uint8_t> fontData, const FontConversion& converted) {
    constexpr std::size_t lengthField = 13 * 4;
    const auto length = static_cast<std::size_t>(ByteReader(fontData, lengthField).readI32LE());
    require(length <= fontData.size() - lengthField - 4, "the font data lies inside the object");
    const std::span<const uint8_t> embedded = fontData.subspan(lengthField + 4, length);
    require(std::ranges::equal(converted.fontFile, embedded),
            "the .ttf file is the embedded font data");
    require(converted.logLines.size() == 2, "an ordinary font logs both tables as not found");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> fontData(data, size);
    FontConversion converted;
    try {
        converted = FONTS_convert(fontData, "level0/Font.font_raw");
    } catch (const DamagedFileError&) {
        return 0;
    }
    require(converted.debugText.starts_with("m_AsciiStartOffset=") &&
                converted.debugText.ends_with("\r\n"),
            "the dump starts with the first field and ends with a line break");
    if (converted.extension == ".ttf") {
        checkEmbeddedFont(fontData, converted);
        return 0;
    }
    require(converted.extension == ".fnt", "the extension is .ttf or .fnt");
    require(std::ranges::equal(converted.fontFile, fontData), "a .fnt file is the whole object");
    require(!converted.logLines.empty() && converted.logLines.size() <= 2,
            "a kept object logs the tables read up to it");
    return 0;
}
