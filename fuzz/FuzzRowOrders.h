#pragma once

// What must hold between the two row orders a preview loader decodes one file in.
#include "FuzzInput.h"

#include "imaging/DdsImage.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace tarnwick::fuzz {

// The same problem, the same accepted sides, and the same rows upside down.
inline void requireSamePictureInBothOrders(const LoadedImage& stored, const LoadedImage& flipped) {
    require(stored.problem == flipped.problem, "the row order does not change what is decoded");
    require(stored.decoded() == !stored.image.empty(), "only a decoded file has a picture");
    if (!stored.decoded())
        return;
    const ArgbImage& a = stored.image;
    const ArgbImage& b = flipped.image;
    require(a.width == b.width && a.height == b.height && a.width >= 1 && a.height >= 1 &&
                a.width <= maxImageSide && a.height <= maxImageSide,
            "both pictures have the same accepted sides");
    const auto row = [](const ArgbImage& image, int y) {
        return std::span(image.pixels)
            .subspan(std::size_t(y) * std::size_t(image.width), std::size_t(image.width));
    };
    for (int y = 0; y < a.height; ++y)
        require(std::ranges::equal(row(a, y), row(b, a.height - 1 - y)),
                "the flipped picture holds the same rows upside down");
}

} // namespace tarnwick::fuzz
