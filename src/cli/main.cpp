// sondeur-dump: the window's report, for scripts, tests and whole libraries.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/Library.h"
#include "cli/Report.h"
#include "pictures/PngUnit.h"

using namespace sondeur;
using namespace sondeur::cli;

namespace {

constexpr const char* kUsage =
    "Usage : sondeur-dump [--json] [--session] [--stream] [-r] [-j N] [--save-picture PNG] FICHIER|DOSSIER...\n"
    "  --json      une ligne JSON par fichier\n"
    "  --session   analyse les fichiers l'un après l'autre dans une même fenêtre\n"
    "  --stream    parcourt le flux audio trame par trame (durée exacte, état du flux)\n"
    "  -r          parcourt les dossiers récursivement (fichiers MP1/MP2/MP3/WMA/WMV)\n"
    "  -j N        analyse sur N fils d'exécution (par défaut : le nombre de cœurs)\n"
    "  --save-picture PNG\n"
    "              enregistre en PNG l'image que tient la fenêtre d'image après le dernier fichier\n";

struct Options {
    bool json = false;
    bool session = false;
    bool stream = false;
    bool recursive = false;
    unsigned jobs = 0;
    std::string savePicture;
    std::vector<std::string> paths;
};

bool ParseJobs(const std::string& text, unsigned& jobs) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < 1 || n > 1024) return false;
    jobs = static_cast<unsigned>(n);
    return true;
}

// Returns false on a usage error.
bool Parse(int argc, char** argv, Options& o) {
    bool onlyPaths = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (onlyPaths || a.size() < 2 || a[0] != '-') {
            o.paths.push_back(a);
        } else if (a == "--") {
            onlyPaths = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--session") {
            o.session = true;
        } else if (a == "--stream") {
            o.stream = true;
        } else if (a == "-r") {
            o.recursive = true;
        } else if (a == "-j" || a.rfind("-j", 0) == 0) {
            std::string n = a.size() > 2 ? a.substr(2) : (i + 1 < argc ? argv[++i] : "");
            if (!ParseJobs(n, o.jobs)) {
                std::fprintf(stderr, "sondeur-dump : nombre de fils incorrect « %s »\n", n.c_str());
                return false;
            }
        } else if (a == "--save-picture" || a.rfind("--save-picture=", 0) == 0) {
            if (a.size() > 14) {
                o.savePicture = a.substr(15);
            } else if (i + 1 < argc) {
                o.savePicture = argv[++i];
            }
            if (o.savePicture.empty()) {
                std::fputs("sondeur-dump : --save-picture attend le nom du fichier PNG\n", stderr);
                return false;
            }
        } else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "sondeur-dump : option inconnue %s\n", a.c_str());
            return false;
        }
    }
    return !o.paths.empty();
}

struct Result {
    std::string text;
    bool ok = true;
};

Result Render(const std::string& path, const TForm1& form, const ReportHost& host, const Options& opt, bool first) {
    Report r = Capture(path, form, host);
    if (opt.stream) AddStream(r, form);
    const bool json = opt.json;
    Result out;
    out.ok = r.ok;
    out.text = json ? RenderJson(r) + "\n" : (first ? "" : "\n") + RenderText(r);
    return out;
}

// One file in a fresh window.
Result AnalyseAlone(const std::string& path, const Options& opt, bool first) {
    ReportHost host;
    TForm1 form(host);
    form.OpenFile(path);
    return Render(path, form, host, opt, first);
}

// "n/total fichiers, r fichiers/s" on a terminal, for runs that take a while.
class Progress {
public:
    explicit Progress(size_t total) : total_(total), enabled_(isatty(STDERR_FILENO) == 1 && total > 1) {}
    void Done(size_t n) {
        if (!enabled_) return;
        auto now = Clock::now();
        if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        Print(n, now);
        shown_ = true;
    }
    void Finish(size_t n) {
        if (!shown_) return;
        Print(n, Clock::now());
        std::fputc('\n', stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    void Print(size_t n, Clock::time_point now) {
        double s = std::chrono::duration<double>(now - start_).count();
        std::fprintf(stderr, "\rSondeur : %zu/%zu fichiers, %.0f fichiers/s ", n, total_, s > 0 ? n / s : 0.0);
    }
    size_t total_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_ = Clock::now(), last_ = start_;
};

// The picture that the window holds once the last file has been analysed.
bool SavePicture(const TForm1* form, const std::string& path) {
    if (!form || form->Form2.Image1.Picture.Empty()) {
        std::fputs("sondeur-dump : aucune image à enregistrer\n", stderr);
        return false;
    }
    if (!SavePngFile(path, form->Form2.Image1.Picture)) {
        std::fprintf(stderr, "sondeur-dump : impossible d'écrire l'image dans %s\n", path.c_str());
        return false;
    }
    return true;
}

void Emit(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Analyses on several threads and prints in the files' order. Workers stay at
// most `window` files ahead of the printer, so memory holds a few reports only.
int RunParallel(const std::vector<std::string>& files, unsigned jobs, const Options& opt, Progress& progress) {
    const size_t window = 4 * static_cast<size_t>(jobs);
    std::vector<Result> slots(window);
    std::vector<char> ready(window, 0);
    std::mutex m;
    std::condition_variable slotFree, slotReady;
    size_t next = 0, printed = 0;

    auto worker = [&] {
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(m);
                slotFree.wait(lock, [&] { return next >= files.size() || next < printed + window; });
                if (next >= files.size()) return;
                i = next++;
            }
            Result r = AnalyseAlone(files[i], opt, i == 0);
            {
                std::lock_guard lock(m);
                slots[i % window] = std::move(r);
                ready[i % window] = 1;
            }
            slotReady.notify_one();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(worker);

    int status = 0;
    while (printed < files.size()) {
        Result r;
        {
            std::unique_lock lock(m);
            slotReady.wait(lock, [&] { return ready[printed % window] != 0; });
            r = std::move(slots[printed % window]);
            ready[printed % window] = 0;
            ++printed;
        }
        slotFree.notify_all();
        if (!r.ok) status = 1;
        Emit(r.text);
        progress.Done(printed);
    }
    for (auto& t : threads) t.join();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!Parse(argc, argv, opt)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::vector<std::string> files = CollectFiles(opt.paths, opt.recursive);
    unsigned jobs = opt.jobs ? opt.jobs : std::max(1u, std::thread::hardware_concurrency());
    // A session is one window, in order; so is the run whose last window gives the picture.
    if (opt.session || files.size() < 2 || !opt.savePicture.empty()) jobs = 1;
    Progress progress(files.size());

    int status = 0;
    if (jobs > 1) {
        status = RunParallel(files, jobs, opt, progress);
    } else {
        ReportHost host;
        std::unique_ptr<TForm1> form;
        for (size_t i = 0; i < files.size(); ++i) {
            if (!opt.session || !form) form = std::make_unique<TForm1>(host);
            host.Reset();
            form->OpenFile(files[i]);
            Result r = Render(files[i], *form, host, opt, i == 0);
            if (!r.ok) status = 1;
            Emit(r.text);
            progress.Done(i + 1);
        }
        if (!opt.savePicture.empty() && !SavePicture(form.get(), opt.savePicture)) status = 1;
    }
    progress.Finish(files.size());
    std::fflush(stdout);
    return status;
}
