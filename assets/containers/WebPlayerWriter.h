#pragma once

#include "assets/containers/ContainerWriter.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick::containers {

// An old web-player file of the original's kind ("UnityWeb": the data as one .lzma stream with
// its size; "UnityRaw": stored), stream version (1 to 5) and version strings, holding `entries`
// after the file list. It is written as one level covering the whole data; the hash and CRC
// fields of stream versions 4 and 5 are zero.
std::vector<uint8_t> writeWebPlayer(std::span<const uint8_t> original, ContainerKind kind,
                                    std::span<const ContainerEntry> entries);

} // namespace tarnwick::containers
