// The files that a drop brings: the local files among the dropped URIs,
// and what the window will do with them.
#pragma once
#include <optional>
#include <string>
#include <vector>

class QMimeData;
class QUrl;

namespace sondeur::gui {

// The path of a file: URI on this machine, byte for byte as the file system
// names it (percent-encoding undone); nothing for any other URI.
std::optional<std::string> LocalPathOf(const QUrl& url);

// The first dropped URI that names a local file; later ones are ignored.
std::optional<std::string> FirstLocalFile(const QMimeData& data);

// Every dropped URI that names a local file, in the order of the drop.
std::vector<std::string> LocalFiles(const QMimeData& data);

// What a drop will do, known while it is dragged: the files that will open
// (those the analyses take, in the drop's order), the ones refused, or a
// folder for the library view when no file comes with it.
struct DropPlan {
    std::vector<std::string> files;
    std::vector<std::string> refused;  // files of other kinds, and folders beside files
    std::optional<std::string> folder;
    bool Accepted() const { return !files.empty() || folder.has_value(); }
};
DropPlan PlanDrop(const std::vector<std::string>& paths);

// The last name of a path, a folder's too ("a/b/" gives "b").
std::string LastName(const std::string& path);

// What the status line says while the drop is dragged.
std::string DropNotice(const DropPlan& plan, bool anyLocal, bool busy);

}  // namespace sondeur::gui
