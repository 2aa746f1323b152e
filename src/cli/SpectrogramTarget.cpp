#include "cli/SoundStep.h"

namespace sondeur::cli {

bool SpectrogramIntoFolder(const Options& opt) { return opt.recursive || opt.paths.size() > 1; }

std::string SpectrogramTarget(const Options& opt, const std::string& path) {
    if (!SpectrogramIntoFolder(opt)) return opt.spectrogram;
    std::string name;
    size_t i = 0;
    while (i < path.size()) {
        const size_t slash = path.find('/', i);
        const std::string part = path.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        i = slash == std::string::npos ? path.size() : slash + 1;
        if (part.empty() || part == ".") continue;
        // ".." joined as a name part could not climb out of the folder, but
        // would read as if it did.
        const std::string shown = part == ".." ? "parent" : part;
        if (!name.empty()) name += '_';
        name += shown;
    }
    if (name.empty()) name = "son";
    std::string folder = opt.spectrogram;
    if (folder.back() != '/') folder += '/';
    return folder + name + ".png";
}

}  // namespace sondeur::cli
