#include "gui/DroppedFiles.h"

#include <QByteArray>
#include <QMimeData>
#include <QUrl>

namespace sondeur::gui {

std::optional<std::string> LocalPathOf(const QUrl& url) {
    if (!url.isValid() || url.scheme().compare("file", Qt::CaseInsensitive) != 0) return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0) return std::nullopt;
    // Decoded from the encoded form, so that names that are not UTF-8 keep
    // their bytes instead of turning into replacement characters.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A %00 decodes to a zero byte, at which C calls such as stat would end the name and so reach
    // another file.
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
