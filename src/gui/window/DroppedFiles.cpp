/*
 * Turns the URIs of a drop into local paths, sorts these into files to open, paths refused and at
 * most one folder, and words the status line for the result. LocalFiles yields paths in the form
 * PlanDrop takes, and DropNotice reads the plan that PlanDrop returns. PlanDrop asks the disk
 * about each path, so a plan holds what was true at that moment.
 */
#include "gui/window/DroppedFiles.h"

#include <QByteArray>
#include <QMimeData>
#include <QUrl>
#include <sys/stat.h>

#include "form/Unit1.h"

namespace sondeur::gui {

std::optional<std::string> LocalPathOf(const QUrl& url) {
    if (!url.isValid() || url.scheme().compare("file", Qt::CaseInsensitive) != 0) return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0) return std::nullopt;
    // Decoded from the encoded form, so that names that are not UTF-8 keep
    // their bytes instead of turning into replacement characters.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A %00 in the URI decodes to a null byte, at which C calls such as stat would cut the path
    // short.
    if (path.isEmpty() || path.contains('\0')) return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> FirstLocalFile(const QMimeData& data) {
    if (!data.hasUrls()) return std::nullopt;
    for (const QUrl& url : data.urls()) {
        if (auto path = LocalPathOf(url)) return path;
    }
    return std::nullopt;
}

}  // namespace sondeur::gui

namespace sondeur::gui {

std::vector<std::string> LocalFiles(const QMimeData& data) {
    std::vector<std::string> files;
    if (!data.hasUrls()) return files;
    for (const QUrl& url : data.urls())
        if (auto path = LocalPathOf(url)) files.push_back(std::move(*path));
    return files;
}

}  // namespace sondeur::gui

namespace sondeur::gui {

namespace {
// stat follows links, so a link to a folder counts as one. A path that cannot be examined gives
// false, and PlanDrop then judges it by its extension.
bool IsFolder(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// At most three names, then how many more.
std::string Names(const std::vector<std::string>& paths) {
    std::string out;
    for (size_t i = 0; i < paths.size() && i < 3; ++i) out += (i ? ", « " : "« ") + LastName(paths[i]) + " »";
    if (paths.size() > 3) out += " et " + std::to_string(paths.size() - 3) + " autres";
    return out;
}
}  // namespace

std::string LastName(const std::string& path) {
    // For "a/b/", end drops from 4 to 3, the search from index 2 finds the slash at 1, and
    // substr(2, 1) gives "b". Stopping at 1 keeps the root's own slash.
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    const size_t slash = path.rfind('/', end - 1);
    if (end == 1 && path[0] == '/') return "/";
    return slash == std::string::npos ? path.substr(0, end) : path.substr(slash + 1, end - slash - 1);
}

DropPlan PlanDrop(const std::vector<std::string>& paths) {
    DropPlan plan;
    std::vector<std::string> folders;
    for (const std::string& p : paths) {
        if (IsFolder(p))
            folders.push_back(p);
        else if (AcceptedExtension(p))
            plan.files.push_back(p);
        else
            plan.refused.push_back(p);
    }
    // A folder opens only when no file does. Folders A and B dropped alone open A and refuse B;
    // with an accepted file beside them, both are refused.
    if (plan.files.empty() && !folders.empty()) {
        plan.folder = folders.front();
        folders.erase(folders.begin());
    }
    plan.refused.insert(plan.refused.end(), folders.begin(), folders.end());
    return plan;
}

std::string DropNotice(const DropPlan& plan, bool anyLocal, bool busy) {
    if (busy) return "Dépôt impossible : une analyse est en cours.";
    if (!anyLocal) return "Dépôt refusé : ce ne sont pas des fichiers de cet ordinateur.";
    std::string text;
    if (plan.folder) {
        text = "Déposez pour ouvrir le dossier « " + LastName(*plan.folder) + " » dans la bibliothèque";
    } else if (!plan.files.empty()) {
        text = "Déposez pour ouvrir « " + LastName(plan.files.front()) + " »";
        if (plan.files.size() > 1)
            text += " puis parcourir les " + std::to_string(plan.files.size()) + " fichiers (Alt+→)";
    } else {
        // For a plan made from at least one path, having neither files nor a folder means that
        // every path was refused, so there is a name to show.
        return "Dépôt refusé : " + Names(plan.refused) +
               (plan.refused.size() == 1 ? " n'est pas un fichier MP1, MP2, MP3, WMA ou WMV."
                                         : " ne sont pas des fichiers MP1, MP2, MP3, WMA ou WMV.");
    }
    if (!plan.refused.empty()) text += (plan.refused.size() == 1 ? " · refusé : " : " · refusés : ") + Names(plan.refused);
    return text;
}

}  // namespace sondeur::gui
