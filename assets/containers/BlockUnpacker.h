#pragma once

#include "assets/containers/ContainerTypes.h"
#include "assets/containers/UnityFsReader.h"

#include <span>

namespace tarnwick::containers {

// Unpacks the blocks that readable nodes of `directory` touch into one buffer, which `container`
// adopts. The buffer holds only what the file can produce: it ends inside the first block whose
// packed bytes cannot give its declared size, and the blocks after that one are not unpacked.
// Independent blocks are shared among `limits.threads` workers. A block that is cut off or unpacks
// wrongly becomes a problem naming it, and each node needing its bad bytes gets a problem of its
// own; the other nodes stay readable.
void unpackBlocks(std::span<const uint8_t> file, UnityFsDirectory& directory,
                  const ContainerLimits& limits, Container& container);

} // namespace tarnwick::containers
