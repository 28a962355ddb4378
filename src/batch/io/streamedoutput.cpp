/*
 * Carries the content of a save from the thread that makes it to a second one that writes it into
 * the staged file. The pieces pass through a short queue under one mutex, and one condition
 * variable announces every change: the caller's side sets ended_ or abandoned_, the writing thread
 * sets finished_. The calls go in order: the writes, then prepare, then commit; a save destroyed
 * before prepare is given up.
 */
#include "batch/engine/inputerror.h"
#include "batch/io/output.h"

#include <QIODevice>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace kel::batch {

class StreamedOutput::Stream {
public:
    explicit Stream(QString path) : save_(std::move(path)), thread_([this] { run(); }) {}

    // After prepare the thread only has to be joined. Without it, abandoned_ wakes copyAll, which
    // returns false even if pieces still wait.
    ~Stream()
    {
        {
            const std::lock_guard lock(mutex_);
            if (!ended_)
                abandoned_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void write(QByteArray piece)
    {
        std::unique_lock lock(mutex_);
        // Before prepare, finished_ can only mean that the save failed: a caller waiting for room
        // is let go and its piece dropped.
        changed_.wait(lock, [this] { return waiting_.size() < mostWaiting || finished_; });
        if (finished_)
            return;
        waiting_.push_back(std::move(piece));
        lock.unlock();
        changed_.notify_all();
    }

    void prepare()
    {
        std::unique_lock lock(mutex_);
        // Pieces still queued are written first, since copyAll takes the end as reached only once
        // the queue is empty.
        ended_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return finished_; });
        if (failure_)
            std::rethrow_exception(failure_);
    }

    void commit() { save_.commit(); }

private:
    static constexpr std::size_t mostWaiting = 4;

    void run()
    {
        try {
            save_.prepare([this](QIODevice &out) { return copyAll(out); });
        } catch (...) {
            const std::lock_guard lock(mutex_);
            // Given up by the caller, the failure is nobody's to hear.
            if (!abandoned_)
                failure_ = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
            waiting_.clear();
        }
        changed_.notify_all();
    }

    // Each piece as it comes, until the content ends (true) or is given up
    // (false, and the staged file goes).
    bool copyAll(QIODevice &out)
    {
        while (true) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || ended_ || abandoned_; });
            if (abandoned_)
                return false;
            if (waiting_.empty())
                return true;
            QByteArray piece = std::move(waiting_.front());
            waiting_.pop_front();
            // The device is written to without the lock, so that the caller can queue further
            // pieces meanwhile.
            lock.unlock();
            changed_.notify_all();
            if (out.write(piece) != piece.size())
                return false;
        }
    }

    PendingOutput save_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> waiting_;
    std::exception_ptr failure_;
    bool ended_ = false, abandoned_ = false, finished_ = false;
    // Last, so that it starts once the rest is made.
    std::thread thread_;
};

StreamedOutput::StreamedOutput(QString path) : stream_(std::make_unique<Stream>(std::move(path))) {}
StreamedOutput::~StreamedOutput() = default;
void StreamedOutput::write(QByteArray piece) { stream_->write(std::move(piece)); }
void StreamedOutput::prepare() { stream_->prepare(); }
void StreamedOutput::commit() { stream_->commit(); }

} // namespace kel::batch
