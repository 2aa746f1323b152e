#include "gui/LibraryRunner.h"

#include <algorithm>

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

LibraryRunner::LibraryRunner(LibraryModel& model, unsigned jobs, QObject* parent)
    : QObject(parent), model_(model), jobs_(jobs ? jobs : std::max(1u, std::thread::hardware_concurrency())) {
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &LibraryRunner::Drain);
}

LibraryRunner::~LibraryRunner() {
    blockSignals(true);
    Stop();
    Join();
}

void LibraryRunner::Join() {
    if (thread_.joinable()) thread_.join();
}

void LibraryRunner::Start(const std::string& root) {
    Stop();
    Join();
    timer_.stop();
    stop_ = false;
    cancel_ = false;
    threadPhase_ = kPhaseTags;
    secondTotal_ = 0;
    found_.clear();
    walked_.clear();
    newNotices_.clear();
    notices_.clear();
    model_.Reset(root);
    phase_ = Phase::Tags;
    done_ = total_ = 0;
    phaseStart_ = std::chrono::steady_clock::now();
    threadEnded_ = false;
    thread_ = std::thread([this, root] { Run(root); });
    timer_.start();
    emit Progressed();
}

void LibraryRunner::Stop() {
    if (phase_ != Phase::Tags && phase_ != Phase::Stream) return;
    {
        std::lock_guard lock(m_);
        stop_ = true;
        cancel_ = true;
        if (firstRun_) firstRun_->Stop();
        if (secondRun_) secondRun_->Stop();
    }
    // Said at once, even when a file under way takes long: the window does not wait for it.
    phase_ = Phase::Stopped;
    emit Progressed();
}

// Runs with `slot` pointing at the run, so that Stop reaches it.
template <class Result>
void LibraryRunner::RunStoppable(batch::OrderedRunOf<Result>& run, batch::OrderedRunOf<Result>*& slot,
                                 batch::FileWalk& walk) {
    {
        std::lock_guard lock(m_);
        slot = &run;
        if (stop_) run.Stop();
    }
    run.Run(walk);
    std::lock_guard lock(m_);
    slot = nullptr;
}

void LibraryRunner::Run(std::string root) {
    struct Ended {
        std::atomic<bool>& flag;
        ~Ended() { flag = true; }
    } ended{threadEnded_};
    batch::FileWalk walk({root}, true);
    // The second pass needs, of each file, what the first found: its own copy, with no facts.
    std::vector<batch::LibraryFile> seen;
    {
        batch::OrderedRunOf<batch::LibraryFile> run(
            jobs_, [](const std::string& path, size_t) { return batch::FirstPass(path); },
            [&](std::vector<batch::LibraryFile>& next) {
                for (const auto& f : next) {
                    batch::LibraryFile light;
                    light.path = f.path;
                    light.origin = f.origin;
                    light.size = f.size;
                    light.modifiedNs = f.modifiedNs;
                    seen.push_back(std::move(light));
                }
                std::lock_guard lock(m_);
                for (auto& f : next) found_.push_back(std::move(f));
                for (auto& n : walk.TakeNotices()) newNotices_.push_back(std::move(n));
            });
        RunStoppable(run, firstRun_, walk);
        std::lock_guard lock(m_);
        for (auto& n : walk.TakeNotices()) newNotices_.push_back(std::move(n));
    }
    if (stop_) return;
    std::vector<std::string> paths;
    paths.reserve(seen.size());
    for (const auto& f : seen) paths.push_back(f.path);
    secondTotal_ = seen.size();
    threadPhase_ = kPhaseStream;
    // The window need not wait for its next look to know that every row is in.
    QMetaObject::invokeMethod(this, &LibraryRunner::Drain, Qt::QueuedConnection);
    batch::FileWalk files(std::move(paths), false);
    batch::OrderedRunOf<batch::StreamFinding> run(
        jobs_, [&](const std::string&, size_t index) { return batch::SecondPass(seen[index], &cancel_); },
        [&](std::vector<batch::StreamFinding>& next) {
            std::lock_guard lock(m_);
            for (auto& f : next) walked_.push_back(std::move(f));
        });
    RunStoppable(run, secondRun_, files);
    if (!stop_) threadPhase_ = kPhaseDone;
    QMetaObject::invokeMethod(this, &LibraryRunner::Drain, Qt::QueuedConnection);
}

void LibraryRunner::Drain() {
    std::vector<batch::LibraryFile> rows;
    std::vector<batch::StreamFinding> findings;
    int phase;
    bool more;
    {
        std::lock_guard lock(m_);
        const size_t n = std::min(found_.size(), kRowsPerTick);
        rows.assign(std::make_move_iterator(found_.begin()), std::make_move_iterator(found_.begin() + n));
        found_.erase(found_.begin(), found_.begin() + n);
        phase = threadPhase_;
        // The second pass's findings are taken once every row is in.
        if (found_.empty() && phase >= kPhaseStream && phase_ != Phase::Stopped) {
            const size_t k = std::min(walked_.size(), kRowsPerTick);
            findings.assign(std::make_move_iterator(walked_.begin()), std::make_move_iterator(walked_.begin() + k));
            walked_.erase(walked_.begin(), walked_.begin() + k);
        }
        for (auto& notice : newNotices_) notices_.push_back(std::move(notice));
        newNotices_.clear();
        more = !found_.empty() || !walked_.empty();
    }
    model_.Append(rows);
    bool ended = false;
    if (phase_ == Phase::Stopped) {
        // The rows of files under way still come; findings after a stop may
        // be of walks cut short and say nothing true.
        ended = threadEnded_ && !more;
    } else {
        if (phase_ == Phase::Tags) done_ = model_.Size();
        if (phase_ == Phase::Tags && phase >= kPhaseStream && found_.empty()) {
            phase_ = Phase::Stream;
            done_ = 0;
            total_ = secondTotal_;
            phaseStart_ = std::chrono::steady_clock::now();
        }
        for (auto& finding : findings) model_.ApplyStream(done_++, std::move(finding));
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
