// The files opened last, newest first, kept in the settings so that they
// outlive the window. Paths are kept as bytes, the way the file system names
// them.
#pragma once
#include <string>
#include <vector>

class QSettings;

namespace sondeur::gui {

class RecentFiles {
public:
    static constexpr size_t kMax = 10;

    explicit RecentFiles(QSettings& settings);
    const std::vector<std::string>& Paths() const { return paths_; }
    // Puts the path first, once; the oldest go beyond kMax.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    void Clear();

private:
    void Store();

    QSettings& settings_;
    std::vector<std::string> paths_;
};

}  // namespace sondeur::gui
