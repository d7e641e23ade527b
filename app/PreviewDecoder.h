#pragma once

#include "assets/AssetsErrors.h"
#include "imaging/PvrImage.h"

#include <QObject>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A preview file decoded off the window's thread, with the row order it was decoded in.
struct DecodedPreview {
    tarnwick::LoadedImage loaded;
    tarnwick::RowOrder order = tarnwick::RowOrder::asStored;
    std::string error; // what went wrong outside the decoder's own checks (memory), else empty
    tarnwick::ErrorKind errorKind = tarnwick::ErrorKind::other;
};

// Decodes preview files on one worker thread so that the window stays responsive while a large
// texture decodes. Only the newest file counts: a file handed over while another decodes takes
// the place of any file still waiting, and a result is delivered, on the window's thread, only
// when no newer file was handed over and nothing was discarded since.
class PreviewDecoder : public QObject {
    Q_OBJECT

  public:
    using Delivery = std::function<void(DecodedPreview)>;

    explicit PreviewDecoder(Delivery deliver, QObject* parent = nullptr);
    // Waits for the decode in progress; nothing is delivered any more.
    ~PreviewDecoder() override;
    PreviewDecoder(const PreviewDecoder&) = delete;
    PreviewDecoder& operator=(const PreviewDecoder&) = delete;

    void decode(std::vector<uint8_t> file, tarnwick::RowOrder order);
    // No result of a file handed over so far is delivered.
    void discard();
    // True once the newest result is delivered (or discarded) and the worker has stopped, so that
    // a result still travelling has been posted to the window's thread.
    bool idle() const { return !waiting_ && worker_.activeThreadCount() == 0; }

  signals:
    // Emitted by the worker once it has put a result in finished_.
    void resultReady();

  private:
    struct Job {
        std::vector<uint8_t> file;
        tarnwick::RowOrder order;
        uint64_t generation;
    };

    struct Result {
        DecodedPreview decoded;
        uint64_t generation;
    };

    void work();
    std::optional<Job> nextJob();
    void takeResult();
    void deliverIfNewest(DecodedPreview decoded, uint64_t generation);

    Delivery deliver_;
    std::mutex mutex_;               // guards pending_, running_ and finished_
    std::optional<Job> pending_;     // the newest file not yet taken by the worker
    std::optional<Result> finished_; // the newest result not yet taken by the window's thread
    bool running_ = false;           // the worker is started and has not found pending_ empty
    uint64_t newest_ = 0;  // window thread only: generation of the last decode() or discard()
    bool waiting_ = false; // window thread only
    QThreadPool worker_;
};
