// sondeur-dump: the window's report, for scripts, tests and whole libraries.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "batch/FolderWalk.h"
#include "batch/OrderedRun.h"
#include "cli/Dump.h"
#include "cli/Options.h"
#include "cli/Progress.h"
#include "io/Errors.h"
#include "report/Csv.h"

using namespace sondeur::cli;
using sondeur::batch::CountFiles;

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
        sondeur::AppendCsvHeader(header);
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
