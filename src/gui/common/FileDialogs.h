// The file dialogs of the window, Qt's own in French: "Ouvrir" takes several
// files, and every dialog opens where the last one of its kind was left,
// after a restart too; the save dialogs keep their format as well.
#pragma once
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QSettings;
class QWidget;

namespace sondeur::gui {

// The seed's filter, its patterns matched without regard to letter case so
// that X.MP3 is listed too, and an entry for every file.
inline constexpr const char* kOpenFilter = "MP3 & WMA & WMV (*.mp* *.wma *.wmv)";
inline constexpr const char* kAllFilesFilter = "Tous les fichiers (*)";

// The chosen files as the file system names them, in the dialog's order;
// none when cancelled. `near` is the file shown, whose folder is taken when
// no folder was kept.
std::vector<std::string> AskOpenPaths(QWidget* parent, QSettings& settings, const std::string& near);

// A path to save to, "" when cancelled. `kind` names what is kept of this
// dialog ("rapport", "image"); the proposed name is `near`'s, with the
// suffix of the format chosen.
std::string AskSavePath(QWidget* parent, QSettings& settings, const QString& kind, const QString& title,
                        const QStringList& filters, const std::string& near);

}  // namespace sondeur::gui
