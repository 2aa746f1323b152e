/*
 * Expands the arguments into one flat vector held in memory. Argument order is kept, since only
 * what a single folder yields is sorted, and a file named twice appears twice.
 */
#include "cli/Library.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shell/Unit1.h"

namespace fs = std::filesystem;

namespace sondeur::cli {

std::vector<std::string> CollectFiles(const std::vector<std::string>& paths, bool recursive) {
    std::vector<std::string> files;
    for (const auto& p : paths) {
        std::error_code ec;
        // symlink_status does not follow links, so a link to a folder, like a missing path, is
        // passed on as given.
        if (!recursive || !fs::is_directory(fs::symlink_status(p, ec))) {
            files.push_back(p);
            continue;
        }
        std::vector<std::string> found;
        fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code fe;
            if (it->is_regular_file(fe) && AcceptedExtension(it->path().filename().string()))
                found.push_back(it->path().string());
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

}  // namespace sondeur::cli
