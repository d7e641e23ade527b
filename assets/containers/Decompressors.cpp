#include "assets/containers/Decompressors.h"

#include "assets/AssetsErrors.h"

#include <brotli/decode.h>
#include <lz4.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace tarnwick::containers {

namespace {

constexpr std::size_t lzmaPropertiesSize = 5;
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
    LzmaRawDecoder(std::span<const uint8_t> properties, uint64_t maxOutput) {
        unsigned value = properties[0];
        if (value >= 9 * 5 * 5)
            throw DamagedFileError("LZMA properties byte " + std::to_string(value) + " is invalid");
        options_.lc = value % 9;
        value /= 9;
        options_.lp = value % 5;
        options_.pb = value / 5;
        if (options_.lc + options_.lp > LZMA_LCLP_MAX)
            throw DamagedFileError("LZMA properties lc=" + std::to_string(options_.lc) +
                                   " lp=" + std::to_string(options_.lp) + " are invalid");
        const uint64_t declared = readU32LE(properties.data() + 1);
        const uint64_t needed = std::max<uint64_t>(maxOutput, LZMA_DICT_SIZE_MIN);
        options_.dict_size = static_cast<uint32_t>(std::clamp<uint64_t>(
            declared, LZMA_DICT_SIZE_MIN, std::min<uint64_t>(needed, UINT32_MAX)));
        const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options_}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_raw_decoder(&stream_, filters) != LZMA_OK)
            throw DamagedFileError("LZMA decoder could not be set up (dictionary of " +
                                   bytesText(options_.dict_size) + ")");
    }
    ~LzmaRawDecoder() { lzma_end(&stream_); }
    LzmaRawDecoder(const LzmaRawDecoder&) = delete;
    LzmaRawDecoder& operator=(const LzmaRawDecoder&) = delete;

    void input(std::span<const uint8_t> bytes) {
        stream_.next_in = bytes.data();
        stream_.avail_in = bytes.size();
    }
    // Unpacks into `target` until it is full, the stream ends, the input runs out or the data is
    // corrupt. Returns the bytes written.
    std::size_t fill(std::span<uint8_t> target) {
        stream_.next_out = target.data();
        stream_.avail_out = target.size();
        while (stream_.avail_out > 0 && status_ == LZMA_OK) {
            const std::size_t inBefore = stream_.avail_in, outBefore = stream_.avail_out;
            status_ = lzma_code(&stream_, LZMA_RUN);
            if (status_ == LZMA_OK && stream_.avail_in == inBefore &&
                stream_.avail_out == outBefore)
                break;
        }
        return target.size() - stream_.avail_out;
    }
    bool ended() const { return status_ == LZMA_STREAM_END; }
    bool inputLeft() const { return stream_.avail_in > 0; }
    // Why decoding stopped short, or empty when only the input ran out.
    std::string failure() const {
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

std::string shortOutcome(std::size_t valid, std::size_t declared, const std::string& why) {
    return (why.empty() ? "stream ends" : why) + " after " + bytesText(valid) + " of the " +
           bytesText(declared) + " declared";
}

BlockOutcome lzmaBlock(std::span<const uint8_t> source, std::span<uint8_t> target) {
    if (source.size() < lzmaPropertiesSize)
        return {0, "LZMA block of " + bytesText(source.size()) +
                       " is shorter than its 5 property bytes"};
    try {
        LzmaRawDecoder decoder(source.first(lzmaPropertiesSize), target.size());
        decoder.input(source.subspan(lzmaPropertiesSize));
        const std::size_t valid = decoder.fill(target);
        if (valid < target.size())
            return {valid, shortOutcome(valid, target.size(), decoder.failure())};
        uint8_t extra = 0;
        // The table and the stream disagree, so none of the block's bytes can be trusted.
        if (!decoder.ended() && decoder.inputLeft() && decoder.fill({&extra, 1}) == 1)
            return {0, "LZMA block unpacks to more than the " + bytesText(target.size()) +
                           " declared"};
        return {valid, {}};
    } catch (const DamagedFileError& error) {
        return {0, error.what()};
    }
}

BlockOutcome lz4Block(std::span<const uint8_t> source, std::span<uint8_t> target) {
    if (source.size() > INT_MAX || target.size() > INT_MAX)
        return {0, "LZ4 block of " + bytesText(target.size()) + " is too large"};
    const int produced = LZ4_decompress_safe(
        reinterpret_cast<const char*>(source.data()), reinterpret_cast<char*>(target.data()),
        static_cast<int>(source.size()), static_cast<int>(target.size()));
    if (produced < 0)
        return {0, "LZ4 data is corrupt or unpacks to more than the " + bytesText(target.size()) +
                       " declared"};
    if (static_cast<std::size_t>(produced) != target.size())
        return {0, "LZ4 block unpacks to " + bytesText(std::size_t(produced)) + ", not the " +
                       bytesText(target.size()) + " declared"};
    return {target.size(), {}};
}

BlockOutcome storedBlock(std::span<const uint8_t> source, std::span<uint8_t> target) {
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

// Appends unpacked chunks to `out`, keeping at most `maxOutput` bytes. Returns false when the
// limit cut the chunk short.
bool appendBounded(std::vector<uint8_t>& out, const uint8_t* chunk, std::size_t count,
                   uint64_t maxOutput) {
    const std::size_t room = static_cast<std::size_t>(maxOutput - out.size());
    out.insert(out.end(), chunk, chunk + std::min(count, room));
    return count <= room;
}

[[noreturn]] void throwTooLong(const char* what, uint64_t maxOutput) {
    throw DamagedFileError(std::string(what) + " unpacks to more than the limit of " +
                           bytesText(maxOutput));
}

// The gzip trailer's size field: the unpacked size modulo 2^32, a good first reservation.
uint64_t gzipSizeHint(std::span<const uint8_t> source) {
    return source.size() >= 18 ? readU32LE(source.data() + source.size() - 4) : 0;
}

} // namespace

uint64_t largestExpansion(Compression kind, uint64_t packed) {
    constexpr uint64_t lz4PerByte = 255, lzmaPerByte = 16384;
    switch (kind) {
    case Compression::Lz4:
    case Compression::Lz4HC:
        return packed * lz4PerByte + 16;
    case Compression::Lzma:
        return packed * lzmaPerByte + 4096;
    default:
        return UINT64_MAX;
    }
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
        return {0, "LZHAM compression is not supported"};
    case Compression::Gzip:
    case Compression::Brotli:
        break;
    }
    return {0, std::string(compressionName(kind)) + " is not a block compression"};
}

std::vector<uint8_t> gunzipStream(std::span<const uint8_t> source, uint64_t maxOutput,
                                  bool prefixOnly) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw DamagedFileError("gzip decoder could not be set up");
    std::vector<uint8_t> out;
    if (!prefixOnly)
        out.reserve(static_cast<std::size_t>(std::min(gzipSizeHint(source), maxOutput)));
    std::vector<uint8_t> chunk(streamChunk);
    std::size_t fed = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && fed < source.size()) {
            stream.next_in = const_cast<Bytef*>(source.data() + fed);
            stream.avail_in =
                static_cast<uInt>(std::min<std::size_t>(source.size() - fed, 1u << 30));
            fed += stream.avail_in;
        }
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        if (!appendBounded(out, chunk.data(), produced, maxOutput)) {
            inflateEnd(&stream);
            if (prefixOnly)
                return out;
            throwTooLong("gzip stream", maxOutput);
        }
        if (status == Z_BUF_ERROR && produced == 0 && fed == source.size())
            break;
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    const std::string message = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    if (status == Z_STREAM_END || prefixOnly)
        return out;
    if (status == Z_BUF_ERROR)
        throw DamagedFileError("gzip stream ends early, after " + bytesText(out.size()));
    throw DamagedFileError("gzip data is corrupt after " + bytesText(out.size()) +
                           (message.empty() ? "" : ": " + message));
}

std::vector<uint8_t> brotliStream(std::span<const uint8_t> source, uint64_t maxOutput,
                                  bool prefixOnly) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        throw DamagedFileError("brotli decoder could not be set up");
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(streamChunk);
    const uint8_t* nextIn = source.data();
    std::size_t availIn = source.size();
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        uint8_t* nextOut = chunk.data();
        std::size_t availOut = chunk.size();
        result =
            BrotliDecoderDecompressStream(state, &availIn, &nextIn, &availOut, &nextOut, nullptr);
        if (!appendBounded(out, chunk.data(), chunk.size() - availOut, maxOutput)) {
            BrotliDecoderDestroyInstance(state);
            if (prefixOnly)
                return out;
            throwTooLong("brotli stream", maxOutput);
        }
    }
    const std::string reason = result == BROTLI_DECODER_RESULT_ERROR
                                   ? BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state))
                                   : "";
    BrotliDecoderDestroyInstance(state);
    if (result == BROTLI_DECODER_RESULT_SUCCESS || prefixOnly)
        return out;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
        throw DamagedFileError("brotli stream ends early, after " + bytesText(out.size()));
    throw DamagedFileError("brotli data is corrupt after " + bytesText(out.size()) + ": " + reason);
}

std::vector<uint8_t> lzmaAloneStream(std::span<const uint8_t> source, uint64_t maxOutput) {
    constexpr std::size_t headerSize = lzmaPropertiesSize + 8;
    if (source.size() < headerSize)
        throw DamagedFileError("LZMA stream of " + bytesText(source.size()) +
                               " is shorter than its 13-byte header");
    const uint64_t declared =
        uint64_t{readU32LE(source.data() + 5)} | uint64_t{readU32LE(source.data() + 9)} << 32;
    const bool sizeKnown = declared != UINT64_MAX;
    if (sizeKnown && declared > maxOutput)
        throw DamagedFileError("LZMA stream declares " + bytesText(declared) +
                               ", more than the limit of " + bytesText(maxOutput));
    // Without a size, the stream itself bounds the output: LZMA unpacks at most a few thousand
    // bytes per packed byte.
    const uint64_t mostOutput =
        sizeKnown
            ? declared
            : std::min(maxOutput, largestExpansion(Compression::Lzma, source.size() - headerSize));
    LzmaRawDecoder decoder(source.first(lzmaPropertiesSize), mostOutput);
    decoder.input(source.subspan(headerSize));
    if (sizeKnown) {
        std::vector<uint8_t> out(static_cast<std::size_t>(declared));
        const std::size_t valid = decoder.fill(out);
        if (valid < out.size())
            throw DamagedFileError("LZMA stream: " +
                                   shortOutcome(valid, out.size(), decoder.failure()));
        return out;
    }
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(streamChunk);
    while (!decoder.ended()) {
        const std::size_t produced = decoder.fill(chunk);
        if (!appendBounded(out, chunk.data(), produced, mostOutput))
            throwTooLong("LZMA stream", mostOutput);
        if (produced < chunk.size() && !decoder.ended())
            throw DamagedFileError(
                "LZMA stream: " +
                (decoder.failure().empty() ? "ends without its end marker" : decoder.failure()) +
                " after " + bytesText(out.size()));
    }
    return out;
}

} // namespace tarnwick::containers
