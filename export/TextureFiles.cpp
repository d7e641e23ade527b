/*
 * Writes converted textures beside their source files. saveConvertedTexture and saveLegacyDds run
 * one of the two converters, add the source path to any DamagedFileError and write the result
 * under the source path with the new extension appended. convertTexFile reads a ".tex" file and
 * picks the converter by `testVersion`.
 */
#include "export/TextureFiles.h"

#include "assets/AssetsErrors.h"
#include "export/LegacyTextureConverter.h"

namespace tarnwick {

namespace {

std::filesystem::path withExtension(const std::filesystem::path& path, std::string_view extension) {
    std::filesystem::path out = path;
    // Appends rather than replaces, so "a.tex" becomes "a.tex.dds" and the source file keeps its
    // own name.
    out += extension;
    return out;
}

DamagedFileError named(const std::filesystem::path& texPath, const DamagedFileError& error) {
    // Keeps the original message after the path, so the log shows which file failed and why.
    return DamagedFileError(texPath.string() + ": " + error.what());
}

} // namespace

bool saveConvertedTexture(FileSystem& fileSystem, std::span<const uint8_t> textureData,
                          VersionDigits digits, const std::filesystem::path& texPath,
                          Argb4444Order argb4444) {
    ConvertedTexture converted;
    // Conversion runs fully before anything is written, so a failure leaves no partial file
    // behind.
    try {
        converted = convertTexture(textureData, digits, argb4444);
    } catch (const UnsupportedFormatError&) {
        // An unsupported format is reported as false with nothing written, not as an error.
        return false;
    } catch (const DamagedFileError& error) {
        throw named(texPath, error);
    }
    fileSystem.writeFile(withExtension(texPath, converted.extension), converted.bytes);
    return true;
}

void saveLegacyDds(FileSystem& fileSystem, std::span<const uint8_t> textureData,
                   const std::filesystem::path& texPath, Argb4444Order argb4444) {
    std::vector<uint8_t> dds;
    try {
        dds = TEXtoDDS(textureData, argb4444);
    } catch (const DamagedFileError& error) {
        throw named(texPath, error);
    }
    fileSystem.writeFile(withExtension(texPath, ".dds"), dds);
}

bool convertTexFile(FileSystem& fileSystem, const std::filesystem::path& texFile,
                    bool testVersion) {
    const std::vector<uint8_t> textureData = fileSystem.readFile(texFile);
    // The older converter is used when no version test is asked for; it either writes the file or
    // throws, so this path always returns true.
    if (!testVersion) {
        saveLegacyDds(fileSystem, textureData, texFile);
        return true;
    }
    // The caption is parsed outside the try blocks, so a caption without digits throws
    // DamagedFileError without the texture's path.
    return saveConvertedTexture(fileSystem, textureData,
                                versionDigitsFromCaption(standaloneVersionCaption), texFile);
}

} // namespace tarnwick
