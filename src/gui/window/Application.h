// What the window's start sets up before its first window: the names that
// Qt and the desktop know it by, and Qt's own texts in French.
#pragma once

class QApplication;

namespace sondeur::gui {

void SetUpApplication(QApplication& app);

}  // namespace sondeur::gui
