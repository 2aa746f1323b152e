// The library view's place in the main window: a panel above the panes,
// which the user may also float as a window of its own.
#pragma once
#include <string>

class QSettings;
class QString;

namespace sondeur::gui {

class LibraryModel;
class LibraryView;
class MainWindow;

// Makes the panel, shown; a row chosen opens its file in the window, as "Ouvrir" would.
LibraryView* AttachLibrary(MainWindow& window, QSettings& settings);

// The end of the sound's pass, what it found in a line: "Son de la bibliothèque analysé : 40 fichiers
// décodés · 3 transcodages probables · 1 transcodage possible · 2 avec des erreurs de décodage · 1 impossible
// à décoder"; the files it did not reach (gone meanwhile), "non lus".
QString SoundPassText(const LibraryModel& model);

bool IsFolder(const std::string& path);

}  // namespace sondeur::gui
