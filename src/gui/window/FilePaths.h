// Paths as the window holds them: bytes, the way the file system names a
// file, shown as text only where the user reads them.
#pragma once
#include <QString>
#include <string>

namespace sondeur::gui {

QString Shown(const std::string& path);
std::string Bytes(const QString& path);
bool IsFile(const std::string& path);  // a regular file, through links
std::string NameOf(const std::string& path);  // what follows the last '/'

}  // namespace sondeur::gui
