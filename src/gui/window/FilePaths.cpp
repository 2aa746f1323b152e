/*
 * Converts paths between the file system's bytes and QString, tests for a regular file and takes
 * the last name of a path.
 */
#include "gui/window/FilePaths.h"

#include <sys/stat.h>

#include <QFile>

namespace sondeur::gui {

QString Shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool IsFile(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// A path that ends in '/' gives an empty name.
std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace sondeur::gui
