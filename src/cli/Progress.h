// "n/total fichiers, r fichiers/s" on a terminal, for runs that take a while.
#pragma once
#include <chrono>
#include <cstddef>

namespace sondeur::cli {

class Progress {
public:
    // Whether a line would be seen: standard error is a terminal.
    static bool Wanted();
    explicit Progress(size_t total);
    void Done(size_t more);
    // Ends the line, if one was shown.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;
    void Print(Clock::time_point now);
    size_t total_;
    size_t done_ = 0;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_ = Clock::now(), last_ = start_;
};

}  // namespace sondeur::cli
