#pragma once

#include "imaging/ArgbImage.h"

#include <cstdint>

namespace tarnwick {

// The preview is composed in a fixed square buffer, then shown stretched over the paint box.
inline constexpr int previewBufferSide = 128;

// Backgrounds under the picture: cream of the group box at start-up, "White", "Black".
inline constexpr uint32_t previewCream = 0xFFFFFBF0;
inline constexpr uint32_t previewWhite = 0xFFFFFFFF;
inline constexpr uint32_t previewBlack = 0xFF000000;

struct PreviewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PreviewRect&) const = default;
};

// A 128 x 128 buffer filled with `previewBackground`.
ArgbImage newPreviewBuffer(uint32_t previewBackground);

// Fills the whole buffer with `previewBackground`.
void clearPreviewBuffer(ArgbImage& previewBuffer, uint32_t previewBackground);

// Fits an image of imageWidth x imageHeight into a box keeping its aspect ratio, centred on the
// axis with room to spare; integer arithmetic, divisions truncate. An image without pixels gives
// an empty rectangle.
PreviewRect fitRect(int imageWidth, int imageHeight, int boxWidth, int boxHeight);

// Turns the picture upside down in place.
void flipVertically(ArgbImage& image);

// `source` drawn over `destination` (both 0xAARRGGBB, not premultiplied), rounded to nearest.
uint32_t blendOver(uint32_t source, uint32_t destination);

// Draws all of `source` stretched into `rect` of `target` with nearest-neighbour sampling,
// alpha-blended over what is there. Whatever of `rect` lies outside `target` is cut off.
void drawStretched(ArgbImage& target, const ArgbImage& source, PreviewRect rect);

// A rectangle of a box of boxWidth x boxHeight in the coordinates of a buffer of bufferWidth x
// bufferHeight that is shown stretched over that box; edges are rounded to the nearest pixel.
PreviewRect bufferRect(PreviewRect inBox, int boxWidth, int boxHeight, int bufferWidth,
                       int bufferHeight);

// Where the picture goes in the buffer: fitted into the paint box keeping its aspect ratio, in the
// buffer's coordinates, so that the buffer stretched over the box shows the whole picture at its
// fitted place.
PreviewRect previewTarget(int imageWidth, int imageHeight, int paintWidth, int paintHeight,
                          int bufferWidth, int bufferHeight);

// The whole paint: clears the buffer to `previewBackground` and draws `image` into it at
// previewTarget, nothing of it cut off. An empty image leaves the background alone.
void composePreview(ArgbImage& previewBuffer, const ArgbImage& image, int paintWidth,
                    int paintHeight, uint32_t previewBackground);

} // namespace tarnwick
