/*
 * Compresses a run of bytes, possibly split over several spans, into fixed-size blocks.
 * JoinedBytes records where each part starts so that range can find a block's bytes by binary
 * search; it returns a view when one part holds them and a copy otherwise. packBlocks hands out
 * block indices through an atomic counter to the calling thread and any helper threads, each with
 * its own scratch buffer, and each result goes into its own slot. A failure is stored under a
 * lock, stops further indices being handed out, and is rethrown after all threads have joined.
 */
#include "assets/containers/BlockPacker.h"

#include "assets/containers/Compressors.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace tarnwick::containers {

namespace {

// Below this much data a second thread costs more than it saves.
constexpr uint64_t parallelThreshold = uint64_t{1} << 20;
// Unity sets this bit ("streamed") on the blocks of its LZMA bundles, not on LZ4 blocks.
constexpr uint16_t streamedBlockFlag = 0x40;

uint16_t blockFlags(Compression kind) {
    const auto flags = static_cast<uint16_t>(kind);
    return kind == Compression::Lzma ? flags | streamedBlockFlag : flags;
}

} // namespace

JoinedBytes::JoinedBytes(std::vector<std::span<const uint8_t>> parts) : parts_(std::move(parts)) {
    starts_.reserve(parts_.size());
    for (const auto& part : parts_) {
        // The starts are prefix sums: parts of 3, 0 and 5 bytes give starts 0, 3, 3 and size 8.
        starts_.push_back(size_);
        size_ += part.size();
    }
}

std::span<const uint8_t> JoinedBytes::range(uint64_t start, std::size_t count,
                                            std::vector<uint8_t>& scratch) const {
    // The last part starting at or before `start` that is not empty holds its first byte.
    std::size_t part =
        static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), start) -
                                 starts_.begin()) -
        1;
    // With starts 0, 3, 3 and start 3, upper_bound lands on the empty part 1, and this loop moves
    // on to part 2.
    while (parts_[part].size() <= start - starts_[part])
        ++part;
    const uint64_t within = start - starts_[part];
    if (within + count <= parts_[part].size())
        return parts_[part].subspan(static_cast<std::size_t>(within), count);
    scratch.clear();
    // The first part is copied from `within`, and every later part from its beginning, until count
    // bytes are gathered.
    for (; scratch.size() < count; ++part) {
        const std::size_t from = scratch.empty() ? static_cast<std::size_t>(within) : 0;
        const std::size_t take = std::min(parts_[part].size() - from, count - scratch.size());
        scratch.insert(scratch.end(), parts_[part].begin() + from,
                       parts_[part].begin() + from + take);
    }
    return scratch;
}

std::vector<PackedBlock> packBlocks(const JoinedBytes& data, std::size_t blockSize,
                                    Compression kind, int threads) {
    // This rounds up: 10 bytes in blocks of 4 give 3 blocks, the last holding 2 bytes.
    const auto count = static_cast<std::size_t>((data.size() + blockSize - 1) / blockSize);
    std::vector<PackedBlock> blocks(count);
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        std::vector<uint8_t> scratch;
        // Each fetch of the atomic counter yields a distinct index, so each block slot is written
        // by one thread only.
        for (std::size_t i = next++; i < count; i = next++) {
            const uint64_t start = uint64_t{i} * blockSize;
            const auto size =
                static_cast<std::size_t>(std::min<uint64_t>(blockSize, data.size() - start));
            try {
                const auto piece = data.range(start, size, scratch);
                blocks[i] = {static_cast<uint32_t>(piece.size()), blockFlags(kind),
                             compressBlock(kind, piece)};
            } catch (...) {
                const std::lock_guard lock(failureLock);
                failure = std::current_exception();
                // Setting the counter to count makes every thread's next fetch end its loop; the
                // result is then discarded by the rethrow.
                next = count;
            }
        }
    };
    // With 4 threads and 3 blocks this gives 2 helpers, and the caller works as the third.
    const int helpers = data.size() >= parallelThreshold && count > 1
                            ? std::min<int>(threads, static_cast<int>(count)) - 1
                            : 0;
    {
        // The jthreads join when this scope ends, so failure and blocks are read only after every
        // worker has finished.
        std::vector<std::jthread> workers;
        for (int i = 0; i < helpers; ++i)
            workers.emplace_back(work);
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
    return blocks;
}

} // namespace tarnwick::containers
