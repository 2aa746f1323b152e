/*
 * Turns a severity into its French label, reading a value outside the three cases as a warning.
 */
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

}  // namespace sondeur::gui
