#pragma once

#include "fixtures/BundleBuilder.h"

namespace tarnwick::bench {

// A version-7 UnityFS bundle of the synthetic assets file of `objectCount` objects and a 1 MiB
// .resS node: many 128 KiB blocks, or for LZMA one block as BuildAssetBundleOptions.None writes it.
fixtures::UnityFsParts syntheticBundleParts(Compression blocks, int objectCount);

} // namespace tarnwick::bench
