// sondeur-dump: the window's report, for scripts, tests and whole libraries.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "cli/Dump.h"
#include "cli/FolderWalk.h"
#include "cli/Options.h"
#include "cli/OrderedRun.h"
#include "cli/Progress.h"
#include "io/Errors.h"

using namespace sondeur::cli;

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    if (parsed.outcome == ParsedCommandLine::Outcome::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parsed.outcome == ParsedCommandLine::Outcome::UsageError) {
        std::fputs(parsed.error.c_str(), stderr);
        std::fputs(kUsage, stderr);
        return 2;
    }
    const Options& opt = parsed.options;
    // Reports go out in large writes unless someone is watching them.
    if (isatty(STDOUT_FILENO) != 1) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    // A session is one window, in order; so is the run whose last window gives the picture.
    unsigned jobs = 1;
    if (!opt.session && opt.savePicture.empty() && (opt.recursive || opt.paths.size() > 1))
        jobs = opt.jobs ? opt.jobs : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
    Progress progress(Progress::Wanted() ? CountFiles(opt.paths, opt.recursive) : 0);
    FileWalk walk(opt.paths, opt.recursive);

    int status = 0;
    if (jobs > 1) {
        OrderedRun run(
            jobs, [&opt](const std::string& path, size_t index) { return AnalyseAlone(path, opt, index == 0); },
            [&progress](std::vector<Rendered>& next) {
                for (const Rendered& r : next) Emit(r.text);
                progress.Done(next.size());
            });
        status = run.Run(walk) ? 0 : 1;
    } else {
        status = RunInOrder(walk, opt, progress);
    }
    progress.Finish();
    for (const std::string& folder : walk.Unreadable()) {
        std::fprintf(stderr, "sondeur-dump : dossier illisible, passé : %s\n", folder.c_str());
        status = 1;
    }
    // A report that did not reach its reader (a full disk, a closed pipe) is
    // a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "sondeur-dump : écriture du rapport impossible : %s\n", sondeur::FrenchReason(errno).c_str());
        return 1;
    }
    return status;
}
