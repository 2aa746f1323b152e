// Analyses files on several threads and hands their results on in the
// files' order: sondeur-dump's reports, the library view's rows.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch/FolderWalk.h"

namespace sondeur::batch {

// A file's report as it is printed, and whether the file was analysed to its end.
struct Rendered {
    std::string text;
    bool ok = true;
    bool problems = false;  // the facts of the file name a warning or an error
};

// `jobs` workers analyse, and walk the folders by turns when the files run
// low (reading them is a good part of the work); the calling thread prints.
// A file takes some microseconds, so the costs are the waits: workers take
// files in runs of about a millisecond's work, and nobody is woken who has
// nothing to do.
// The walk stays at most a window of files ahead of the printing, so memory
// holds a bounded number of paths and results whatever the number of files.
// `Result` has a member `ok`.
template <class Result>
class OrderedRunOf {
public:
    // The result for the file, the `index`-th of the walk.
    using Analyse = std::function<Result(const std::string& path, size_t index)>;
    // Results that are next in order, as many as are ready.
    using Print = std::function<void(std::vector<Result>& next)>;

    // In the walk's order, or (`Order::AsDone`) each result as soon as it is
    // done, for a caller that places them by their index: then a file that
    // takes seconds holds up no other.
    enum class Order { Walk, AsDone };

    OrderedRunOf(unsigned jobs, Analyse analyse, Print print, Order order = Order::Walk)
        : jobs_(std::max(jobs, 1u)),
          window_(2 * kMaxRun * jobs_),
          order_(order),
          analyse_(std::move(analyse)),
          print_(std::move(print)),
          slots_(order == Order::Walk ? window_ : 0) {}

    // Runs the walk to its end, or until Stop; false if a file was not analysed to its end.
    bool Run(FileWalk& walk);
    // Any thread: no file is started after this, and Run returns once the
    // files under way are handed on.
    void Stop();
    bool Stopped() const { return stopped_; }
    // How far the walk may get ahead of the printing, in files.
    size_t Window() const { return window_; }

private:
    static constexpr size_t kMaxRun = 32;
    // The first files come out of the walk a few at a time, so that the
    // workers start at once; then in larger batches.
    static constexpr size_t kFirstWalkBatch = 16, kWalkBatch = 256;

    bool WalkSome(std::unique_lock<std::mutex>& lock, FileWalk& walk);
    void Work(FileWalk& walk);
    size_t Walked() const { return taken_ + queue_.size(); }
    // With the lock held: nothing more will be walked or printed.
    bool Finished() const { return (walkDone_ && !walking_) || stopped_; }

    const unsigned jobs_;
    const size_t window_;
    const Order order_;
    const Analyse analyse_;
    const Print print_;

    std::mutex m_;
    std::condition_variable workerCv_, printerCv_;
    std::deque<std::string> queue_;  // walked, not yet taken; file `taken_` is its front
    size_t taken_ = 0, printed_ = 0;
    bool walkDone_ = false, walking_ = false;
    std::atomic<bool> stopped_ = false;
    std::vector<std::string> found_;  // the batch being walked, by whoever walks
    std::vector<std::optional<Result>> slots_;  // file i in slot i % window_, until printed
    std::vector<Result> done_;                   // with Order::AsDone: done, not yet handed on
};

using OrderedRun = OrderedRunOf<Rendered>;

// Called with the lock held, which it lets go while it reads the folders.
// A worker walks when the queue runs low, so no thread of its own competes
// with the workers for the cores, and nobody walks further than a window
// ahead of the printing.
template <class Result>
bool OrderedRunOf<Result>::WalkSome(std::unique_lock<std::mutex>& lock, FileWalk& walk) {
    if (walking_ || walkDone_ || stopped_ || Walked() >= printed_ + window_) return false;
    walking_ = true;
    const size_t room = std::min({kWalkBatch, std::max(kFirstWalkBatch, Walked()), printed_ + window_ - Walked()});
    lock.unlock();
    found_.clear();
    bool more = true;
    for (std::string p; found_.size() < room && !stopped_ && (more = walk.Next(p));) found_.push_back(std::move(p));
    lock.lock();
    if (!stopped_)
        for (auto& p : found_) queue_.push_back(std::move(p));
    walking_ = false;
    walkDone_ = !more || stopped_;
    workerCv_.notify_all();
    // The printer may be waiting for files that will never come.
    if (walkDone_) printerCv_.notify_one();
    return true;
}

template <class Result>
void OrderedRunOf<Result>::Work(FileWalk& walk) {
    using Clock = std::chrono::steady_clock;
    size_t run = 1;
    std::vector<std::string> paths;
    std::vector<Result> results;
    for (;;) {
        size_t first;
        paths.clear();
        {
            std::unique_lock lock(m_);
            for (;;) {
                // The walk keeps half a window of files ready: the others go
                // on with them while one walks.
                if (queue_.size() < window_ / 2 && WalkSome(lock, walk)) continue;
                if (!queue_.empty() || Finished()) break;
                workerCv_.wait(lock);
            }
            if (queue_.empty() || stopped_) return;
            while (paths.size() < run && !queue_.empty()) {
                paths.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            first = taken_;
            taken_ += paths.size();
        }
        // A folder of those the walk will soon enter, listed here while
        // another thread walks.
        walk.ListAhead();
        auto start = Clock::now();
        results.clear();
        for (size_t k = 0; k < paths.size(); ++k) results.push_back(analyse_(paths[k], first + k));
        // As many files as take about a millisecond, from what these took.
        typename Clock::duration each = (Clock::now() - start) / static_cast<typename Clock::rep>(paths.size());
        run = std::clamp<size_t>(std::chrono::milliseconds(1) / std::max(each, typename Clock::duration(1)), 1, kMaxRun);
        bool next;
        {
            std::lock_guard lock(m_);
            if (order_ == Order::AsDone) {
                for (auto& r : results) done_.push_back(std::move(r));
                next = true;
            } else {
                for (size_t k = 0; k < results.size(); ++k) slots_[(first + k) % window_] = std::move(results[k]);
                next = first == printed_;
            }
        }
        // Only the file next in order lets the printer go on.
        if (next) printerCv_.notify_one();
    }
}

template <class Result>
void OrderedRunOf<Result>::Stop() {
    {
        std::lock_guard lock(m_);
        stopped_ = true;
        queue_.clear();
    }
    workerCv_.notify_all();
    printerCv_.notify_one();
}

template <class Result>
bool OrderedRunOf<Result>::Run(FileWalk& walk) {
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < jobs_; ++t) workers.emplace_back([this, &walk] { Work(walk); });

    bool ok = true;
    std::vector<Result> batch;
    for (;;) {
        bool walkWaited;
        {
            std::unique_lock lock(m_);
            // Once stopped, the files under way are still waited for, so
            // that every file taken is handed on.
            auto ready = [&] { return order_ == Order::AsDone ? !done_.empty() : slots_[printed_ % window_].has_value(); };
            printerCv_.wait(lock, [&] {
                return ready() || (Finished() && printed_ == taken_ + (stopped_ ? 0 : queue_.size()));
            });
            walkWaited = !walkDone_ && Walked() >= printed_ + window_;
            if (order_ == Order::AsDone) {
                printed_ += done_.size();
                batch.swap(done_);
            } else {
                for (auto* slot = &slots_[printed_ % window_]; *slot; slot = &slots_[printed_ % window_]) {
                    batch.push_back(std::move(**slot));
                    slot->reset();
                    ++printed_;
                }
            }
        }
        if (batch.empty()) break;
        // Room again for the walk, which the workers do.
        if (walkWaited) workerCv_.notify_one();
        for (const Result& r : batch) ok = ok && r.ok;
        print_(batch);
        batch.clear();
    }
    for (auto& t : workers) t.join();
    return ok;
}

}  // namespace sondeur::batch
