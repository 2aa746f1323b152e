/*
 * Gives Qt the application's name, version and desktop file name, then installs the French texts
 * on the application object.
 */
#include "gui/window/Application.h"

#include <QApplication>

#include "Version.h"
#include "gui/common/French.h"

namespace sondeur::gui {

void SetUpApplication(QApplication& app) {
    QApplication::setApplicationName("Sondeur");
    QApplication::setApplicationVersion(SONDEUR_VERSION);
    QApplication::setDesktopFileName("sondeur");
    InstallFrench(app);
}

}  // namespace sondeur::gui
