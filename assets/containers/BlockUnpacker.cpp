#include "assets/containers/BlockUnpacker.h"

#include "assets/AssetsErrors.h"
#include "assets/containers/Decompressors.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

namespace tarnwick::containers {

namespace {

// Below this much unpacked data a second thread costs more than it saves.
constexpr uint64_t parallelThreshold = uint64_t{1} << 20;

struct BlockJob {
    std::size_t index = 0;
    bool skipped = false; // lies past the data the file can produce: not unpacked
    BlockOutcome outcome;
};

bool overlaps(const UnityFsBlock& block, const InnerFile& node) {
    return node.size > 0 && node.offset < block.unpackedOffset + block.unpackedSize &&
           block.unpackedOffset < node.offset + node.size;
}

std::vector<BlockJob> neededBlocks(const UnityFsDirectory& directory) {
    std::vector<BlockJob> jobs;
    for (std::size_t i = 0; i < directory.blocks.size(); ++i) {
        const UnityFsBlock& block = directory.blocks[i];
        const bool needed =
            std::any_of(directory.nodes.begin(), directory.nodes.end(), [&](const InnerFile& node) {
                return node.readable() && overlaps(block, node);
            });
        if (needed)
            jobs.push_back({i, false, {}});
    }
    return jobs;
}

// The block's packed bytes that lie in the file.
std::span<const uint8_t> packedBytes(std::span<const uint8_t> file, const UnityFsBlock& block) {
    const uint64_t available =
        block.packedOffset < file.size() ? file.size() - block.packedOffset : 0;
    const auto packed = std::min<uint64_t>(block.packedSize, available);
    return packed ? file.subspan(static_cast<std::size_t>(block.packedOffset),
                                 static_cast<std::size_t>(packed))
                  : std::span<const uint8_t>{};
}

// How many of its declared bytes a block can produce from the packed bytes the file holds: a
// stored or LZ4 block by its codec's largest ratio, an LZMA block claiming more than real data
// reaches by counting what its stream unpacks to. LZHAM is not unpacked at all.
uint64_t producibleBytes(std::span<const uint8_t> file, const UnityFsBlock& block) {
    const std::span<const uint8_t> packed = packedBytes(file, block);
    const Compression kind = block.compression();
    if (kind == Compression::Lzham)
        return 0;
    if (kind == Compression::Lzma && block.unpackedSize > plausibleExpansion(kind, packed.size()))
        return lzmaBlockOutput(packed, block.unpackedSize);
    return std::min<uint64_t>(block.unpackedSize, largestExpansion(kind, packed.size()));
}

// The unpacked data to allocate: up to the last block a node needs, but only as far as the file
// can produce it. The first block that cannot produce its declared size (cut off, or claiming
// more than its bytes hold) ends the data after what it can produce; the needed blocks after it
// are skipped.
uint64_t producibleEnd(std::span<const uint8_t> file, const UnityFsDirectory& directory,
                       std::vector<BlockJob>& jobs) {
    if (jobs.empty())
        return 0;
    const std::size_t lastNeeded = jobs.back().index;
    for (std::size_t i = 0; i <= lastNeeded; ++i) {
        const UnityFsBlock& block = directory.blocks[i];
        const uint64_t producible = producibleBytes(file, block);
        if (producible == block.unpackedSize)
            continue;
        for (BlockJob& job : jobs)
            job.skipped = job.index > i;
        return block.unpackedOffset + producible;
    }
    return directory.blocks[lastNeeded].unpackedOffset + directory.blocks[lastNeeded].unpackedSize;
}

std::string passesTheEnd(const UnityFsBlock& block, std::size_t fileSize) {
    return "its " + std::to_string(block.packedSize) + " packed bytes pass the end of the file (" +
           std::to_string(fileSize) + " bytes)";
}

// Unpacks a block into the data, which may end inside it (`dataEnd`): the rest of the block is
// what it cannot produce, so the block is damaged after the bytes it holds.
BlockOutcome unpackOne(std::span<const uint8_t> file, const UnityFsBlock& block, uint8_t* data,
                       uint64_t dataEnd) {
    const uint64_t room = std::min<uint64_t>(block.unpackedSize, dataEnd - block.unpackedOffset);
    const std::span<uint8_t> target(data + block.unpackedOffset, static_cast<std::size_t>(room));
    const std::span<const uint8_t> source = packedBytes(file, block);
    BlockOutcome outcome = decompressBlock(block.compression(), source, target);
    if (source.size() < block.packedSize)
        outcome.problem =
            passesTheEnd(block, file.size()) +
            (outcome.validBytes ? ", " + std::to_string(outcome.validBytes) + " bytes recovered"
                                : "");
    else if (room < block.unpackedSize && outcome.problem.empty())
        outcome.problem =
            (block.compression() == Compression::None
                 ? std::string("uncompressed block holds only ")
                 : std::string(compressionName(block.compression())) + " block unpacks to only ") +
            std::to_string(room) + " of the " + std::to_string(block.unpackedSize) +
            " bytes declared";
    return outcome;
}

// Why a block after the end of the producible data is not unpacked.
BlockOutcome skippedOutcome(std::span<const uint8_t> file, const UnityFsBlock& block,
                            uint64_t dataEnd) {
    if (packedBytes(file, block).size() < block.packedSize)
        return {0, passesTheEnd(block, file.size())};
    return {0, "not unpacked: it lies after position " + std::to_string(dataEnd) +
                   " of the unpacked data, beyond what the blocks before it can produce"};
}

void runJobs(std::span<const uint8_t> file, const UnityFsDirectory& directory,
             std::vector<uint8_t>& data, std::vector<BlockJob>& jobs, int threads) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t j = next++; j < jobs.size(); j = next++) {
            const UnityFsBlock& block = directory.blocks[jobs[j].index];
            jobs[j].outcome = jobs[j].skipped ? skippedOutcome(file, block, data.size())
                                              : unpackOne(file, block, data.data(), data.size());
        }
    };
    const uint64_t total = data.size();
    const int helpers = total >= parallelThreshold && jobs.size() > 1
                            ? std::min<int>(threads, static_cast<int>(jobs.size())) - 1
                            : 0;
    std::vector<std::jthread> workers;
    for (int i = 0; i < helpers; ++i)
        workers.emplace_back(work);
    work();
}

std::string blockName(const UnityFsDirectory& directory, std::size_t index) {
    const UnityFsBlock& block = directory.blocks[index];
    return "block " + std::to_string(index) + " (" + compressionName(block.compression()) + ", " +
           std::to_string(block.packedSize) + " bytes at position " +
           std::to_string(block.packedOffset) + ", " + std::to_string(block.unpackedSize) +
           " unpacked)";
}

// A node is readable when every block it touches holds valid bytes up to the node's end there.
void markDamagedNodes(UnityFsDirectory& directory, const std::vector<BlockJob>& jobs,
                      std::vector<std::string>& problems) {
    for (const BlockJob& job : jobs) {
        if (job.outcome.problem.empty())
            continue;
        const UnityFsBlock& block = directory.blocks[job.index];
        const uint64_t validEnd = block.unpackedOffset + job.outcome.validBytes;
        for (InnerFile& node : directory.nodes) {
            if (!node.readable() || !overlaps(block, node))
                continue;
            const uint64_t neededEnd =
                std::min(node.offset + node.size, block.unpackedOffset + block.unpackedSize);
            if (neededEnd <= validEnd)
                continue;
            node.problem = node.name + " needs bytes of damaged " + blockName(directory, job.index);
            problems.push_back(node.problem);
        }
    }
}

} // namespace

void unpackBlocks(std::span<const uint8_t> file, UnityFsDirectory& directory,
                  const ContainerLimits& limits, Container& container) {
    std::vector<BlockJob> jobs = neededBlocks(directory);
    const uint64_t end = producibleEnd(file, directory, jobs);
    std::vector<uint8_t> data;
    try {
        data.resize(static_cast<std::size_t>(end));
    } catch (const std::bad_alloc&) {
        throw DamagedFileError("not enough memory for the " + std::to_string(end) +
                               " unpacked bytes");
    }
    runJobs(file, directory, data, jobs, limits.threads);
    for (const BlockJob& job : jobs)
        if (!job.outcome.problem.empty())
            container.problems.push_back(blockName(directory, job.index) + ": " +
                                         job.outcome.problem);
    markDamagedNodes(directory, jobs, container.problems);
    container.adoptData(std::move(data));
}

} // namespace tarnwick::containers
