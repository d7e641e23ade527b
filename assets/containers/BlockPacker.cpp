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
// Unity marks its LZMA blocks "streamed" (they decode only from their start); LZ4 blocks not.
constexpr uint16_t streamedBlockFlag = 0x40;

uint16_t blockFlags(Compression kind) {
    const auto flags = static_cast<uint16_t>(kind);
    return kind == Compression::Lzma ? flags | streamedBlockFlag : flags;
}

} // namespace

std::vector<PackedBlock> packBlocks(std::span<const uint8_t> data, std::size_t blockSize,
                                    Compression kind, int threads) {
    const std::size_t count = (data.size() + blockSize - 1) / blockSize;
    std::vector<PackedBlock> blocks(count);
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            const auto piece =
                data.subspan(i * blockSize, std::min(blockSize, data.size() - i * blockSize));
            try {
                blocks[i] = {static_cast<uint32_t>(piece.size()), blockFlags(kind),
                             compressBlock(kind, piece)};
            } catch (...) {
                const std::lock_guard lock(failureLock);
                failure = std::current_exception();
                next = count;
            }
        }
    };
    const int helpers = data.size() >= parallelThreshold && count > 1
                            ? std::min<int>(threads, static_cast<int>(count)) - 1
                            : 0;
    {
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
