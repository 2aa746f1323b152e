#include "gui/window/Library.h"

#include <sys/stat.h>

#include <QDockWidget>
#include <QScreen>

#include "gui/library/LibraryView.h"
#include "gui/window/MainWindow.h"

namespace sondeur::gui {

LibraryView* AttachLibrary(MainWindow& window, QSettings& settings) {
    auto* dock = new QDockWidget("Bibliothèque", &window);
    dock->setObjectName("DockBibliotheque");
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                      QDockWidget::DockWidgetClosable);
    auto* view = new LibraryView(settings, dock);
    dock->setWidget(view);
    window.addDockWidget(Qt::TopDockWidgetArea, dock);
    QObject::connect(view, &LibraryView::FileChosen, &window,
                     [&window](const std::string& path, bool onPurpose) { window.OpenFromLibrary(path, onPurpose); });
    // The designed window is a strip of panes; a table needs room above them.
    const QSize room = window.screen() ? window.screen()->availableSize() : QSize(1280, 800);
    if (window.height() < 600) window.resize(std::min(std::max(window.width(), 1000), room.width()), std::min(720, room.height()));
    dock->show();
    return view;
}

bool IsFolder(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace sondeur::gui
