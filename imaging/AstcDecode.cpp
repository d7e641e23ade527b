/*
 * Decodes one ASTC level into an ArgbImage through the astcenc codec. decodeAstcImage first checks
 * that the data covers every block. It then builds a decompress-only context for the block
 * footprint and profile. The codec writes RGBA into a scratch vector, 8-bit for LDR and half
 * floats for HDR. place then packs that into 0xAARRGGBB rows in the requested row order, and the
 * Context's unique_ptr frees the context on every return path.
 */
#include "imaging/AstcDecode.h"

#include "imaging/PixelDecode.h"

#include <astcenc.h>

#include <memory>
#include <vector>

namespace tarnwick {

namespace {

// Deleter that lets Context release what astcenc_context_alloc handed out through
// astcenc_context_free.
struct ContextFree {
    void operator()(astcenc_context* context) const { astcenc_context_free(context); }
};
using Context = std::unique_ptr<astcenc_context, ContextFree>;

// Returns null when the codec rejects the configuration, such as an unsupported footprint, or
// fails to allocate; the caller reports both as unknownFormat.
Context decompressor(const AstcLayout& layout) {
    astcenc_config config{};
    if (astcenc_config_init(layout.hdr ? ASTCENC_PRF_HDR : ASTCENC_PRF_LDR,
                            unsigned(layout.blockWidth), unsigned(layout.blockHeight), 1,
                            ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY,
                            &config) != ASTCENC_SUCCESS)
        return nullptr;
    astcenc_context* context = nullptr;
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return nullptr;
    return Context(context);
}

// The codec's RGBA output, 8 bits or half floats per channel, into 0xAARRGGBB rows.
template <typename Channel, uint32_t (*toByte)(Channel)>
void place(const std::vector<Channel>& rgba, RowOrder order, ArgbImage& out) {
    // `at` walks the packed RGBA output, four channels per pixel, in stored order; only the
    // destination row is flipped.
    std::size_t at = 0;
    for (int y = 0; y < out.height; ++y) {
        uint32_t* row = &out.at(0, placedRow(y, out.height, order));
        // The codec's R, G, B, A order is repacked as A in the top byte, then R, G, B.
        for (int x = 0; x < out.width; ++x, at += 4)
            row[x] = toByte(rgba[at + 3]) << 24 | toByte(rgba[at]) << 16 |
                     toByte(rgba[at + 1]) << 8 | toByte(rgba[at + 2]);
    }
}

// Identity conversion so that 8-bit output fits the same place template as half floats.
uint32_t byteOf(uint8_t value) {
    return value;
}

template <typename Channel>
bool decompress(astcenc_context* context, std::span<const uint8_t> data, astcenc_type type,
                int width, int height, std::vector<Channel>& rgba) {
    // Four channels per pixel, so a 5 x 3 picture needs 60 entries; the codec fills them through
    // the single slice pointer.
    rgba.assign(std::size_t(width) * std::size_t(height) * 4, Channel{});
    void* slices[1] = {rgba.data()};
    astcenc_image image{unsigned(width), unsigned(height), 1, type, slices};
    // Identity swizzle: place relies on channels coming out as R, G, B, A.
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    return astcenc_decompress_image(context, data.data(), data.size(), &image, &swizzle, 0) ==
           ASTCENC_SUCCESS;
}

} // namespace

LoadedImage decodeAstcImage(std::span<const uint8_t> data, const AstcLayout& layout, int width,
                            int height, RowOrder order) {
    // Block counts round up, so a 10 x 10 picture in 4 x 4 blocks needs 3 x 3 blocks, 144 bytes at
    // 16 per block.
    const std::size_t across = std::size_t((width + layout.blockWidth - 1) / layout.blockWidth);
    const std::size_t down = std::size_t((height + layout.blockHeight - 1) / layout.blockHeight);
    const std::size_t needed = across * down * 16;
    // Checked before any codec work, so short data reports truncated rather than unknownFormat.
    if (data.size() < needed)
        return {ArgbImage(), ImageProblem::truncated};
    const Context context = decompressor(layout);
    if (!context)
        return {ArgbImage(), ImageProblem::unknownFormat};

    LoadedImage loaded{ArgbImage(width, height), ImageProblem::none};
    // Bytes past the level are cut off, so the codec is given exactly the level's size.
    data = data.first(needed);
    bool decoded = false;
    if (layout.hdr) {
        std::vector<uint16_t> halves;
        decoded = decompress(context.get(), data, ASTCENC_TYPE_F16, width, height, halves);
        if (decoded)
            place<uint16_t, halfToUnit8>(halves, order, loaded.image);
    } else {
        std::vector<uint8_t> bytes;
        decoded = decompress(context.get(), data, ASTCENC_TYPE_U8, width, height, bytes);
        if (decoded)
            place<uint8_t, byteOf>(bytes, order, loaded.image);
    }
    // On a codec failure the partly filled picture is discarded.
    if (!decoded)
        return {ArgbImage(), ImageProblem::unknownFormat};
    return loaded;
}

} // namespace tarnwick
