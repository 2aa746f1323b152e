// sondeur-dump: the window's report, for scripts and tests.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/Report.h"

using namespace sondeur;
using namespace sondeur::cli;

namespace {

constexpr const char* kUsage =
    "Usage : sondeur-dump [--json] [--session] FICHIER...\n"
    "  --json      une ligne JSON par fichier\n"
    "  --session   analyse les fichiers l'un après l'autre dans une même fenêtre\n";

struct Options {
    bool json = false;
    bool session = false;
    std::vector<std::string> files;
};

// Returns false on a usage error.
bool Parse(int argc, char** argv, Options& o) {
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!onlyFiles && a == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && a == "--json") {
            o.json = true;
        } else if (!onlyFiles && a == "--session") {
            o.session = true;
        } else if (!onlyFiles && (a == "-h" || a == "--help")) {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (!onlyFiles && a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "sondeur-dump : option inconnue %s\n", a.c_str());
            return false;
        } else {
            o.files.push_back(a);
        }
    }
    return !o.files.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!Parse(argc, argv, opt)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int status = 0;
    ReportHost host;
    std::unique_ptr<TForm1> form;
    bool first = true;
    for (const auto& path : opt.files) {
        if (!opt.session || !form) form = std::make_unique<TForm1>(host);
        host.Reset();
        form->OpenFile(path);
        Report r = Capture(path, *form, host);
        if (!r.ok) status = 1;
        std::string out = opt.json ? RenderJson(r) + "\n" : (first ? "" : "\n") + RenderText(r);
        std::fwrite(out.data(), 1, out.size(), stdout);
        first = false;
    }
    std::fflush(stdout);
    return status;
}
