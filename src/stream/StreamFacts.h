// What the stream walk found, as facts: the "stream" structure, the exact
// duration in the summary, and the stream's faults as problems.
#pragma once
#include <optional>

#include "facts/Facts.h"
#include "stream/StreamWalk.h"

namespace sondeur {

// Adds the walk's findings to the facts of the file it walked. Without a
// walk, the facts keep the estimate of the analysis.
void AddStreamFacts(FileFacts& facts, const std::optional<StreamSummary>& stream);

}  // namespace sondeur
