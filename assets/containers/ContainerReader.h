#pragma once

#include "assets/containers/ContainerDetect.h"
#include "assets/containers/ContainerTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

// Opens a bundle or packed data file held in memory and returns its inner files with their
// unpacked bytes. A file without a container signature gives kind NotAContainer and no files.
// Damage that leaves no directory throws DamagedFileError (an archive kind or compression this
// reader cannot unpack: UnsupportedFormatError); damage confined to some blocks or entries is
// listed in `problems`, and the inner files outside it stay readable.
Container openContainer(std::span<const uint8_t> file, const ContainerLimits& limits = {});

// The same for a file the caller hands over. Its bytes are released as soon as the container
// holds its unpacked data, and a plain WebGL data file becomes that data without a copy, so the
// open never holds more than the file and its unpacked data.
Container openContainer(std::vector<uint8_t>&& file, const ContainerLimits& limits = {});

} // namespace tarnwick
