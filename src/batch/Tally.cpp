/*
 * Formats the closing figures of a run, its counts and a total duration, as French text with
 * grouped digits.
 */
#include "batch/Tally.h"

#include <cmath>

#include "io/ReadField.h"

namespace sondeur::batch {

namespace {
// French puts 0 and 1 in the singular.
std::string Count(size_t n, const char* one, const char* many) {
    return GroupedDigits(std::to_string(n)) + " " + (n < 2 ? one : many);
}
}  // namespace

std::string Tally::Line() const {
    return Count(files, "fichier", "fichiers") + " · " + Count(withProblems, "avec problème", "avec problèmes") + " · " +
           Count(unreadable, "illisible", "illisibles");
}

std::string TotalDuration(double seconds) {
    // NaN and infinity have no meaningful llround result, so they show as "0 s", as negative
    // values do.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const auto whole = [](double v) { return GroupedDigits(std::to_string(static_cast<long long>(std::llround(v)))); };
    // The unit is chosen before rounding: 5400 s is 1.5 hours and gives "2 h"; 150 s is 2.5
    // minutes and gives "3 min".
    if (seconds >= 3600) return whole(seconds / 3600) + " h";
    if (seconds >= 60) return whole(seconds / 60) + " min";
    return whole(seconds) + " s";
}

}  // namespace sondeur::batch
