/*
 * Runs the modal dialogs that ask which files to open and where to save, and remembers their last
 * folder and, for saving, the last format in the settings. Both start from StartFolder, run the
 * dialog, and write the settings only after it is accepted, so a cancelled dialog changes nothing
 * kept. Paths are byte strings outside and QString inside Qt; Shown and Bytes convert between the
 * two.
 */
#include "gui/common/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "gui/common/French.h"

namespace sondeur::gui {

namespace {
QString Shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The final slash stays in the result, so "/a.mp3" gives "/" and not an empty string, which stands
// for no folder at all.
QString FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? QString() : Shown(path.substr(0, slash + 1));
}

// The name without its last extension, for the names that saving proposes.
QString StemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last dot counts: "a.b.mp3" gives "a.b". A leading dot starts a hidden name, not an
    // extension, so ".mp3" stays whole.
    const size_t dot = name.rfind('.');
    return Shown(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

// The first extension in a filter: "Texte (*.txt *.log)" is cut after "*." to "txt *.log)", then
// at the bracket and at the space, leaving "txt". A filter without "*." gives an empty string.
QString SuffixOf(const QString& filter) {
    const int star = filter.indexOf("*.");
    return star < 0 ? QString() : filter.mid(star + 2).section(')', 0, 0).section(' ', 0, 0);
}

// The kept folder while it still exists, else the shown file's.
QString StartFolder(QSettings& settings, const QString& key, const std::string& near) {
    const QString kept = settings.value(key).toString();
    if (!kept.isEmpty() && QFileInfo(kept).isDir()) return kept;
    return FolderOf(near);
}
}  // namespace

std::vector<std::string> AskOpenPaths(QWidget* parent, QSettings& settings, const std::string& near) {
    const QString key = "dialogues/ouvrir";
    QFileDialog dialog(parent);
    dialog.setObjectName("OpenDialog1");
    // Qt's own dialog: native ones match the patterns with letter case and
    // speak the desktop's language rather than the window's French.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({kOpenFilter, kAllFilesFilter});
    FrenchColumns(dialog);
    const QString folder = StartFolder(settings, key, near);
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted) return {};
    settings.setValue(key, dialog.directory().absolutePath());
    std::vector<std::string> paths;
    for (const QString& f : dialog.selectedFiles()) paths.push_back(Bytes(f));
    return paths;
}

std::string AskSavePath(QWidget* parent, QSettings& settings, const QString& kind, const QString& title,
                        const QStringList& filters, const std::string& near) {
    const QString folderKey = "dialogues/enregistrer-" + kind + "/dossier";
    const QString formatKey = "dialogues/enregistrer-" + kind + "/format";
    QFileDialog dialog(parent, title);
    dialog.setObjectName("SaveDialog");
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    FrenchColumns(dialog);
    QString filter = settings.value(formatKey).toString();
    // A kept format that this caller does not offer gives way to the first one; value(0) yields an
    // empty string should the list be empty.
    if (!filters.contains(filter)) filter = filters.value(0);
    dialog.selectNameFilter(filter);
    // Set here for the opening filter, as the connection below only reacts to a later choice by
    // the user.
    dialog.setDefaultSuffix(SuffixOf(filter));
    const QString folder = StartFolder(settings, folderKey, near);
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    dialog.selectFile(StemOf(near) + "." + SuffixOf(filter));
    // The chosen type gives the extension of a name typed without one.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& chosen) { dialog.setDefaultSuffix(SuffixOf(chosen)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
    settings.setValue(folderKey, dialog.directory().absolutePath());
    settings.setValue(formatKey, dialog.selectedNameFilter());
    return Bytes(dialog.selectedFiles().first());
}

}  // namespace sondeur::gui
