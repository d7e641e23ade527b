#include "PreviewDecoder.h"

#include <exception>
#include <utility>

PreviewDecoder::PreviewDecoder(Delivery deliver, QObject* parent)
    : QObject(parent), deliver_(std::move(deliver)) {
    worker_.setMaxThreadCount(1);
    connect(this, &PreviewDecoder::resultReady, this, &PreviewDecoder::takeResult,
            Qt::QueuedConnection);
}

PreviewDecoder::~PreviewDecoder() {
    {
        const std::lock_guard lock(mutex_);
        pending_.reset();
    }
    worker_.waitForDone();
}

void PreviewDecoder::decode(std::vector<uint8_t> file, tarnwick::RowOrder order) {
    waiting_ = true;
    const std::lock_guard lock(mutex_);
    pending_ = Job{std::move(file), order, ++newest_};
    if (!std::exchange(running_, true))
        worker_.start([this] { work(); });
}

void PreviewDecoder::discard() {
    waiting_ = false;
    const std::lock_guard lock(mutex_);
    ++newest_;
    pending_.reset();
}

// Runs on the worker: decodes whatever is pending until nothing is. Each result travels to the
// window's thread, where it is dropped unless it is still the newest. The result itself is handed
// over under the mutex and the signal carries nothing, so that the handover stays visible to
// ThreadSanitizer, which does not see the locking inside Qt's event queue.
void PreviewDecoder::work() {
    while (std::optional<Job> job = nextJob()) {
        DecodedPreview decoded;
        decoded.order = job->order;
        try {
            decoded.loaded = tarnwick::loadTextureFile(job->file, job->order);
        } catch (const std::exception& error) {
            decoded.error = error.what();
            decoded.errorKind = tarnwick::errorKindOf(error);
        }
        const uint64_t generation = job->generation;
        job.reset(); // the file's bytes go before the picture travels
        {
            const std::lock_guard lock(mutex_);
            finished_ = Result{std::move(decoded), generation};
        }
        emit resultReady();
    }
}

void PreviewDecoder::takeResult() {
    std::optional<Result> result;
    {
        const std::lock_guard lock(mutex_);
        result = std::exchange(finished_, std::nullopt);
    }
    if (result)
        deliverIfNewest(std::move(result->decoded), result->generation);
}

std::optional<PreviewDecoder::Job> PreviewDecoder::nextJob() {
    const std::lock_guard lock(mutex_);
    if (!pending_)
        running_ = false;
    return std::exchange(pending_, std::nullopt);
}

void PreviewDecoder::deliverIfNewest(DecodedPreview decoded, uint64_t generation) {
    if (generation != newest_)
        return;
    waiting_ = false;
    deliver_(std::move(decoded));
}
