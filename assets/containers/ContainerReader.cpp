/*
 * Opens a container held in memory by detecting its kind and passing the bytes to the reader for
 * that kind. A wrapped WebGL data file is first unpacked in full, within limits.maxUnpackedBytes.
 * The by-value overload takes ownership so that plain WebGL data can be passed on without a copy.
 */
#include "assets/containers/ContainerReader.h"

#include "assets/containers/Decompressors.h"
#include "assets/containers/Signatures.h"
#include "assets/containers/UnityFsReader.h"
#include "assets/containers/WebDataReader.h"
#include "assets/containers/WebPlayerReader.h"

#include <utility>

namespace tarnwick {

namespace {

Container openWrappedWebData(std::span<const uint8_t> file, Compression wrapper,
                             const ContainerLimits& limits) {
    switch (wrapper) {
    case Compression::Gzip:
        return containers::openWebData(containers::gunzipStream(file, limits.maxUnpackedBytes),
                                       wrapper);
    case Compression::Brotli:
        return containers::openWebData(containers::brotliStream(file, limits.maxUnpackedBytes),
                                       wrapper);
    default:
        // Unwrapped data is copied, because openWebData takes its own vector.
        return containers::openWebData({file.begin(), file.end()}, wrapper);
    }
}

} // namespace

Container openContainer(std::span<const uint8_t> file, const ContainerLimits& limits) {
    const ContainerSignature signature = detectContainer(file);
    switch (signature.kind) {
    case ContainerKind::UnityFS:
        // The UnityFS reader is told where the header continues, just past the signature.
        return containers::openUnityFs(file, containers::unityFsSignature.size(), limits);
    case ContainerKind::WebData:
        return openWrappedWebData(file, signature.wrapper, limits);
    case ContainerKind::UnityWeb:
    case ContainerKind::UnityRaw:
        return containers::openWebPlayer(file, signature.kind, limits);
    case ContainerKind::NotAContainer:
        break;
    }
    return {};
}

Container openContainer(std::vector<uint8_t>&& file, const ContainerLimits& limits) {
    // Moving the file into a local ties the buffer's life to this call, so it is freed on return
    // whichever path is taken.
    std::vector<uint8_t> held = std::move(file); // freed on return, once the data is unpacked
    const ContainerSignature signature = detectContainer(held);
    // Only plain WebGL data needs no unpacking, so its bytes become the container's data outright;
    // every other kind is read through a span of `held`.
    if (signature.kind == ContainerKind::WebData && signature.wrapper == Compression::None)
        return containers::openWebData(std::move(held), Compression::None);
    return openContainer(std::span<const uint8_t>(held), limits);
}

} // namespace tarnwick
