#include "gui/LibraryRunner.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "batch/LibraryPasses.h"
#include "batch/OrderedRun.h"
#include "gui/LibraryModel.h"
#include "io/ReadField.h"

namespace sondeur::gui {

namespace {
// Rows handed to the model at one go: enough for thousands a second, few
// enough that inserting them never holds the window up.
constexpr size_t kRowsPerTick = 10000;
constexpr int kTickMs = 20;
constexpr int kPhaseTags = 1, kPhaseStream = 2, kPhaseDone = 3;

QString Grouped(size_t n) { return QString::fromStdString(GroupedDigits(std::to_string(n))); }
}  // namespace

struct LibraryRunner::Shared {
    std::mutex m;
    std::deque<batch::LibraryFile> found;
    std::deque<batch::StreamFinding> walked;  // as they come, each with its index
    std::vector<std::string> notices;
    std::atomic<bool> stop = false;
    std::atomic<bool> cancel = false;  // the stream walks under way
    std::atomic<int> phase = kPhaseTags;
    std::atomic<bool> ended = false;
    std::atomic<size_t> secondTotal = 0;
    batch::OrderedRunOf<batch::LibraryFile>* firstRun = nullptr;
    batch::OrderedRunOf<batch::StreamFinding>* secondRun = nullptr;
    LibraryRunner* owner = nullptr;  // told when a pass ends; nobody once let go
    std::thread thread;

    void Wake() {
        std::lock_guard lock(m);
        if (owner) QMetaObject::invokeMethod(owner, &LibraryRunner::Drain, Qt::QueuedConnection);
    }

    // Runs with `slot` pointing at the run, so that Stop reaches it.
    template <class Result>
    void RunStoppable(batch::OrderedRunOf<Result>& run, batch::OrderedRunOf<Result>*& slot, batch::FileWalk& walk) {
        {
            std::lock_guard lock(m);
            slot = &run;
            if (stop) run.Stop();
        }
        run.Run(walk);
        std::lock_guard lock(m);
        slot = nullptr;
    }

    void Run(const std::string& root, unsigned jobs) {
        batch::FileWalk walk({root}, true);
        // The second pass needs, of each file, what the first found: its own copy, with no facts.
        std::vector<batch::LibraryFile> seen;
        {
            // As they are done: the table puts each at its place in the
            // walk's order, and a file that takes long holds up no other.
            batch::OrderedRunOf<batch::LibraryFile> run(
                jobs,
                [](const std::string& path, size_t index) {
                    batch::LibraryFile f = batch::FirstPass(path);
                    f.index = index;
                    return f;
                },
                [&](std::vector<batch::LibraryFile>& next) {
                    for (const auto& f : next) {
                        if (f.index >= seen.size()) seen.resize(f.index + 1);
                        batch::LibraryFile& light = seen[f.index];
                        light.path = f.path;
                        light.index = f.index;
                        light.origin = f.origin;
                        light.size = f.size;
                        light.modifiedNs = f.modifiedNs;
                    }
                    std::lock_guard lock(m);
                    for (auto& f : next) found.push_back(std::move(f));
                    for (auto& n : walk.TakeNotices()) notices.push_back(std::move(n));
                },
                batch::OrderedRunOf<batch::LibraryFile>::Order::AsDone);
            RunStoppable(run, firstRun, walk);
            std::lock_guard lock(m);
            for (auto& n : walk.TakeNotices()) notices.push_back(std::move(n));
        }
        if (stop) return;
        std::vector<std::string> paths;
        paths.reserve(seen.size());
        for (const auto& f : seen) paths.push_back(f.path);
        secondTotal = seen.size();
        phase = kPhaseStream;
        // The window need not wait for its next look to know that every row is in.
        Wake();
        batch::FileWalk files(std::move(paths), false);
        // The findings go by their index, as they come: a file that takes
        // seconds to walk holds up no other.
        batch::OrderedRunOf<batch::StreamFinding> run(
            jobs,
            [&](const std::string&, size_t index) {
                batch::StreamFinding f = batch::SecondPass(seen[index], &cancel);
                f.index = index;
                return f;
            },
            [&](std::vector<batch::StreamFinding>& next) {
                std::lock_guard lock(m);
                for (auto& f : next) walked.push_back(std::move(f));
            },
            batch::OrderedRunOf<batch::StreamFinding>::Order::AsDone);
        RunStoppable(run, secondRun, files);
        if (!stop) phase = kPhaseDone;
        Wake();
    }
};

LibraryRunner::LibraryRunner(LibraryModel& model, unsigned jobs, QObject* parent)
    : QObject(parent), model_(model), jobs_(jobs ? jobs : std::max(1u, std::thread::hardware_concurrency())) {
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &LibraryRunner::Drain);
}

LibraryRunner::~LibraryRunner() {
    blockSignals(true);
    Stop();
    Release();
}

void LibraryRunner::Release() {
    if (!shared_) return;
    {
        std::lock_guard lock(shared_->m);
        shared_->owner = nullptr;
    }
    if (shared_->ended)
        shared_->thread.join();
    else
        shared_->thread.detach();  // stuck on a file that does not answer: it ends when the file does
    shared_.reset();
}

void LibraryRunner::Start(const std::string& root) {
    Stop();
    Release();
    timer_.stop();
    notices_.clear();
    model_.Reset(root);
    phase_ = Phase::Tags;
    done_ = total_ = 0;
    phaseStart_ = std::chrono::steady_clock::now();
    shared_ = std::make_shared<Shared>();
    shared_->owner = this;
    // The thread holds the state too, for as long as it runs.
    shared_->thread = std::thread([state = shared_, root, jobs = jobs_] {
        state->Run(root, jobs);
        state->ended = true;
    });
    timer_.start();
    emit Progressed();
}

void LibraryRunner::Stop() {
    if (phase_ != Phase::Tags && phase_ != Phase::Stream) return;
    {
        std::lock_guard lock(shared_->m);
        shared_->stop = true;
        shared_->cancel = true;
        if (shared_->firstRun) shared_->firstRun->Stop();
        if (shared_->secondRun) shared_->secondRun->Stop();
    }
    // Said at once, even when a file under way takes long: the window does not wait for it.
    phase_ = Phase::Stopped;
    emit Progressed();
}

void LibraryRunner::Drain() {
    if (!shared_) return;
    Shared& s = *shared_;
    std::vector<batch::LibraryFile> rows;
    std::vector<batch::StreamFinding> findings;
    int phase;
    bool more, allRowsIn;
    {
        std::lock_guard lock(s.m);
        const size_t n = std::min(s.found.size(), kRowsPerTick);
        rows.assign(std::make_move_iterator(s.found.begin()), std::make_move_iterator(s.found.begin() + n));
        s.found.erase(s.found.begin(), s.found.begin() + n);
        phase = s.phase;
        // The second pass's findings are taken once every row is in.
        if (s.found.empty() && phase >= kPhaseStream && phase_ != Phase::Stopped) {
            const size_t k = std::min(s.walked.size(), kRowsPerTick);
            findings.assign(std::make_move_iterator(s.walked.begin()), std::make_move_iterator(s.walked.begin() + k));
            s.walked.erase(s.walked.begin(), s.walked.begin() + k);
        }
        for (auto& notice : s.notices) notices_.push_back(std::move(notice));
        s.notices.clear();
        allRowsIn = s.found.empty() && phase >= kPhaseStream;
        more = !s.found.empty() || (!s.walked.empty() && phase_ != Phase::Stopped);
    }
    model_.Append(rows);
    bool ended = false;
    if (phase_ == Phase::Stopped) {
        // The rows of files under way still come; findings after a stop may
        // be of walks cut short and say nothing true.
        ended = s.ended && !more;
    } else {
        if (phase_ == Phase::Tags) done_ = model_.Size();
        if (phase_ == Phase::Tags && allRowsIn) {
            phase_ = Phase::Stream;
            done_ = 0;
            total_ = s.secondTotal;
            phaseStart_ = std::chrono::steady_clock::now();
        }
        for (auto& finding : findings) {
            const size_t index = finding.index;
            model_.ApplyStream(index, std::move(finding));
            ++done_;
        }
        if (phase_ == Phase::Stream && phase == kPhaseDone && !more && done_ >= total_) {
            phase_ = Phase::Done;
            ended = true;
        }
    }
    emit Progressed();
    if (ended) {
        timer_.stop();
        emit Finished();
    }
}

QString LibraryRunner::ProgressText() const {
    switch (phase_) {
        case Phase::Idle: return {};
        case Phase::Tags: return "Étiquettes et en-têtes : " + Grouped(done_) + " fichiers";
        case Phase::Stream: {
            QString text = "Flux : " + Grouped(done_) + " sur " + Grouped(total_);
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - phaseStart_).count();
            if (done_ > 0 && done_ < total_ && elapsed > 1) {
                const double left = elapsed / double(done_) * double(total_ - done_);
                const auto s = static_cast<long long>(left + 0.5);
                text += s >= 60 ? QString(" · environ %1 min restantes").arg((s + 30) / 60)
                                : QString(" · environ %1 s restantes").arg(s);
            }
            return text;
        }
        case Phase::Done: return "Terminé";
        case Phase::Stopped: return "Arrêté";
    }
    return {};
}

}  // namespace sondeur::gui
