/*
 * Unpacks the compressions that containers use, in two shapes. Block decoders fill a target span
 * whose size the caller already knows and return a BlockOutcome with the count of valid leading
 * bytes and a problem text, so damage is reported rather than thrown. Stream decoders for gzip and
 * brotli push 64 KiB chunks into a ChunkSink that can stop them. streamPrefix keeps a leading
 * slice, while wholeStream decodes twice: it first counts against the limit, then fills an exactly
 * sized buffer. LzmaRawDecoder serves LZMA blocks, counting and .lzma streams.
 */
#include "assets/containers/Decompressors.h"

#include "assets/AssetsErrors.h"
#include "assets/containers/UnpackLimit.h"

#include <brotli/decode.h>
#include <lz4.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

namespace tarnwick::containers {

namespace {

constexpr std::size_t lzmaPropertiesSize = 5;
// The 64 KiB chunk each stream decoder unpacks into before handing it to its sink.
constexpr std::size_t streamChunk = std::size_t{1} << 16;

std::string bytesText(uint64_t count) {
    return std::to_string(count) + " bytes";
}

uint32_t readU32LE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A raw LZMA1 decoder set up from the 5 property bytes. The dictionary never needs to be larger
// than the data it unpacks, so a declared size beyond that is cut down instead of allocated.
class LzmaRawDecoder {
  public:
    // maxOutput is the most the caller will unpack; here it only caps the dictionary.
    LzmaRawDecoder(std::span<const uint8_t> properties, uint64_t maxOutput) {
        // The properties byte is lc + 9*(lp + 5*pb), so 225 and above cannot be split. Example: 93
        // gives lc 93%9 = 3, then 93/9 = 10, lp 10%5 = 0 and pb 10/5 = 2.
        unsigned value = properties[0];
        if (value >= 9 * 5 * 5)
            throw DamagedFileError("LZMA properties byte " + std::to_string(value) + " is invalid");
        options_.lc = value % 9;
        value /= 9;
        options_.lp = value % 5;
        options_.pb = value / 5;
        // liblzma also limits lc and lp together; in the example, 3 + 0 passes.
        if (options_.lc + options_.lp > LZMA_LCLP_MAX)
            throw DamagedFileError("LZMA properties lc=" + std::to_string(options_.lc) +
                                   " lp=" + std::to_string(options_.lp) + " are invalid");
        const uint64_t declared = readU32LE(properties.data() + 1);
        const uint64_t needed = std::max<uint64_t>(maxOutput, LZMA_DICT_SIZE_MIN);
        // The dictionary is the declared size clamped between liblzma's minimum and the larger of
        // maxOutput and that minimum, kept within 32 bits. Example: 8 MiB declared with maxOutput
        // 10000 gives 10000, and 2000 declared gives LZMA_DICT_SIZE_MIN.
        options_.dict_size = static_cast<uint32_t>(std::clamp<uint64_t>(
            declared, LZMA_DICT_SIZE_MIN, std::min<uint64_t>(needed, UINT32_MAX)));
        const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options_}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_raw_decoder(&stream_, filters) != LZMA_OK)
            throw DamagedFileError("LZMA decoder could not be set up (dictionary of " +
                                   bytesText(options_.dict_size) + ")");
    }
    // Frees the liblzma state; copying is deleted so that the state is never freed twice.
    ~LzmaRawDecoder() { lzma_end(&stream_); }
    LzmaRawDecoder(const LzmaRawDecoder&) = delete;
    LzmaRawDecoder& operator=(const LzmaRawDecoder&) = delete;

    // Only points the stream at the bytes; nothing is decoded until fill is called.
    void input(std::span<const uint8_t> bytes) {
        stream_.next_in = bytes.data();
        stream_.avail_in = bytes.size();
    }
    // Unpacks into `target` until it is full, the stream ends, the input runs out or the data is
    // corrupt. Returns the bytes written.
    std::size_t fill(std::span<uint8_t> target) {
        stream_.next_out = target.data();
        stream_.avail_out = target.size();
        // Loops while there is room and the status is LZMA_OK. A pass that takes no input and
        // gives no output means the input is used up, and the loop breaks with the status still
        // OK.
        while (stream_.avail_out > 0 && status_ == LZMA_OK) {
            const std::size_t inBefore = stream_.avail_in, outBefore = stream_.avail_out;
            status_ = lzma_code(&stream_, LZMA_RUN);
            if (status_ == LZMA_OK && stream_.avail_in == inBefore &&
                stream_.avail_out == outBefore)
                break;
        }
        // A later fill resumes where this one stopped, as lzmaBlock's one-byte probe does.
        return target.size() - stream_.avail_out;
    }
    bool ended() const { return status_ == LZMA_STREAM_END; }
    bool inputLeft() const { return stream_.avail_in > 0; }
    // Why decoding stopped short, or empty when only the input ran out.
    std::string failure() const {
        // LZMA_OK here means the loop ended for lack of input or room; callers tell these apart by
        // the byte count.
        switch (status_) {
        case LZMA_OK:
        case LZMA_STREAM_END:
            return {};
        case LZMA_DATA_ERROR:
            return "LZMA data is corrupt";
        case LZMA_MEM_ERROR:
            return "LZMA decoder ran out of memory";
        default:
            return "LZMA decoder failed with code " + std::to_string(int(status_));
        }
    }

  private:
    lzma_options_lzma options_{};
    lzma_stream stream_ = LZMA_STREAM_INIT;
    lzma_ret status_ = LZMA_OK;
};

// Example: valid 300, declared 1000 and an empty why give "stream ends after 300 bytes of the 1000
// bytes declared".
std::string shortOutcome(std::size_t valid, std::size_t declared, const std::string& why) {
    return (why.empty() ? "stream ends" : why) + " after " + bytesText(valid) + " of the " +
           bytesText(declared) + " declared";
}

// The target's size is the declared unpacked size, and it also caps the decoder's dictionary.
BlockOutcome lzmaBlock(std::span<const uint8_t> source, std::span<uint8_t> target) {
    if (source.size() < lzmaPropertiesSize)
        return {0, "LZMA block of " + bytesText(source.size()) +
                       " is shorter than its 5 property bytes"};
    try {
        LzmaRawDecoder decoder(source.first(lzmaPropertiesSize), target.size());
        decoder.input(source.subspan(lzmaPropertiesSize));
        const std::size_t valid = decoder.fill(target);
        // A short stream keeps its valid prefix, so a file cut off inside a block still yields the
        // bytes that arrived.
        if (valid < target.size())
            return {valid, shortOutcome(valid, target.size(), decoder.failure())};
        uint8_t extra = 0;
        // The table and the stream disagree, so none of the block's bytes can be trusted.
        if (!decoder.ended() && decoder.inputLeft() && decoder.fill({&extra, 1}) == 1)
            return {0, "LZMA block unpacks to more than the " + bytesText(target.size()) +
                           " declared"};
        return {valid, {}};
    } catch (const DamagedFileError& error) {
        // Bad properties, or a decoder that cannot be set up, become an outcome with no valid
        // bytes.
        return {0, error.what()};
    }
}

BlockOutcome lz4Block(std::span<const uint8_t> source, std::span<uint8_t> target) {
    // LZ4's API takes int sizes, so larger spans are refused before the casts.
    if (source.size() > INT_MAX || target.size() > INT_MAX)
        return {0, "LZ4 block of " + bytesText(target.size()) + " is too large"};
    const int produced = LZ4_decompress_safe(
        reinterpret_cast<const char*>(source.data()), reinterpret_cast<char*>(target.data()),
        static_cast<int>(source.size()), static_cast<int>(target.size()));
    if (produced < 0)
        return {0, "LZ4 data is corrupt or unpacks to more than the " + bytesText(target.size()) +
                       " declared"};
    // A wrong LZ4 length keeps no prefix: the whole block counts as invalid.
    if (static_cast<std::size_t>(produced) != target.size())
        return {0, "LZ4 block unpacks to " + bytesText(std::size_t(produced)) + ", not the " +
                       bytesText(target.size()) + " declared"};
    return {target.size(), {}};
}

BlockOutcome storedBlock(std::span<const uint8_t> source, std::span<uint8_t> target) {
    // Example: 60 source bytes for a 100-byte target copies 60 and keeps them valid; 120 source
    // bytes for 100 copies 100 but marks 0 valid.
    const std::size_t valid = std::min(source.size(), target.size());
    if (valid > 0)
        std::memcpy(target.data(), source.data(), valid);
    // A short block is a file cut off (its prefix is good); a longer one contradicts the table.
    if (source.size() != target.size())
        return {source.size() < target.size() ? valid : 0,
                "uncompressed block holds " + bytesText(source.size()) + ", not the " +
                    bytesText(target.size()) + " declared"};
    return {valid, {}};
}

// Takes each unpacked chunk of a stream; returns false to stop the stream there.
using ChunkSink = std::function<bool(std::span<const uint8_t>)>;

// How a whole stream ended; `reason` says why when it is corrupt.
struct StreamEnd {
    enum Kind { ended, stopped, cutShort, corrupt } kind = ended;
    std::string reason;
};

// Decodes the stream only up to the end of its first gzip member; any bytes after it are not read.
StreamEnd inflateGzip(std::span<const uint8_t> source, const ChunkSink& take) {
    z_stream stream{};
    // windowBits of 16 + MAX_WBITS makes zlib accept only the gzip wrapper.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw DamagedFileError("gzip decoder could not be set up");
    std::vector<uint8_t> chunk(streamChunk);
    std::size_t fed = 0;
    int status = Z_OK;
    StreamEnd end;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && fed < source.size()) {
            stream.next_in = const_cast<Bytef*>(source.data() + fed);
            // avail_in is a uInt, so input goes in at most 1 GiB at a time.
            stream.avail_in =
                static_cast<uInt>(std::min<std::size_t>(source.size() - fed, 1u << 30));
            fed += stream.avail_in;
        }
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        // A sink that returns false ends the stream as stopped, whatever zlib would have reported
        // next.
        if (produced > 0 && !take({chunk.data(), produced})) {
            end.kind = StreamEnd::stopped;
            break;
        }
        // Z_BUF_ERROR with no output, after all input was given, means no progress is possible, so
        // the stream is cut short. In any other case it only means the chunk filled, and decoding
        // goes on.
        if (status == Z_BUF_ERROR && produced == 0 && fed == source.size())
            break;
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    if (end.kind != StreamEnd::stopped && status != Z_STREAM_END) {
        // A status still at Z_BUF_ERROR means truncation, and any other status is corruption;
        // zlib's message becomes the reason when there is one.
        end.kind = status == Z_BUF_ERROR ? StreamEnd::cutShort : StreamEnd::corrupt;
        end.reason = stream.msg ? stream.msg : "";
    }
    inflateEnd(&stream);
    return end;
}

StreamEnd decodeBrotli(std::span<const uint8_t> source, const ChunkSink& take) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        throw DamagedFileError("brotli decoder could not be set up");
    std::vector<uint8_t> chunk(streamChunk);
    const uint8_t* nextIn = source.data();
    std::size_t availIn = source.size();
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    StreamEnd end;
    // The result starts as NEEDS_MORE_OUTPUT only to enter the loop. All input is given at once,
    // and each pass drains one chunk.
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        uint8_t* nextOut = chunk.data();
        std::size_t availOut = chunk.size();
        result =
            BrotliDecoderDecompressStream(state, &availIn, &nextIn, &availOut, &nextOut, nullptr);
        const std::size_t produced = chunk.size() - availOut;
        if (produced > 0 && !take({chunk.data(), produced})) {
            end.kind = StreamEnd::stopped;
            break;
        }
    }
    if (end.kind != StreamEnd::stopped && result != BROTLI_DECODER_RESULT_SUCCESS) {
        // NEEDS_MORE_INPUT means the input ended before the stream did; only a decoder error
        // carries a reason string.
        end.kind = result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT ? StreamEnd::cutShort
                                                                    : StreamEnd::corrupt;
        if (result == BROTLI_DECODER_RESULT_ERROR)
            end.reason = BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state));
    }
    BrotliDecoderDestroyInstance(state);
    return end;
}

using StreamDecoder = StreamEnd (*)(std::span<const uint8_t>, const ChunkSink&);

// The first `count` bytes a stream unpacks to, fewer when it is shorter or breaks off.
std::vector<uint8_t> streamPrefix(StreamDecoder decode, std::span<const uint8_t> source,
                                  uint64_t count) {
    std::vector<uint8_t> out;
    // The sink keeps at most count - out.size() bytes of each chunk and stops the decoder once
    // count bytes are held. The StreamEnd is ignored, so a broken stream simply gives a shorter
    // prefix. Example: a count of 16 and a first chunk of 65536 keep 16 bytes and stop.
    decode(source, [&](std::span<const uint8_t> chunk) {
        const std::size_t room = static_cast<std::size_t>(count - out.size());
        out.insert(out.end(), chunk.begin(), chunk.begin() + std::min(chunk.size(), room));
        return out.size() < count;
    });
    return out;
}

// A whole stream of unknown size. It is unpacked twice: once counting its bytes, stopping past
// `maxOutput`, then into a buffer of exactly that size. So memory follows the data the stream
// really holds, never a size it claims, and a bomb stops at the limit without holding anything.
std::vector<uint8_t> wholeStream(const char* name, StreamDecoder decode,
                                 std::span<const uint8_t> source, uint64_t maxOutput) {
    uint64_t total = 0;
    // Counting continues while total <= maxOutput, and the first chunk that pushes past it stops
    // the stream. Example: maxOutput 100000 with full 65536-byte chunks stops at 131072.
    const StreamEnd counted = decode(source, [&](std::span<const uint8_t> chunk) {
        total += chunk.size();
        return total <= maxOutput;
    });
    const std::string what = std::string(name) + " stream of " + bytesText(source.size());
    switch (counted.kind) {
    case StreamEnd::stopped:
        throw DamagedFileError(what + " unpacks to " + unpackLimitAdvice(maxOutput));
    case StreamEnd::cutShort:
        throw DamagedFileError(what + " ends early, after " + bytesText(total));
    case StreamEnd::corrupt:
        throw DamagedFileError(what + " is corrupt after " + bytesText(total) +
                               (counted.reason.empty() ? "" : ": " + counted.reason));
    case StreamEnd::ended:
        break;
    }
    std::vector<uint8_t> out;
    // The first pass ended normally, so the same input decodes to the same total and this reserve
    // is the exact size. The second pass's outcome is not checked.
    out.reserve(static_cast<std::size_t>(total));
    decode(source, [&](std::span<const uint8_t> chunk) {
        out.insert(out.end(), chunk.begin(), chunk.end());
        return true;
    });
    return out;
}

// What a raw LZMA stream unpacks to, counted and not kept.
struct LzmaCount {
    uint64_t bytes = 0;
    bool ended = false;  // the stream's end marker was reached
    std::string failure; // why it stopped short, when it is corrupt
};

// Decodes into one reused chunk, asking for no more than `most` in total, and stops when a fill
// comes back short from corruption, lack of input or the end marker.
LzmaCount countLzma(std::span<const uint8_t> properties, std::span<const uint8_t> stream,
                    uint64_t most) {
    LzmaRawDecoder decoder(properties, most);
    decoder.input(stream);
    std::vector<uint8_t> chunk(streamChunk);
    LzmaCount count;
    while (count.bytes < most && !decoder.ended()) {
        const auto wanted =
            static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), most - count.bytes));
        const std::size_t produced = decoder.fill({chunk.data(), wanted});
        count.bytes += produced;
        if (produced < wanted)
            break;
    }
    count.ended = decoder.ended();
    count.failure = decoder.failure();
    return count;
}

} // namespace

// An upper bound on what `packed` bytes of a kind can unpack to. Example: 1000 LZ4 bytes give
// 255016 and 1000 LZMA bytes give 16388096. Stored data gives its own size, and the remaining
// kinds give UINT64_MAX.
uint64_t largestExpansion(Compression kind, uint64_t packed) {
    constexpr uint64_t lz4PerByte = 255, lzmaPerByte = 16384;
    switch (kind) {
    case Compression::Lz4:
    case Compression::Lz4HC:
        return packed * lz4PerByte + 16;
    case Compression::Lzma:
        return packed * lzmaPerByte + 4096;
    case Compression::None:
        return packed;
    default:
        return UINT64_MAX;
    }
}

// A tighter LZMA estimate used for sizing choices: 1000 packed bytes give 64000 + 65536 = 129536.
// Other kinds use largestExpansion.
uint64_t plausibleExpansion(Compression kind, uint64_t packed) {
    constexpr uint64_t lzmaPerByte = 64, lzmaSmallest = 1 << 16;
    return kind == Compression::Lzma ? packed * lzmaPerByte + lzmaSmallest
                                     : largestExpansion(kind, packed);
}

BlockOutcome decompressBlock(Compression kind, std::span<const uint8_t> source,
                             std::span<uint8_t> target) {
    switch (kind) {
    case Compression::None:
        return storedBlock(source, target);
    case Compression::Lzma:
        return lzmaBlock(source, target);
    case Compression::Lz4:
    case Compression::Lz4HC:
        return lz4Block(source, target);
    case Compression::Lzham:
        // LZHAM becomes a block problem rather than an exception, like every other outcome here.
        return {0, "LZHAM compression is not supported"};
    case Compression::Gzip:
    case Compression::Brotli:
        break;
    }
    return {0, std::string(compressionName(kind)) + " is not a block compression"};
}

// With prefixOnly, maxOutput is the prefix length and damage is not reported. Without it, the
// whole stream is returned or DamagedFileError is thrown.
std::vector<uint8_t> gunzipStream(std::span<const uint8_t> source, uint64_t maxOutput,
                                  bool prefixOnly) {
    return prefixOnly ? streamPrefix(inflateGzip, source, maxOutput)
                      : wholeStream("gzip", inflateGzip, source, maxOutput);
}

std::vector<uint8_t> brotliStream(std::span<const uint8_t> source, uint64_t maxOutput,
                                  bool prefixOnly) {
    return prefixOnly ? streamPrefix(decodeBrotli, source, maxOutput)
                      : wholeStream("brotli", decodeBrotli, source, maxOutput);
}

// Counts how many bytes an LZMA block yields, up to declared, without keeping them; a short source
// or unusable properties give 0.
uint64_t lzmaBlockOutput(std::span<const uint8_t> source, uint64_t declared) {
    if (source.size() < lzmaPropertiesSize)
        return 0;
    try {
        return countLzma(source.first(lzmaPropertiesSize), source.subspan(lzmaPropertiesSize),
                         declared)
            .bytes;
    } catch (const DamagedFileError&) {
        return 0;
    }
}

std::vector<uint8_t> lzmaAloneStream(std::span<const uint8_t> source, uint64_t maxOutput) {
    constexpr std::size_t headerSize = lzmaPropertiesSize + 8;
    if (source.size() < headerSize)
        throw DamagedFileError("LZMA stream of " + bytesText(source.size()) +
                               " is shorter than its 13-byte header");
    // The 13-byte header holds 5 property bytes, then the unpacked size as a little-endian u64 at
    // offset 5. All ones marks an unknown size, in which case the end marker ends the stream
    // instead.
    const uint64_t declared =
        uint64_t{readU32LE(source.data() + 5)} | uint64_t{readU32LE(source.data() + 9)} << 32;
    const bool sizeKnown = declared != UINT64_MAX;
    const std::string what = "LZMA stream of " + bytesText(source.size());
    // A declared size above the limit is refused before any decoding.
    if (sizeKnown && declared > maxOutput)
        throw DamagedFileError(what + " declares " + bytesText(declared) + ", " +
                               unpackLimitAdvice(maxOutput));
    const auto properties = source.first(lzmaPropertiesSize);
    const auto packed = source.subspan(headerSize);
    // A declared size the packed bytes plausibly hold is allocated at once; any other size is
    // first counted, so that only bytes the stream really holds are ever allocated.
    uint64_t size = declared;
    // Example: 1000 packed bytes that declare 100000 are within 129536 and are allocated directly.
    // Declaring 1000000, or no size at all, leads to counting first.
    if (!sizeKnown || declared > plausibleExpansion(Compression::Lzma, packed.size())) {
        const uint64_t most = sizeKnown ? declared : maxOutput;
        // An unknown size is counted up to maxOutput + 1, so that one byte beyond the limit shows
        // it was exceeded.
        const LzmaCount count = countLzma(properties, packed, most + (sizeKnown ? 0 : 1));
        if (!sizeKnown && count.bytes > maxOutput)
            throw DamagedFileError(what + " unpacks to " + unpackLimitAdvice(maxOutput));
        // A known size must be reached in full, and an unknown one must reach its end marker.
        if (sizeKnown ? count.bytes < declared : !count.ended)
            throw DamagedFileError(
                what + ": " +
                (count.failure.empty() ? "ends without its end marker" : count.failure) +
                " after " + bytesText(count.bytes) +
                (sizeKnown ? " of the " + bytesText(declared) + " declared" : ""));
        size = count.bytes;
    }
    // This second decoder's dictionary is capped to the size now established.
    LzmaRawDecoder decoder(properties, size);
    decoder.input(packed);
    std::vector<uint8_t> out(static_cast<std::size_t>(size));
    const std::size_t valid = decoder.fill(out);
    // Fewer bytes than the size, such as a truncated stream whose declared size looked plausible,
    // raise DamagedFileError with the decoder's reason.
    if (valid < out.size())
        throw DamagedFileError(what + ": " + shortOutcome(valid, out.size(), decoder.failure()));
    return out;
}

} // namespace tarnwick::containers
