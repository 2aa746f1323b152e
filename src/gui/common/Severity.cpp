#include "gui/common/Severity.h"

namespace sondeur::gui {

std::string SeverityText(Severity s) {
    switch (s) {
        case Severity::Info: return "Information";
        case Severity::Warning: return "Avertissement";
        case Severity::Error: return "Erreur";
    }
    return "Avertissement";
}

std::optional<Severity> WorstSeverity(const std::vector<Problem>& problems) {
    std::optional<Severity> worst;
    for (const Problem& p : problems)
        if (!worst || p.severity > *worst) worst = p.severity;
    return worst;
}

}  // namespace sondeur::gui
