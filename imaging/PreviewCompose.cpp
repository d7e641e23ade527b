/*
 * Composes a preview picture. The buffer is cleared to a background, the image is fitted into the
 * paint box by aspect ratio, that place is mapped into buffer coordinates, and the image is
 * sampled nearest-neighbour into it and blended over the background. composePreview runs these
 * steps in that order; each can also be called alone.
 */
#include "imaging/PreviewCompose.h"

#include <algorithm>
#include <vector>

namespace tarnwick {

namespace {

uint32_t channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// Source index for each target position 0..targetLength-1 of a stretch, nearest neighbour.
int sourceIndex(int targetOffset, int sourceLength, int targetLength) {
    // The 64-bit product keeps large sides from overflowing. Truncation means target offset 99 of
    // a 100-long stretch over a 50-long source reads index 49, never 50.
    return int(int64_t(targetOffset) * sourceLength / targetLength);
}

} // namespace

ArgbImage newPreviewBuffer(uint32_t previewBackground) {
    return ArgbImage(previewBufferSide, previewBufferSide, previewBackground);
}

void clearPreviewBuffer(ArgbImage& previewBuffer, uint32_t previewBackground) {
    std::fill(previewBuffer.pixels.begin(), previewBuffer.pixels.end(), previewBackground);
}

PreviewRect fitRect(int imageWidth, int imageHeight, int boxWidth, int boxHeight) {
    if (imageWidth <= 0 || imageHeight <= 0)
        return {};
    const int64_t w = imageWidth, h = imageHeight, cw = boxWidth, ch = boxHeight;
    // Compares aspect ratios by cross-multiplying: true when the image is relatively taller than
    // the box, so its height fills the box. A 100 x 200 image in a 128 x 128 box gets width 64 at
    // x 32.
    if (h * cw > w * ch) {
        const int fittedWidth = int(w * ch / h);
        return {(boxWidth - fittedWidth) / 2, 0, fittedWidth, boxHeight};
    }
    const int fittedHeight = int(h * cw / w);
    return {0, (boxHeight - fittedHeight) / 2, boxWidth, fittedHeight};
}

void flipVertically(ArgbImage& image) {
    const auto rowLength = static_cast<std::ptrdiff_t>(image.width);
    auto top = image.pixels.begin();
    auto bottom = image.pixels.end();
    // Swaps rows in pairs from the outside in; bottom steps back one row before each swap, and the
    // middle row of an odd height stays put.
    for (int row = 0; row < image.height / 2; ++row) {
        bottom -= rowLength;
        std::swap_ranges(top, top + rowLength, bottom);
        top += rowLength;
    }
}

uint32_t blendOver(uint32_t source, uint32_t destination) {
    const uint32_t a = source >> 24;
    if (a == 255)
        return source;
    if (a == 0)
        return destination;
    const uint32_t da = destination >> 24;
    // Output alpha scaled by 255: a + da * (1 - a), with both factors in 0..255.
    const uint32_t outAlpha255 = a * 255 + da * (255 - a);
    uint32_t out = ((outAlpha255 + 127) / 255) << 24;
    // Each colour is weighted by its alpha and divided by the output alpha, rounded.
    // Half-transparent red (alpha 128) over opaque black gives alpha 255 and red (255 * 128 * 255
    // + 32512) / 65025 = 128. outAlpha255 is never 0 here because a is at least 1.
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t mixed =
            channel(source, shift) * a * 255 + channel(destination, shift) * da * (255 - a);
        out |= ((mixed + outAlpha255 / 2) / outAlpha255) << shift;
    }
    return out;
}

void drawStretched(ArgbImage& target, const ArgbImage& source, PreviewRect rect) {
    if (source.empty() || rect.width <= 0 || rect.height <= 0)
        return;
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.width, target.width);
    const int y0 = std::max(rect.y, 0), y1 = std::min(rect.y + rect.height, target.height);
    if (x0 >= x1 || y0 >= y1)
        return;

    std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
    // Column lookups are worked out once. Offsets are measured from rect's own origin, so a
    // clipped rectangle samples the same source pixels it would unclipped.
    for (int x = x0; x < x1; ++x)
        columns[std::size_t(x - x0)] = sourceIndex(x - rect.x, source.width, rect.width);
    for (int y = y0; y < y1; ++y) {
        const int sy = sourceIndex(y - rect.y, source.height, rect.height);
        for (int x = x0; x < x1; ++x) {
            uint32_t& pixel = target.at(x, y);
            pixel = blendOver(source.at(columns[std::size_t(x - x0)], sy), pixel);
        }
    }
}

PreviewRect bufferRect(PreviewRect inBox, int boxWidth, int boxHeight, int bufferWidth,
                       int bufferHeight) {
    if (boxWidth <= 0 || boxHeight <= 0)
        return {};
    const auto scaled = [](int position, int from, int to) {
        // Adding half the divisor rounds to nearest. Width and height are the difference of two
        // rounded edges, so neighbouring rectangles meet without gaps. In a 400-wide box over a
        // 128 buffer, x 50 to 350 becomes 16 to 112.
        return int((int64_t(position) * to + from / 2) / from);
    };
    const int left = scaled(inBox.x, boxWidth, bufferWidth);
    const int top = scaled(inBox.y, boxHeight, bufferHeight);
    return {left, top, scaled(inBox.x + inBox.width, boxWidth, bufferWidth) - left,
            scaled(inBox.y + inBox.height, boxHeight, bufferHeight) - top};
}

PreviewRect previewTarget(int imageWidth, int imageHeight, int paintWidth, int paintHeight,
                          int bufferWidth, int bufferHeight) {
    return bufferRect(fitRect(imageWidth, imageHeight, paintWidth, paintHeight), paintWidth,
                      paintHeight, bufferWidth, bufferHeight);
}

void composePreview(ArgbImage& previewBuffer, const ArgbImage& image, int paintWidth,
                    int paintHeight, uint32_t previewBackground) {
    clearPreviewBuffer(previewBuffer, previewBackground);
    drawStretched(previewBuffer, image,
                  previewTarget(image.width, image.height, paintWidth, paintHeight,
                                previewBuffer.width, previewBuffer.height));
}

} // namespace tarnwick
