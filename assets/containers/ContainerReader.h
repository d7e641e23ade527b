#pragma once

#include "assets/containers/ContainerDetect.h"
#include "assets/containers/ContainerTypes.h"

#include <span>

namespace tarnwick {

// Opens a bundle or packed data file held in memory and returns its inner files with their
// unpacked bytes. A file without a container signature gives kind NotAContainer and no files.
// Damage that leaves no directory throws DamagedFileError (an archive kind or compression this
// reader cannot unpack: UnsupportedFormatError); damage confined to some blocks or entries is
// listed in `problems`, and the inner files outside it stay readable.
Container openContainer(std::span<const uint8_t> file, const ContainerLimits& limits = {});

} // namespace tarnwick
