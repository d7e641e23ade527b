/*
 * Identifies a container from its leading bytes. Fixed signatures are compared first. Then a gzip
 * header, or, when nothing else matched, a possible brotli stream, is unpacked just far enough to
 * see whether it begins with the WebGL data signature.
 */
#include "assets/containers/ContainerDetect.h"

#include "assets/AssetsErrors.h"
#include "assets/containers/Decompressors.h"
#include "assets/containers/Signatures.h"

#include <algorithm>

namespace tarnwick {

namespace {

// A wrapped stream is tried on its first bytes only: enough for the signature, so a large file
// that is no stream costs nothing.
constexpr std::size_t probedInput = containerSignatureProbe;

// Decodes at most probedInput input bytes and asks for only as many output bytes as the signature
// has. A corrupt or cut-off stream just yields a shorter prefix, and a decoder that cannot be set
// up is caught; both give false.
bool unpacksToWebData(std::span<const uint8_t> bytes, Compression wrapper) {
    const auto head = bytes.first(std::min(bytes.size(), probedInput));
    const std::size_t wanted = containers::webDataSignature.size();
    try {
        const std::vector<uint8_t> start = wrapper == Compression::Gzip
                                               ? containers::gunzipStream(head, wanted, true)
                                               : containers::brotliStream(head, wanted, true);
        return containers::startsWith(start, containers::webDataSignature);
    } catch (const DamagedFileError&) {
        return false;
    }
}

// Checks the two gzip magic bytes and compression method 8, which is deflate.
bool looksLikeGzip(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 8;
}

} // namespace

ContainerSignature detectContainer(std::span<const uint8_t> bytes) {
    using namespace containers;
    if (startsWith(bytes, unityFsSignature))
        return {ContainerKind::UnityFS};
    if (startsWith(bytes, webDataSignature))
        return {ContainerKind::WebData};
    if (startsWith(bytes, unityWebSignature))
        return {ContainerKind::UnityWeb};
    if (startsWith(bytes, unityRawSignature))
        return {ContainerKind::UnityRaw};
    // A gzip header that does not unpack to WebGL data is not retried as brotli.
    if (looksLikeGzip(bytes))
        return unpacksToWebData(bytes, Compression::Gzip)
                   ? ContainerSignature{ContainerKind::WebData, Compression::Gzip}
                   : ContainerSignature{};
    // Brotli has no magic bytes, so any input that is still unidentified gets this trial decode.
    if (unpacksToWebData(bytes, Compression::Brotli))
        return {ContainerKind::WebData, Compression::Brotli};
    return {};
}

} // namespace tarnwick
