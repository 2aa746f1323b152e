/*
 * Keeps a most-recent-first list of file paths, free of duplicates and capped at kMax, and mirrors
 * it in the settings. The constructor loads the list once; afterwards Add, Remove and Clear change
 * paths_ in memory and then call Store, which rewrites the whole stored list.
 */
#include "gui/RecentFiles.h"

#include <QSettings>
#include <QVariantList>
#include <algorithm>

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

void RecentFiles::Add(const std::string& path) {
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
    // Kept as bytes, since a file name need not be valid UTF-8.
    for (const std::string& p : paths_) list << QByteArray::fromStdString(p);
    settings_.setValue(kKey, list);
    settings_.sync();
}

}  // namespace sondeur::gui
