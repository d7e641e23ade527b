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
            jobs.push_back({i, {}});
    }
    return jobs;
}

BlockOutcome unpackOne(std::span<const uint8_t> file, const UnityFsBlock& block, uint8_t* data) {
    const std::span<uint8_t> target(data + block.unpackedOffset, block.unpackedSize);
    const uint64_t available =
        block.packedOffset < file.size() ? file.size() - block.packedOffset : 0;
    const auto packed = std::min<uint64_t>(block.packedSize, available);
    const std::span<const uint8_t> source =
        packed ? file.subspan(static_cast<std::size_t>(block.packedOffset),
                              static_cast<std::size_t>(packed))
               : std::span<const uint8_t>{};
    BlockOutcome outcome = decompressBlock(block.compression(), source, target);
    if (packed < block.packedSize)
        outcome.problem =
            "its " + std::to_string(block.packedSize) + " packed bytes pass the end of the file (" +
            std::to_string(file.size()) + " bytes)" +
            (outcome.validBytes ? ", " + std::to_string(outcome.validBytes) + " bytes recovered"
                                : "");
    return outcome;
}

void runJobs(std::span<const uint8_t> file, const UnityFsDirectory& directory, uint8_t* data,
             std::vector<BlockJob>& jobs, int threads) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t j = next++; j < jobs.size(); j = next++)
            jobs[j].outcome = unpackOne(file, directory.blocks[jobs[j].index], data);
    };
    const uint64_t total = directory.unpackedSize;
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
    std::vector<uint8_t> data;
    try {
        data.resize(static_cast<std::size_t>(directory.unpackedSize));
    } catch (const std::bad_alloc&) {
        throw DamagedFileError("not enough memory for the " +
                               std::to_string(directory.unpackedSize) + " unpacked bytes");
    }
    runJobs(file, directory, data.data(), jobs, limits.threads);
    for (const BlockJob& job : jobs)
        if (!job.outcome.problem.empty())
            container.problems.push_back(blockName(directory, job.index) + ": " +
                                         job.outcome.problem);
    markDamagedNodes(directory, jobs, container.problems);
    container.adoptData(std::move(data));
}

} // namespace tarnwick::containers
