// Qt's own texts (dialog buttons, the panes' context menu) in French, like
// the rest of the window, whatever the user's locale.
#pragma once

class QCoreApplication;
class QFileDialog;

namespace sondeur::gui {

// Returns false when Qt's French catalogue is not installed (Debian's
// qt6-translations-l10n); the window then works with Qt's English texts.
// Makes French the default locale too.
bool InstallFrench(QCoreApplication& app);

// The file dialog's columns of size, type and date in French: Qt writes
// them in the system's locale, and its catalogue lacks the file types.
void FrenchColumns(QFileDialog& dialog);

}  // namespace sondeur::gui
