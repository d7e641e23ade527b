#include "assets/AssetsErrors.h"
#include "export/TextureConverter.h"
#include "import/ModelImport.h"
#include "import/ModelObjectEdit.h"

#include <algorithm>
#include <string>

namespace tarnwick {

namespace {

// Reorderings of the converter keep every byte inside its group of 2, 3 or 4 bytes, and these
// groups tile runs of 12 bytes: a probe whose bytes count 0 to 11 shows, for every byte the
// converter wrote, which byte of its run it came from.
constexpr std::size_t probeRun = 12;

// The texture's own bytes from the pixel bytes of a file the converter writes for it.
std::vector<uint8_t> storedOrder(const TextureImage& texture, std::span<const uint8_t> written,
                                 std::size_t headerSize) {
    std::vector<uint8_t> probe(texture.pixels.size());
    for (std::size_t i = 0; i < probe.size(); ++i)
        probe[i] = static_cast<uint8_t>(i % probeRun);
    TextureImage probeTexture = texture;
    probeTexture.pixels = probe;
    const ConvertedTexture moved = convertTextureImage(probeTexture);
    std::vector<uint8_t> stored(written.size());
    for (std::size_t j = 0; j < written.size(); ++j)
        stored[j - j % probeRun + moved.bytes[headerSize + j]] = written[j];
    return stored;
}

std::string describe(const TextureImage& texture) {
    return std::to_string(texture.width) + "x" + std::to_string(texture.height) + ", format " +
           std::to_string(texture.format) + ", " + std::to_string(texture.mipCount) +
           (texture.mipCount == 1 ? " level" : " levels");
}

} // namespace

ModelEdit importTextureIntoModel(ModelTarget target, int32_t entryNumber,
                                 std::span<const uint8_t> textureFile) {
    const EntryObject entry = entryObject(target, entryNumber);
    const std::string label = "entry " + std::to_string(entryNumber);
    if (entry.entry.classId != 28)
        throw UnsupportedFormatError(label + " is not a texture (class " +
                                     std::to_string(entry.entry.classId) + ")");
    const Texture2DInfo info = readTexture2D(entry.object, entry.context);
    const bool streamed = info.streamData.inCompanion();
    const std::vector<uint8_t> pixels =
        streamed ? target.companions.read(info.streamData)
                 : std::vector<uint8_t>(entry.object.begin() + info.imageData.offset,
                                        entry.object.begin() + info.imageData.offset +
                                            info.imageData.size);
    const TextureImage texture{info.width, info.height, info.textureFormat, info.mipCount, pixels};
    const ConvertedTexture expected = convertTextureImage(texture);
    if (textureFile.size() != expected.bytes.size())
        throw UnsupportedFormatError(
            label + ": the texture file has " + std::to_string(textureFile.size()) +
            " bytes, but the " + expected.extension.substr(1) + " file of this texture (" +
            describe(texture) + ") has " + std::to_string(expected.bytes.size()) +
            "; only a file of that size and layout can be imported");
    const std::size_t headerSize = expected.bytes.size() - pixels.size();
    const std::vector<uint8_t> stored =
        storedOrder(texture, textureFile.subspan(headerSize), headerSize);
    TextureImage imported = texture;
    imported.pixels = stored;
    const ConvertedTexture again = convertTextureImage(imported);
    if (!std::ranges::equal(again.bytes.begin() + static_cast<std::ptrdiff_t>(headerSize),
                            again.bytes.end(), textureFile.begin() + headerSize, textureFile.end()))
        throw UnsupportedFormatError(label + ": the texture file's pixels would not convert back "
                                             "to the same file; nothing was changed");
    if (streamed) {
        target.companions.replace(info.streamData.path, info.streamData.offset, stored);
        return ModelEdit::InCompanion;
    }
    std::copy(stored.begin(), stored.end(),
              target.bytes.begin() +
                  static_cast<std::ptrdiff_t>(entry.entry.offset + info.imageData.offset));
    return ModelEdit::InPlace;
}

} // namespace tarnwick
