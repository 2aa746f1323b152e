// What the stream walk found, as facts: the "stream" structure, the exact
// duration in the summary, and the stream's faults as problems.
#pragma once
#include <optional>

#include "facts/Facts.h"
#include "facts/ProblemCodes.h"
#include "stream/StreamWalk.h"

namespace sondeur {

// Adds the walk's findings to the facts of the file it walked. Without a
// walk, the facts keep the estimate of the analysis.
void AddStreamFacts(FileFacts& facts, const std::optional<StreamSummary>& stream);

// The file's health once the walk's findings have joined its facts.
Health HealthWithStream(const FileFacts& facts, const std::optional<StreamSummary>& stream);

// The status line, and the verdict of the file's health when it calls for a
// look: "… · flux sain · fichier à vérifier", "… · fichier abîmé".
std::string StatusLineWithVerdict(const std::optional<StreamSummary>& stream, Health health);

}  // namespace sondeur
