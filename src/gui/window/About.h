// "À propos": the version, what the program does, and the libraries it is
// made with and their licences.
#pragma once
#include <QString>

class QWidget;

namespace sondeur::gui {

QString AboutText();
void ShowAbout(QWidget* parent);

}  // namespace sondeur::gui
