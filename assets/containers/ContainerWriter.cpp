/*
 * Turns an opened container back into bytes. containerEntries lists each inner file with either
 * its replacement bytes or a view of its stored bytes. rebuildContainer then detects the
 * original's kind and hands those entries to the writer for that kind. Entries only view their
 * bytes, so the container and the replacement buffers must stay alive until rebuildContainer
 * returns.
 */
#include "assets/containers/ContainerWriter.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/containers/ContainerDetect.h"
#include "assets/containers/Signatures.h"
#include "assets/containers/UnityFsWriter.h"
#include "assets/containers/WebDataWriter.h"
#include "assets/containers/WebPlayerWriter.h"

#include <algorithm>

namespace tarnwick {

namespace {

// The stream version for which a web-player file is rebuilt with the UnityFS writer instead of the
// web-player writer.
constexpr uint32_t webPlayerUnityFsVersion = 6;

std::vector<uint8_t> rebuildWebPlayer(std::span<const uint8_t> original, ContainerKind kind,
                                      std::span<const ContainerEntry> entries,
                                      const ContainerWriteOptions& options) {
    const std::size_t afterSignature = containers::unityWebSignature.size();
    // The big-endian u32 right after the signature is the stream version compared here.
    ByteReader reader(original, afterSignature);
    if (reader.readU32BE() == webPlayerUnityFsVersion)
        return containers::writeUnityFs(original, afterSignature, entries, options);
    return containers::writeWebPlayer(original, kind, entries);
}

} // namespace

std::vector<ContainerEntry>
containerEntries(const Container& container,
                 const std::map<std::string, std::span<const uint8_t>>& replacements) {
    std::vector<ContainerEntry> entries;
    entries.reserve(container.files.size());
    std::size_t used = 0;
    for (const InnerFile& file : container.files) {
        // A replacement takes precedence over the stored bytes, so a damaged inner file can still
        // be written back when it is replaced.
        const auto replacement = replacements.find(file.name);
        if (replacement != replacements.end()) {
            entries.push_back({file.name, file.flags, replacement->second});
            ++used;
            continue;
        }
        if (!file.readable())
            throw DamagedFileError("the container cannot be written back: its inner file " +
                                   file.name + " is damaged (" + file.problem + ")");
        entries.push_back({file.name, file.flags, container.bytes(file)});
    }
    // When not every replacement was used, this loop finds one that names no inner file and
    // throws. When all were used, the scan is skipped.
    if (used != replacements.size())
        for (const auto& replacement : replacements) {
            const std::string& name = replacement.first;
            if (std::none_of(container.files.begin(), container.files.end(),
                             [&name](const InnerFile& file) { return file.name == name; }))
                throw DamagedFileError("the container holds no inner file " + name + " to replace");
        }
    return entries;
}

std::vector<uint8_t> rebuildContainer(std::span<const uint8_t> original,
                                      std::span<const ContainerEntry> entries,
                                      const ContainerWriteOptions& options) {
    const ContainerSignature signature = detectContainer(original);
    switch (signature.kind) {
    case ContainerKind::UnityFS:
        return containers::writeUnityFs(original, containers::unityFsSignature.size(), entries,
                                        options);
    case ContainerKind::WebData:
        // For WebGL data only the entries and the detected wrapper carry over; no other bytes of
        // the original are passed on.
        return containers::writeWebData(entries, signature.wrapper);
    case ContainerKind::UnityWeb:
    case ContainerKind::UnityRaw:
        // Web-player files read their stream version first to choose between the two writers.
        return rebuildWebPlayer(original, signature.kind, entries, options);
    case ContainerKind::NotAContainer:
        break;
    }
    // NotAContainer, or any value outside the enum, ends here.
    throw UnsupportedFormatError("the original file is no bundle or packed data file, so it "
                                 "cannot be rebuilt as one");
}

} // namespace tarnwick
