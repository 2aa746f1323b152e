// Analyses files on several threads and hands their reports on in the
// files' order.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/FolderWalk.h"

namespace sondeur::cli {

// A file's report as it is printed, and whether the file was analysed to its end.
struct Rendered {
    std::string text;
    bool ok = true;
};

// `jobs` workers analyse, and walk the folders by turns when the files run
// low (reading them is a good part of the work); the calling thread prints.
// A file takes some microseconds, so the costs are the waits: workers take
// files in runs of about a millisecond's work, and nobody is woken who has
// nothing to do.
// The walk stays at most a window of files ahead of the printing, so memory
// holds a bounded number of paths and reports whatever the number of files.
class OrderedRun {
public:
    // The report of the file, the `index`-th of the walk.
    using Analyse = std::function<Rendered(const std::string& path, size_t index)>;
    // Reports that are next in order, as many as are ready.
    using Print = std::function<void(std::vector<Rendered>& next)>;

    OrderedRun(unsigned jobs, Analyse analyse, Print print);
    // Runs the walk to its end; false if a file was not analysed to its end.
    bool Run(FileWalk& walk);
    // How far the walk may get ahead of the printing, in files.
    size_t Window() const { return window_; }

private:
    bool WalkSome(std::unique_lock<std::mutex>& lock, FileWalk& walk);
    void Work(FileWalk& walk);
    size_t Walked() const { return taken_ + queue_.size(); }

    const unsigned jobs_;
    const size_t window_;
    const Analyse analyse_;
    const Print print_;

    std::mutex m_;
    std::condition_variable workerCv_, printerCv_;
    std::deque<std::string> queue_;  // walked, not yet taken; file `taken_` is its front
    size_t taken_ = 0, printed_ = 0;
    bool walkDone_ = false, walking_ = false;
    std::vector<std::string> found_;  // the batch being walked, by whoever walks
    std::vector<std::optional<Rendered>> slots_;  // file i in slot i % window_, until printed
};

}  // namespace sondeur::cli
