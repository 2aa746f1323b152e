// The file that a drop brings: the first local file among the dropped URIs.
#pragma once
#include <optional>
#include <string>

class QMimeData;
class QUrl;

namespace sondeur::gui {

// The path of a file: URI on this machine, byte for byte as the file system
// names it (percent-encoding undone); nothing for any other URI.
std::optional<std::string> LocalPathOf(const QUrl& url);

// The first dropped URI that names a local file; later ones are ignored.
std::optional<std::string> FirstLocalFile(const QMimeData& data);

}  // namespace sondeur::gui
