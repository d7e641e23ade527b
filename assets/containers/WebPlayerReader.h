#pragma once

#include "assets/containers/ContainerTypes.h"

#include <span>

namespace tarnwick::containers {

// An old web-player file ("UnityWeb" LZMA-compressed, "UnityRaw" stored; Unity 3 to 5), header
// big-endian: stream version, player and engine version strings, (from version 4) hash and CRC,
// minimum streamed bytes, header size, levels before streaming, level count and per level
// {packed, unpacked} sizes (the last covering the whole data), (from 2) complete file size, (from
// 3) file-info header size. The data starts at the header size; it begins with the file list,
// i32 count × {path, u32 offset, u32 size}, offsets counted from the data start. Stream version 6
// files carry a UnityFS layout after their signature.
Container openWebPlayer(std::span<const uint8_t> file, ContainerKind kind,
                        const ContainerLimits& limits);

} // namespace tarnwick::containers
