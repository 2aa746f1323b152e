// A problem's severity in the words that every window gives it.
#pragma once
#include <string>

#include "facts/Facts.h"

namespace sondeur::gui {

std::string SeverityText(Severity s);  // "Information", "Avertissement", "Erreur"

}  // namespace sondeur::gui
