// What a run over a library came to, in one French line.
#pragma once
#include <cstddef>
#include <string>

namespace sondeur::batch {

struct Tally {
    size_t files = 0;
    size_t withProblems = 0;  // the facts name a problem
    size_t unreadable = 0;    // refused, not opened, or the analysis failed

    void Add(bool ok, bool problems) {
        ++files;
        withProblems += problems ? 1 : 0;
        unreadable += ok ? 0 : 1;
    }
    // "20 000 fichiers · 37 avec problèmes · 3 illisibles"
    std::string Line() const;
};

// "1 412 h", "3 min", "12 s": a total duration of a library, to the unit that reads best.
std::string TotalDuration(double seconds);

}  // namespace sondeur::batch
