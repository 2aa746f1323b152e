// The library view's place in the main window: a panel above the panes,
// which the user may also float as a window of its own.
#pragma once
#include <string>

class QSettings;

namespace sondeur::gui {

class LibraryView;
class MainWindow;

// Makes the panel, shown; a row chosen opens its file in the window, as "Ouvrir" would.
LibraryView* AttachLibrary(MainWindow& window, QSettings& settings);

bool IsFolder(const std::string& path);

}  // namespace sondeur::gui
