/*
 * Produces compressed bytes for container writers. compressBlock chooses a frameless LZ4 or LZ4HC
 * block, an LZMA block of five property bytes and a raw LZMA1 stream, or a plain copy, while
 * gzipStream, brotliCompressedStream and lzmaAloneCompressedStream each wrap a whole buffer. Both
 * LZMA paths share lzmaOptions, lzmaProperties and appendLzmaRaw, so a block and a .lzma stream
 * carry the same properties byte and dictionary size; they differ only in the 8-byte size field
 * the stream adds. Each encoder sizes its output up front, trims it to the bytes written and
 * throws UnsupportedFormatError when the library reports failure.
 */
#include "assets/containers/Compressors.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteWriter.h"

#include <brotli/encode.h>
#include <lz4.h>
#include <lz4hc.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace tarnwick::containers {

namespace {

// The level Unity's chunk-based bundles are written with: LZ4HC's default.
constexpr int lz4hcLevel = LZ4HC_CLEVEL_DEFAULT;
// The liblzma preset that lzmaOptions starts from: its lc/lp/pb are kept, and its dictionary size
// becomes the upper limit for the dictionary.
constexpr uint32_t lzmaPreset = 6;
// Brotli's highest qualities cost minutes on a large WebGL build for a few per cent.
constexpr int brotliQuality = 9;
constexpr int gzipLevel = 6;

// Returns a frameless LZ4 block, with `high` selecting LZ4HC at lz4hcLevel. The output starts at
// LZ4_compressBound so the encoder cannot run out of room, then shrinks to the packed length.
std::vector<uint8_t> lz4Block(std::span<const uint8_t> bytes, bool high) {
    // LZ4 takes int sizes, so inputs above LZ4_MAX_INPUT_SIZE are refused before the cast below
    // could misrepresent them.
    if (bytes.size() > LZ4_MAX_INPUT_SIZE)
        throw UnsupportedFormatError("an LZ4 block of " + std::to_string(bytes.size()) +
                                     " bytes is too large");
    const int size = static_cast<int>(bytes.size());
    std::vector<uint8_t> out(static_cast<std::size_t>(LZ4_compressBound(size)));
    const auto* source = reinterpret_cast<const char*>(bytes.data());
    auto* target = reinterpret_cast<char*>(out.data());
    int packed = 0;
    if (high) {
        // One state per call, allocated once, instead of LZ4_compress_HC's own allocation.
        const auto state =
            std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(LZ4_sizeofStateHC()));
        packed = LZ4_compress_HC_extStateHC(state.get(), source, target, size,
                                            static_cast<int>(out.size()), lz4hcLevel);
    } else {
        packed = LZ4_compress_default(source, target, size, static_cast<int>(out.size()));
    }
    // An empty input is not reported as a failure, and max keeps a non-positive result from
    // turning into a huge size_t in resize.
    if (packed <= 0 && size > 0)
        throw UnsupportedFormatError("LZ4 compression of " + std::to_string(bytes.size()) +
                                     " bytes failed");
    out.resize(static_cast<std::size_t>(std::max(packed, 0)));
    return out;
}

// The raw LZMA1 stream after `out`'s current bytes, with an end marker (the decoders stop at the
// declared size either way). The dictionary never needs to exceed the data.
void appendLzmaRaw(std::span<const uint8_t> bytes, lzma_options_lzma& options,
                   std::vector<uint8_t>& out) {
    // A one-filter chain; the LZMA_VLI_UNKNOWN entry ends the array as liblzma requires.
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw UnsupportedFormatError("the LZMA encoder could not be set up");
    const std::size_t start = out.size();
    // The whole output must fit this one-shot room: the input, plus a sixteenth of it, plus 4096
    // bytes. Example: 65536 input bytes give 73728 bytes of room. If the stream does not fit,
    // lzma_code cannot return LZMA_STREAM_END and the call throws.
    out.resize(start + bytes.size() + bytes.size() / 16 + 4096);
    stream.next_in = bytes.data();
    stream.avail_in = bytes.size();
    stream.next_out = out.data() + start;
    stream.avail_out = out.size() - start;
    const lzma_ret status = lzma_code(&stream, LZMA_FINISH);
    // The trim happens before the status check, so `out` never keeps unwritten room, even on the
    // throw path.
    out.resize(out.size() - stream.avail_out);
    // lzma_end runs before any throw, so the encoder's memory is freed on both paths.
    lzma_end(&stream);
    if (status != LZMA_STREAM_END)
        throw UnsupportedFormatError("LZMA compression of " + std::to_string(bytes.size()) +
                                     " bytes failed with code " + std::to_string(int(status)));
}

lzma_options_lzma lzmaOptions(std::size_t dataSize) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, lzmaPreset);
    // The dictionary is the data size clamped between liblzma's minimum and the preset's own
    // dictionary. Example: 100000 bytes give a 100000-byte dictionary, and 1000 bytes give
    // LZMA_DICT_SIZE_MIN.
    options.dict_size = static_cast<uint32_t>(
        std::clamp<uint64_t>(dataSize, LZMA_DICT_SIZE_MIN, options.dict_size));
    return options;
}

// The five property bytes that open an LZMA block: lc/lp/pb in one byte, the dictionary size.
ByteWriter lzmaProperties(const lzma_options_lzma& options) {
    ByteWriter out;
    // Packs the three values as (pb*5+lp)*9+lc, the inverse of the split in LzmaRawDecoder, then
    // writes the dictionary size little-endian. Example: lc 3, lp 0, pb 2 give (10)*9+3 = 93.
    out.u8(static_cast<uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc))
        .u32LE(options.dict_size);
    return out;
}

std::vector<uint8_t> lzmaBlock(std::span<const uint8_t> bytes) {
    lzma_options_lzma options = lzmaOptions(bytes.size());
    // The block form has no size field after the properties, unlike lzmaAloneCompressedStream.
    std::vector<uint8_t> out = lzmaProperties(options).take();
    appendLzmaRaw(bytes, options, out);
    return out;
}

} // namespace

// Kinds listed after Lzma leave the switch and reach the throw below, as does any value outside
// the enum.
std::vector<uint8_t> compressBlock(Compression kind, std::span<const uint8_t> bytes) {
    switch (kind) {
    case Compression::None:
        // None copies the bytes, so the result never aliases the caller's span.
        return {bytes.begin(), bytes.end()};
    case Compression::Lz4:
    case Compression::Lz4HC:
        return lz4Block(bytes, kind == Compression::Lz4HC);
    case Compression::Lzma:
        return lzmaBlock(bytes);
    case Compression::Lzham:
    case Compression::Gzip:
    case Compression::Brotli:
        break;
    }
    throw UnsupportedFormatError(std::string("blocks cannot be written with ") +
                                 compressionName(kind) + " compression");
}

std::vector<uint8_t> gzipStream(std::span<const uint8_t> bytes) {
    z_stream stream{};
    // windowBits of 16 + MAX_WBITS makes zlib write a gzip header and trailer instead of a zlib
    // wrapper.
    if (deflateInit2(&stream, gzipLevel, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw UnsupportedFormatError("the gzip encoder could not be set up");
    // deflateBound plus a margin sizes one buffer for the whole output; the loop then tracks its
    // position only through total_out.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64);
    // next_in and next_out are set once here; deflate advances them, and each pass only refreshes
    // the counts.
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.next_out = out.data();
    int status = Z_OK;
    std::size_t fed = 0;
    while (status == Z_OK) {
        // avail_in is a uInt, so input is handed over at most 1 GiB at a time, and Z_FINISH is
        // passed only once the last piece has been given.
        if (stream.avail_in == 0 && fed < bytes.size()) {
            stream.avail_in =
                static_cast<uInt>(std::min<std::size_t>(bytes.size() - fed, 1u << 30));
            fed += stream.avail_in;
        }
        stream.avail_out =
            static_cast<uInt>(std::min<std::size_t>(out.size() - stream.total_out, 1u << 30));
        status = deflate(&stream, fed == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
    }
    // total_out counts every byte written, including the gzip trailer.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw UnsupportedFormatError("gzip compression of " + std::to_string(bytes.size()) +
                                     " bytes failed");
    return out;
}

// Compresses in one call at brotliQuality with the default window. `size` goes in as the buffer's
// capacity and comes back as the written length.
std::vector<uint8_t> brotliCompressedStream(std::span<const uint8_t> bytes) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    // The encoder reports a bound of 0 when it cannot give one; the input size plus 1024 bytes is
    // used then.
    std::vector<uint8_t> out(size ? size : bytes.size() + 1024);
    size = out.size();
    if (!BrotliEncoderCompress(brotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               bytes.size(), bytes.data(), &size, out.data()))
        throw UnsupportedFormatError("brotli compression of " + std::to_string(bytes.size()) +
                                     " bytes failed");
    out.resize(size);
    return out;
}

// Writes a 13-byte header of 5 property bytes and the 8-byte little-endian unpacked size, which is
// the layout lzmaAloneStream reads back.
std::vector<uint8_t> lzmaAloneCompressedStream(std::span<const uint8_t> bytes) {
    lzma_options_lzma options = lzmaOptions(bytes.size());
    std::vector<uint8_t> out = lzmaProperties(options).u64LE(bytes.size()).take();
    appendLzmaRaw(bytes, options, out);
    return out;
}

} // namespace tarnwick::containers
