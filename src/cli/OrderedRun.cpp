#include "cli/OrderedRun.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace sondeur::cli {

namespace {
constexpr size_t kMaxRun = 32;
// The first files come out of the walk a few at a time, so that the workers
// start at once; then in larger batches.
constexpr size_t kFirstWalkBatch = 16, kWalkBatch = 256;
}

OrderedRun::OrderedRun(unsigned jobs, Analyse analyse, Print print)
    : jobs_(std::max(jobs, 1u)),
      window_(2 * kMaxRun * jobs_),
      analyse_(std::move(analyse)),
      print_(std::move(print)),
      slots_(window_) {}

// Called with the lock held, which it lets go while it reads the folders.
// A worker walks when the queue runs low, so no thread of its own competes
// with the workers for the cores, and nobody walks further than a window
// ahead of the printing.
bool OrderedRun::WalkSome(std::unique_lock<std::mutex>& lock, FileWalk& walk) {
    if (walking_ || walkDone_ || Walked() >= printed_ + window_) return false;
    walking_ = true;
    const size_t room = std::min({kWalkBatch, std::max(kFirstWalkBatch, Walked()), printed_ + window_ - Walked()});
    lock.unlock();
    found_.clear();
    bool more = true;
    for (std::string p; found_.size() < room && (more = walk.Next(p));) found_.push_back(std::move(p));
    lock.lock();
    for (auto& p : found_) queue_.push_back(std::move(p));
    walking_ = false;
    walkDone_ = !more;
    workerCv_.notify_all();
    // The printer may be waiting for files that will never come.
    if (walkDone_) printerCv_.notify_one();
    return true;
}

void OrderedRun::Work(FileWalk& walk) {
    using Clock = std::chrono::steady_clock;
    size_t run = 1;
    std::vector<std::string> paths;
    std::vector<Rendered> results;
    for (;;) {
        size_t first;
        paths.clear();
        {
            std::unique_lock lock(m_);
            for (;;) {
                // The walk keeps half a window of files ready: the others go
                // on with them while one walks.
                if (queue_.size() < window_ / 2 && WalkSome(lock, walk)) continue;
                if (!queue_.empty() || (walkDone_ && !walking_)) break;
                workerCv_.wait(lock);
            }
            if (queue_.empty()) return;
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
        Clock::duration each = (Clock::now() - start) / static_cast<Clock::rep>(paths.size());
        run = std::clamp<size_t>(std::chrono::milliseconds(1) / std::max(each, Clock::duration(1)), 1, kMaxRun);
        bool next;
        {
            std::lock_guard lock(m_);
            for (size_t k = 0; k < results.size(); ++k) slots_[(first + k) % window_] = std::move(results[k]);
            next = first == printed_;
        }
        // Only the file next in order lets the printer go on.
        if (next) printerCv_.notify_one();
    }
}

bool OrderedRun::Run(FileWalk& walk) {
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < jobs_; ++t) workers.emplace_back([this, &walk] { Work(walk); });

    bool ok = true;
    std::vector<Rendered> batch;
    for (;;) {
        bool walkWaited;
        {
            std::unique_lock lock(m_);
            printerCv_.wait(lock, [&] {
                return slots_[printed_ % window_] || (walkDone_ && !walking_ && printed_ == Walked());
            });
            walkWaited = !walkDone_ && Walked() >= printed_ + window_;
            for (auto* slot = &slots_[printed_ % window_]; *slot; slot = &slots_[printed_ % window_]) {
                batch.push_back(std::move(**slot));
                slot->reset();
                ++printed_;
            }
        }
        if (batch.empty()) break;
        // Room again for the walk, which the workers do.
        if (walkWaited) workerCv_.notify_one();
        for (const Rendered& r : batch) ok = ok && r.ok;
        print_(batch);
        batch.clear();
    }
    for (auto& t : workers) t.join();
    return ok;
}

}  // namespace sondeur::cli
