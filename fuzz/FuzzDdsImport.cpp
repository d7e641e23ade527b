// The DDS import on any image, raw texture file, DDS file, window and options: it never writes
// outside the place of the pixels inside the window, and a refused file changes nothing. In
// round-trip mode the target converts Texture2D data itself and imports the DDS file back over
// it, which must give back the texture's bytes.
#include "FuzzInput.h"

#include "assets/AssetsErrors.h"
#include "assets/textures/TextureConverter.h"
#include "import/DdsImport.h"

using namespace tarnwick;
using namespace tarnwick::fuzz;

namespace {

constexpr uint8_t fill = 0xEE;

void checkArbitraryFiles(const DdsImportInput& input) {
    std::vector<uint8_t> image(input.imageLength);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + 1);
    const std::vector<uint8_t> before = image;
    const TextureWindow window{input.windowOffset, input.windowSize};
    const DdsReverseOptions options{(input.flags & DdsImportInput::manualBit) != 0,
                                    (input.flags & DdsImportInput::reverseBit) != 0};
    DdsImportResult result;
    try {
        result =
            ImportFromDDS(image, input.tex, input.dds, window, options, input.layoutPixelStart());
    } catch (const DamagedFileError&) {
        require(image == before, "a refused DDS file changes nothing");
        return;
    }
    if (result == DdsImportResult::WrongSize) {
        require(image == before, "a DDS file of the wrong size changes nothing");
        return;
    }
    const std::optional<std::size_t> target =
        ddsTargetStart(input.tex, input.dds.size(), input.layoutPixelStart());
    require(target.has_value(), "only a DDS file that fits the raw file is imported");
    const int64_t start = int64_t{window.offset} + static_cast<int64_t>(*target);
    const int64_t end = start + static_cast<int64_t>(input.dds.size() - dds::headerSize);
    require(window.offset >= 0 && end <= int64_t{window.offset} + window.size &&
                end <= static_cast<int64_t>(image.size()),
            "the pixels lie inside the window and the image");
    for (std::size_t i = 0; i < image.size(); ++i)
        if (static_cast<int64_t>(i) < start || static_cast<int64_t>(i) >= end)
            require(image[i] == before[i], "nothing outside the pixels' place changes");
}

void checkRoundTrip(const DdsImportInput& input) {
    const VersionDigits digits = input.layoutVersion();
    ConvertedTexture converted;
    try {
        converted = convertTexture(input.tex, digits);
    } catch (const DamagedFileError&) {
        return;
    } catch (const UnsupportedFormatError&) {
        return;
    }
    if (converted.extension != ".dds")
        return;
    const TextureHeader header = readTextureHeader(input.tex, digits);
    // A texture without pixels has a DDS file of the header alone, which is never imported.
    if (header.pixelDataSize <= 0)
        return;
    const std::size_t lead = static_cast<uint8_t>(input.windowOffset);
    std::vector<uint8_t> image(lead, fill);
    image.insert(image.end(), input.tex.begin(), input.tex.end());
    image.insert(image.end(), 16, fill);
    const std::vector<uint8_t> before = image;
    const TextureWindow window{static_cast<int32_t>(lead), static_cast<int32_t>(input.tex.size())};
    const DdsImportResult result =
        ImportFromDDS(image, input.tex, converted.bytes, window, {}, input.layoutPixelStart());
    require(result == DdsImportResult::Done, "the converter's own DDS file is imported");
    require(image == before, "importing the converter's own DDS file gives back the texture");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const DdsImportInput input = DdsImportInput::read({data, size});
    if (input.flags & DdsImportInput::roundTripBit)
        checkRoundTrip(input);
    else
        checkArbitraryFiles(input);
    return 0;
}
