// The files that a drop brings: the local files among the dropped URIs.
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

}  // namespace sondeur::gui
