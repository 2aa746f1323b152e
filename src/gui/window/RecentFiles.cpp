#include "gui/window/RecentFiles.h"

#include <QSettings>
#include <QVariantList>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace sondeur::gui {

namespace {
constexpr const char* kKey = "fichiers/recents";
}

RecentFiles::RecentFiles(QSettings& settings) : settings_(settings) {
    for (const QVariant& v : settings_.value(kKey).toList()) {
        const QByteArray path = v.toByteArray();
        if (path.isEmpty() || path.contains('\0')) continue;
        const std::string p = path.toStdString();
        if (std::find(paths_.begin(), paths_.end(), p) == paths_.end() && paths_.size() < kMax) paths_.push_back(p);
    }
}

void RecentFiles::Add(const std::string& given) {
    // A path given on the command line may be relative: kept with the folder
    // it was relative to, it still names the same file from another one.
    std::string path = given;
    if (!path.empty() && path.front() != '/') {
        std::error_code failed;
        const std::filesystem::path whole = std::filesystem::absolute(path, failed);
        if (!failed) path = whole.string();
    }
    std::erase(paths_, path);
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > kMax) paths_.resize(kMax);
    Store();
}

void RecentFiles::Remove(const std::string& path) {
    std::erase(paths_, path);
    Store();
}

void RecentFiles::Clear() {
    paths_.clear();
    Store();
}

void RecentFiles::Store() {
    QVariantList list;
    for (const std::string& p : paths_) list << QByteArray::fromStdString(p);
    // Written out by QSettings itself once the event loop is idle, and when the
    // window closes: a sync here would put two disk flushes on every file opened.
    settings_.setValue(kKey, list);
}

}  // namespace sondeur::gui
