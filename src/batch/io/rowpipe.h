#pragma once

#include "batch/engine/results.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kel::batch {

// The rows on their way to a thread of their own, a few dozen at a time:
// a file's formatting, deflating and writing then run beside the models
// instead of after each row. Only a bounded number of rows wait, so the
// memory stays what it was for a table of any length. The batches go
// round: one the thread is done with comes back and its rows are written
// over, so that the rows take no new memory after the first few batches.
class RowPipe {
public:
    explicit RowPipe(std::function<void(const ResultRow &)> consume)
        : consume_(std::move(consume)), thread_([this] { work(); })
    {
        batch_.rows.reserve(batchRows);
    }

    // Stops the thread, dropping what still waits: the file is not finished.
    ~RowPipe()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        ready_.notify_all();
        thread_.join();
    }

    RowPipe(const RowPipe &) = delete;
    RowPipe &operator=(const RowPipe &) = delete;

    // Throws what the thread's work threw, a few rows late.
    void push(const ResultRow &cells)
    {
        if (batch_.filled < batch_.rows.size())
            batch_.rows[batch_.filled] = cells;
        else
            batch_.rows.push_back(cells);
        if (++batch_.filled >= batchRows)
            send();
    }

    // Waits for every row to be consumed; throws what the work threw.
    void close()
    {
        if (batch_.filled > 0)
            send();
        std::unique_lock lock(mutex_);
        closed_ = true;
        ready_.notify_all();
        done_.wait(lock, [this] { return idle_ && queue_.empty(); });
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    static constexpr std::size_t batchRows = 64;
    static constexpr std::size_t waitingBatches = 8;

    struct Batch {
        std::vector<ResultRow> rows;
        std::size_t filled = 0;
    };

    void send()
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.size() < waitingBatches || failure_; });
        if (failure_)
            std::rethrow_exception(failure_);
        queue_.push_back(std::move(batch_));
        // A batch the thread is done with, if any, to be filled again: its
        // rows are neither freed nor made anew.
        if (!spent_.empty()) {
            batch_ = std::move(spent_.back());
            spent_.pop_back();
        } else {
            batch_ = {};
            batch_.rows.reserve(batchRows);
        }
        batch_.filled = 0;
        lock.unlock();
        ready_.notify_one();
    }

    void work()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            ready_.wait(lock, [this] { return stop_ || !queue_.empty() || closed_; });
            if (stop_)
                return;
            if (queue_.empty()) {
                // Closed and drained: wait for a stop.
                idle_ = true;
                done_.notify_all();
                ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_)
                    return;
            }
            idle_ = false;
            Batch rows = std::move(queue_.front());
            queue_.pop_front();
            const bool failed = failed_;
            lock.unlock();
            done_.notify_all();
            if (!failed) {
                try {
                    for (std::size_t i = 0; i < rows.filled; ++i)
                        consume_(rows.rows[i]);
                } catch (...) {
                    lock.lock();
                    spent_.push_back(std::move(rows));
                    failed_ = true;
                    failure_ = std::current_exception();
                    done_.notify_all();
                    continue;
                }
            }
            lock.lock();
            spent_.push_back(std::move(rows));
            if (queue_.empty() && closed_) {
                idle_ = true;
                done_.notify_all();
            }
        }
    }

    std::function<void(const ResultRow &)> consume_;
    Batch batch_;
    std::mutex mutex_;
    std::condition_variable ready_, done_;
    std::deque<Batch> queue_;
    std::vector<Batch> spent_;
    std::exception_ptr failure_;
    bool failed_ = false;
    bool closed_ = false;
    bool idle_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace kel::batch
