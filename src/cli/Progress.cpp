/*
 * Counts finished files and rewrites one line on standard error, the carriage return taking the
 * cursor back to its start.
 */
#include "cli/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace sondeur::cli {

bool Progress::Wanted() { return isatty(STDERR_FILENO) == 1; }

Progress::Progress(size_t total) : total_(total), enabled_(total > 1 && Wanted()) {}

void Progress::Done(size_t more) {
    done_ += more;
    if (!enabled_) return;
    auto now = Clock::now();
    // Nothing shows in the first 500 ms, then at most one line every 200 ms.
    if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    Print(now);
    shown_ = true;
}

void Progress::Finish() {
    if (!shown_) return;
    // Printed once more because the last counts may have fallen within the 200 ms.
    Print(Clock::now());
    std::fputc('\n', stderr);
}

void Progress::Print(Clock::time_point now) {
    double s = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\rSondeur : %zu/%zu fichiers, %.0f fichiers/s ", done_, total_, s > 0 ? done_ / s : 0.0);
}

}  // namespace sondeur::cli
