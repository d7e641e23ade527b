#pragma once

// The check every fuzz target makes of the promises its code keeps. Kept apart from the input
// layouts, which bring in the texture converter: its `Container` (DDS or PVR) would clash with
// the bundle reader's in the container targets.

#include <cstdio>
#include <cstdlib>

namespace tarnwick::fuzz {

// A property the code promises does not hold: report it and stop, so libFuzzer keeps the input.
inline void require(bool holds, const char* promise) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}

} // namespace tarnwick::fuzz
