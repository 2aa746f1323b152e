// sondeur-dump: the window's report, for scripts, tests and whole libraries.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/FolderWalk.h"
#include "report/Report.h"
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

Result Render(const std::string& path, const TForm1& form, const RecordingHost& host, const Options& opt, bool first) {
    Report r{path, form, host, false, std::nullopt};
    if (opt.stream) AddStream(r);
    Result out;
    out.ok = r.Ok();
    if (opt.json) {
        AppendJson(out.text, r);
        out.text.push_back('\n');
    } else {
        if (!first) out.text.push_back('\n');
        AppendText(out.text, r);
    }
    return out;
}

// The report needs the picture's pixels only for --save-picture; otherwise
// only whether it decodes and its size.
void SetUp(TForm1& form, const Options& opt) { form.Form2.PixelsWanted = !opt.savePicture.empty(); }

// One file in a fresh window.
Result AnalyseAlone(const std::string& path, const Options& opt, bool first) {
    RecordingHost host;
    TForm1 form(host);
    SetUp(form, opt);
    form.OpenFile(path);
    return Render(path, form, host, opt, first);
}

// "n/total fichiers, r fichiers/s" on a terminal, for runs that take a while.
class Progress {
public:
    static bool Wanted() { return isatty(STDERR_FILENO) == 1; }
    explicit Progress(size_t total) : total_(total), enabled_(total > 1 && Wanted()) {}
    void Done(size_t more) {
        done_ += more;
        if (!enabled_) return;
        auto now = Clock::now();
        if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        Print(now);
        shown_ = true;
    }
    void Finish() {
        if (!shown_) return;
        Print(Clock::now());
        std::fputc('\n', stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    void Print(Clock::time_point now) {
        double s = std::chrono::duration<double>(now - start_).count();
        std::fprintf(stderr, "\rSondeur : %zu/%zu fichiers, %.0f fichiers/s ", done_, total_, s > 0 ? done_ / s : 0.0);
    }
    size_t total_;
    size_t done_ = 0;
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

// Analyses on several threads and prints in the files' order.
//
// A file takes some microseconds, so the costs are the waits: one thread walks
// the folders (reading them is a good part of the work) while the workers
// analyse, workers take files in runs of about a millisecond's work, and
// nobody is woken who has nothing to do. The walk stays at most `window` files
// ahead of the printer, so memory holds a bounded number of paths and reports
// whatever the number of files.
int RunParallel(FileWalk& walk, unsigned jobs, const Options& opt, Progress& progress) {
    constexpr size_t kMaxRun = 32, kWalkBatch = 64;
    const size_t window = 2 * kMaxRun * jobs;
    std::vector<Result> slots(window);
    std::vector<char> ready(window, 0);
    std::deque<std::string> queue;  // walked, not yet taken; file `taken` is its front
    std::mutex m;
    std::condition_variable printerCv, workerCv, walkerCv;
    size_t walked = 0, taken = 0, printed = 0, workersWait = 0;
    bool walkDone = false, printerWaits = false, walkerWaits = false;

    std::thread walker([&] {
        std::vector<std::string> found;
        for (bool more = true; more;) {
            size_t room;
            {
                std::unique_lock lock(m);
                while (walked >= printed + window) {
                    walkerWaits = true;
                    walkerCv.wait(lock);
                    walkerWaits = false;
                }
                room = std::min(kWalkBatch, printed + window - walked);
            }
            found.clear();
            for (std::string p; found.size() < room && (more = walk.Next(p));) found.push_back(std::move(p));
            bool wakePrinter;
            {
                std::lock_guard lock(m);
                for (auto& p : found) queue.push_back(std::move(p));
                walked += found.size();
                walkDone = !more;
                wakePrinter = walkDone && printerWaits;
            }
            workerCv.notify_all();
            if (wakePrinter) printerCv.notify_one();
        }
    });

    auto worker = [&] {
        using Clock = std::chrono::steady_clock;
        size_t run = 1;
        std::vector<std::string> paths;
        std::vector<Result> results;
        for (;;) {
            size_t first;
            paths.clear();
            {
                std::unique_lock lock(m);
                while (queue.empty() && !walkDone) {
                    ++workersWait;
                    workerCv.wait(lock);
                    --workersWait;
                }
                if (queue.empty()) return;
                while (paths.size() < run && !queue.empty()) {
                    paths.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
                first = taken;
                taken += paths.size();
            }
            auto start = Clock::now();
            results.clear();
            for (size_t k = 0; k < paths.size(); ++k) results.push_back(AnalyseAlone(paths[k], opt, first + k == 0));
            Clock::duration each = (Clock::now() - start) / static_cast<Clock::rep>(paths.size());
            run = std::clamp<size_t>(std::chrono::milliseconds(1) / std::max(each, Clock::duration(1)), 1, kMaxRun);
            bool wake;
            {
                std::lock_guard lock(m);
                for (size_t k = 0; k < results.size(); ++k) {
                    slots[(first + k) % window] = std::move(results[k]);
                    ready[(first + k) % window] = 1;
                }
                wake = printerWaits && first == printed;
            }
            if (wake) printerCv.notify_one();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(worker);

    int status = 0;
    std::vector<Result> batch;
    for (;;) {
        bool wakeWalker;
        {
            std::unique_lock lock(m);
            while (!ready[printed % window] && !(walkDone && printed == walked)) {
                printerWaits = true;
                printerCv.wait(lock);
                printerWaits = false;
            }
            while (ready[printed % window]) {
                batch.push_back(std::move(slots[printed % window]));
                ready[printed % window] = 0;
                ++printed;
            }
            wakeWalker = walkerWaits;
        }
        if (batch.empty()) break;
        if (wakeWalker) walkerCv.notify_one();
        for (auto& r : batch) {
            if (!r.ok) status = 1;
            Emit(r.text);
        }
        progress.Done(batch.size());
        batch.clear();
    }
    walker.join();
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
    // Reports go out in large writes unless someone is watching them.
    if (isatty(STDOUT_FILENO) != 1) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    // A session is one window, in order; so is the run whose last window gives the picture.
    unsigned jobs = 1;
    if (!opt.session && opt.savePicture.empty() && (opt.recursive || opt.paths.size() > 1))
        jobs = opt.jobs ? opt.jobs : std::max(1u, std::thread::hardware_concurrency());
    Progress progress(Progress::Wanted() ? CountFiles(opt.paths, opt.recursive) : 0);
    FileWalk walk(opt.paths, opt.recursive);

    int status = 0;
    if (jobs > 1) {
        status = RunParallel(walk, jobs, opt, progress);
    } else {
        RecordingHost host;
        std::unique_ptr<TForm1> form;
        std::string path;
        for (bool first = true; walk.Next(path); first = false) {
            if (!opt.session || !form) {
                form = std::make_unique<TForm1>(host);
                SetUp(*form, opt);
            }
            host.Reset();
            form->OpenFile(path);
            Result r = Render(path, *form, host, opt, first);
            if (!r.ok) status = 1;
            Emit(r.text);
            progress.Done(1);
        }
        if (!opt.savePicture.empty() && !SavePicture(form.get(), opt.savePicture)) status = 1;
    }
    progress.Finish();
    std::fflush(stdout);
    return status;
}
