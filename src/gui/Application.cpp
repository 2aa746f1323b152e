/*
 * Names the program for Qt, with its version and desktop entry, then puts its texts in French.
 */
#include "gui/Application.h"

#include <QApplication>

#include "gui/French.h"

namespace sondeur::gui {

void SetUpApplication(QApplication& app) {
    QApplication::setApplicationName("Sondeur");
    QApplication::setApplicationVersion("11.6");
    QApplication::setDesktopFileName("sondeur");
    InstallFrench(app);
}

}  // namespace sondeur::gui
