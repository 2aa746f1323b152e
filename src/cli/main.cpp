// sondeur-dump: the window's report, for scripts, tests and whole libraries.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "batch/FolderWalk.h"
#include "batch/OrderedRun.h"
#include "cli/Dump.h"
#include "cli/Options.h"
#include "cli/Progress.h"
#include "cli/SoundStep.h"
#include "io/Errors.h"
#include "report/Csv.h"

using namespace sondeur::cli;
using sondeur::batch::CountFiles;

namespace {

#ifndef SONDEUR_WITH_SOUND
// This program is one static executable, which the decoders (shared
// libraries only) cannot join: --decode runs its twin that links them,
// found beside it, with the same arguments.
void RunSoundTwin(char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    std::string twin(self, static_cast<size_t>(n));
    twin = twin.substr(0, twin.rfind('/') + 1) + "sondeur-dump-sound";
    execv(twin.c_str(), argv);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    if (parsed.outcome == ParsedCommandLine::Outcome::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parsed.outcome == ParsedCommandLine::Outcome::UsageError) {
        std::fputs(parsed.error.c_str(), stderr);
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const Options& opt = parsed.options;
#ifdef SONDEUR_WITH_SOUND
    InstallSoundStep();
#else
    if (opt.decode) {
        RunSoundTwin(argv);
        std::fprintf(stderr, "sondeur-dump : décodage du son indisponible (sondeur-dump-sound introuvable : %s)\n",
                     sondeur::FrenchReason(errno).c_str());
        return kExitFailed;
    }
#endif
    if (!opt.spectrogram.empty() && SpectrogramIntoFolder(opt) && mkdir(opt.spectrogram.c_str(), 0777) != 0 &&
        errno != EEXIST) {
        std::fprintf(stderr, "sondeur-dump : impossible de créer le dossier %s : %s\n", opt.spectrogram.c_str(),
                     sondeur::FrenchReason(errno).c_str());
        return kExitFailed;
    }
    // Reports go out in large writes unless someone is watching them.
    if (isatty(STDOUT_FILENO) != 1) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    // A session is one window, in order.
    unsigned jobs = 1;
    if (!opt.session && (opt.recursive || opt.paths.size() > 1))
        jobs = opt.jobs ? opt.jobs : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
    Progress progress(Progress::Wanted() ? CountFiles(opt.paths, opt.recursive) : 0);
    FileWalk walk(opt.paths, opt.recursive);

    if (opt.csv) {
        std::string header;
        sondeur::AppendCsvHeader(header, opt.decode);
        Emit(header);
    }
    int status = 0;
    sondeur::batch::Tally tally;
    if (jobs > 1)
        status = RunInParallel(walk, opt, jobs, progress, tally);
    else
        status = RunInOrder(walk, opt, progress, tally);
    progress.Finish();
    // The report first, whole, where both outputs go to one place.
    std::fflush(stdout);
    for (const std::string& notice : walk.TakeNotices()) std::fprintf(stderr, "sondeur-dump : %s\n", notice.c_str());
    if (walk.UnreadableFolders() > 0) status = kExitFailed;
    if (opt.recursive) std::fprintf(stderr, "%s\n", tally.Line().c_str());
    // A report that did not reach its reader (a full disk, a closed pipe) is
    // a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "sondeur-dump : écriture du rapport impossible : %s\n", sondeur::FrenchReason(errno).c_str());
        return kExitFailed;
    }
    return status;
}
