// Qt's own texts (dialog buttons, the panes' context menu) in French, like
// the rest of the window, whatever the user's locale.
#pragma once

class QCoreApplication;

namespace sondeur::gui {

// Returns false when Qt's French catalogue is not installed (Debian's
// qt6-translations-l10n); the window then works with Qt's English texts.
bool InstallFrench(QCoreApplication& app);

}  // namespace sondeur::gui
