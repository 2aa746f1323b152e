// A problem's severity in the words that every window gives it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "facts/Facts.h"

namespace sondeur::gui {

std::string SeverityText(Severity s);  // "Information", "Avertissement", "Erreur"

// The worst severity among the problems; none without a problem.
std::optional<Severity> WorstSeverity(const std::vector<Problem>& problems);

}  // namespace sondeur::gui
