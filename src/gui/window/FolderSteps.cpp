/*
 * Finds the neighbour of a file by listing its folder, sorting the names and moving one place.
 * StepInFolder reads the folder anew at each call, so files added or removed meanwhile are taken
 * into account, and relies on SortAsFolder for the order. A failure or an end of the folder comes
 * back as a Step with an empty path and a French message.
 */
#include "gui/window/FolderSteps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "form/Unit1.h"
#include "gui/common/SaveFile.h"

namespace sondeur::gui {

void SortAsFolder(std::vector<std::string>& names) {
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(names.size());
    // Both arguments are evaluated before the pair is built, so decodeName reads n before its
    // content is moved away.
    for (auto& n : names) keyed.emplace_back(QFile::decodeName(QByteArray::fromStdString(n)), std::move(n));
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        const int c = collator.compare(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    names.clear();
    for (auto& k : keyed) names.push_back(std::move(k.second));
}

Step StepInFolder(const std::string& current, int direction) {
    const size_t slash = current.rfind('/');
    // "x.mp3" gives ".", "/x.mp3" gives "/" and "/a/x.mp3" gives "/a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : current.substr(0, slash);
    const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);

    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return {"", "Le dossier « " + folder + " » ne peut pas être lu : " + FrenchReason(errno) + "."};
    std::vector<std::string> names;
    bool currentListed = false;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // must be cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return {"", "Le dossier « " + folder + " » ne peut pas être lu : " + FrenchReason(errno) + "."};
            break;
        }
        const std::string n = entry->d_name;
        if (n == "." || n == ".." || !AcceptedExtension(n)) continue;
        // Files only, links to files included: a folder named x.mp3 is no track.
        struct stat s {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &s, 0) != 0 || !S_ISREG(s.st_mode)) continue;
        if (n == name) currentListed = true;
        names.push_back(n);
    }
    if (!currentListed) names.push_back(name);  // gone since: its place in the order still counts
    SortAsFolder(names);

    // The name is in the list by now, either read or added, so find cannot miss.
    const std::ptrdiff_t index = std::find(names.begin(), names.end(), name) - names.begin();
    const std::ptrdiff_t to = index + (direction > 0 ? 1 : -1);
    if (to < 0) return {"", "Pas de fichier précédent dans ce dossier.", true};
    if (to >= static_cast<std::ptrdiff_t>(names.size())) return {"", "Pas de fichier suivant dans ce dossier.", true};
    // With a, b (gone) and c, stepping on from b gives index 1 and to 2: number 2 + 1 - 1 = 2,
    // count 3 - 1 = 2. Stepping back gives to 0, number 1. The root becomes "" so that the path
    // does not start with "//".
    return {(folder == "/" ? "" : folder) + "/" + names[static_cast<size_t>(to)], "", false,
            // the gone file counts for the order, not among the files
            static_cast<size_t>(to) + 1 - (!currentListed && to > index ? 1 : 0), names.size() - (currentListed ? 0 : 1)};
}

}  // namespace sondeur::gui
