#include "gui/library/LibraryRunner.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "audio/DecoderMessages.h"
#include "batch/LibraryPasses.h"
#include "batch/OrderedRun.h"
#include "gui/library/LibraryModel.h"

namespace sondeur::gui {

namespace {
// Handed to the model at one go: few enough that taking them never holds
// the window up (a row goes in in a fraction of a microsecond, a row that
// the second pass packed again takes its place in less); what is left is taken as soon as the window has
// answered what else it has to do.
constexpr size_t kRowsPerTick = 10000, kFindingsPerTick = 4000;
constexpr int kTickMs = 20;
constexpr int kPhaseTags = 1, kPhaseStream = 2, kPhaseDone = 3, kPhaseSound = 4;

// The workers' heaps hold a file's analysis while it runs (the rows go to
// the table's own store): each growth of a heap holds the process's memory
// lock, which stops every thread that touches a new page, so a heap grows
// by a megabyte at least, a few times in a pass rather than a thousand. A
// heap keeps that much free at its top for good, which a larger step would
// multiply by the workers once the passes are over.
// Setting it also stops glibc from raising by itself the size from which a
// block gets pages of its own (it does so after the first such block is
// freed): that size is set where glibc would take it, or every picture the
// window decodes afterwards would cost a mapping and its page faults.
void LetHeapsGrowInSteps() {
#ifdef __GLIBC__
    static const bool once = [] { return mallopt(M_TOP_PAD, 1 << 20) == 1 && mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1; }();
    (void)once;
#endif
}

// At most `most` of what waits, first come first.
template <class T>
std::vector<T> TakeSome(std::deque<std::vector<T>>& waiting, size_t most) {
    std::vector<T> some;
    while (!waiting.empty() && some.size() < most) {
        auto& batch = waiting.front();
        const size_t n = std::min(batch.size(), most - some.size());
        if (some.empty() && n == batch.size()) {
            some = std::move(batch);
        } else {
            some.insert(some.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(n)));
            batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(n));
        }
        if (batch.empty()) waiting.pop_front();
    }
    return some;
}
// Hands at most `most` of what waits to `apply`, first come first; `taken`
// is how far the first batch went. Gives how many it handed.
template <class T, class Apply>
size_t TakeEach(std::deque<std::vector<T>>& waiting, size_t& taken, size_t most, Apply apply) {
    size_t handed = 0;
    while (!waiting.empty() && handed < most) {
        auto& batch = waiting.front();
        const size_t n = std::min(batch.size() - taken, most - handed);
        for (size_t k = taken; k < taken + n; ++k) apply(batch[k]);
        handed += n;
        taken += n;
        if (taken == batch.size()) {
            waiting.pop_front();
            taken = 0;
        }
    }
    return handed;
}
}  // namespace

struct LibraryRunner::Shared {
    std::mutex m;
    // The engine's batches as they come, handed over whole: the engine's
    // thread must never wait for the window, or the walk and the workers
    // wait for it in turn.
    std::vector<std::vector<batch::PackedRow>> found;
    std::vector<std::vector<batch::PackedRow>> walked;  // the rows with their streams
    std::vector<std::string> notices;
    std::atomic<bool> stop = false;
    std::atomic<bool> cancel = false;  // the stream walks under way
    std::atomic<int> phase = kPhaseTags;
    std::atomic<bool> ended = false;
    std::atomic<size_t> secondTotal = 0;
    batch::OrderedRunOf<batch::PackedRow>* firstRun = nullptr;
    batch::OrderedRunOf<batch::PackedRow>* secondRun = nullptr;
    std::vector<std::vector<SoundFinding>> sounded;
    batch::OrderedRunOf<SoundFinding>* soundRun = nullptr;
    std::shared_ptr<batch::RowStore> store;  // the table's, where the passes pack their rows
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

    void Run(const std::string& root, unsigned jobs, int32_t pictureBytesLimit, const CodePage* page) {
        batch::FileWalk walk({root}, true);
        // The second pass needs, of each file, its row as the first pass
        // packed it: where the stream starts, and what to add it to.
        std::vector<std::string_view> rows;
        {
            // As they are done: the table puts each at its place in the
            // walk's order, and a file that takes long holds up no other.
            batch::OrderedRunOf<batch::PackedRow> run(
                jobs,
                [this, pictureBytesLimit, page](const std::string& path, size_t index) {
                    batch::LibraryFile f = batch::FirstPass(path, pictureBytesLimit, page);
                    f.index = index;
                    return batch::PackedRow{batch::Pack(f, *store), f.ok};
                },
                [&](std::vector<batch::PackedRow>& next) {
                    for (const auto& row : next) {
                        const size_t index = row.file.index;
                        if (index >= rows.size()) rows.resize(index + 1);
                        rows[index] = row.file.bytes;
                    }
                    auto skipped = walk.TakeNotices();
                    std::lock_guard lock(m);
                    found.push_back(std::move(next));
                    for (auto& n : skipped) notices.push_back(std::move(n));
                },
                batch::OrderedRunOf<batch::PackedRow>::Order::AsDone);
            RunStoppable(run, firstRun, walk);
            std::lock_guard lock(m);
            for (auto& n : walk.TakeNotices()) notices.push_back(std::move(n));
        }
        if (stop) return;
        std::vector<std::string> paths;
        paths.reserve(rows.size());
        for (const auto& row : rows) paths.push_back(batch::SeenOf(row).path);
        secondTotal = rows.size();
        phase = kPhaseStream;
        // The window need not wait for its next look to know that every row is in.
        Wake();
        batch::FileWalk files(std::move(paths), false);
        // The rows go by their index, as they come: a file that takes
        // seconds to walk holds up no other. Each worker adds the stream to
        // the row as the first pass packed it and packs it again, so that
        // the window only puts it in its place.
        batch::OrderedRunOf<batch::PackedRow> run(
            jobs,
            [&](const std::string&, size_t index) {
                batch::LibraryFile f = batch::Unpack(rows[index]);
                f.index = index;
                batch::ApplySecondPass(f, batch::SecondPass(batch::FileSeen(f), &cancel, pictureBytesLimit, page));
                return batch::PackedRow{batch::Pack(f, *store), true};
            },
            [&](std::vector<batch::PackedRow>& next) {
                std::lock_guard lock(m);
                walked.push_back(std::move(next));
            },
            batch::OrderedRunOf<batch::PackedRow>::Order::AsDone);
        RunStoppable(run, secondRun, files);
        // Every row is packed: the table alone keeps the store from now on,
        // and may move its rows into a smaller one.
        store.reset();
        if (!stop) phase = kPhaseDone;
        Wake();
    }

    // The sound of the table's files, each given by its place in the walk.
    void RunSound(std::vector<batch::FileSeen> seen, std::vector<size_t> indices, unsigned jobs,
                  int32_t pictureBytesLimit, const CodePage* page) {
        std::vector<std::string> paths;
        paths.reserve(seen.size());
        for (const auto& f : seen) paths.push_back(f.path);
        batch::FileWalk files(std::move(paths), false);
        batch::OrderedRunOf<SoundFinding> run(
            jobs,
            [&](const std::string&, size_t at) {
                SoundFinding f = SoundPass(seen[at], &cancel, pictureBytesLimit, page);
                f.index = indices[at];
                return f;
            },
            [&](std::vector<SoundFinding>& next) {
                std::lock_guard lock(m);
                sounded.push_back(std::move(next));
            },
            batch::OrderedRunOf<SoundFinding>::Order::AsDone);
        RunStoppable(run, soundRun, files);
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
    rowsWaiting_.clear();
    findingsWaiting_.clear();
    soundsWaiting_.clear();
    findingsTaken_ = 0;
    stoppedIn_ = Phase::Idle;
    model_.Reset(root);
    phase_ = Phase::Tags;
    done_ = total_ = 0;
    phaseStart_ = std::chrono::steady_clock::now();
    LetHeapsGrowInSteps();
    shared_ = std::make_shared<Shared>();
    shared_->owner = this;
    shared_->store = model_.Store();
    // The thread holds the state too, for as long as it runs.
    shared_->thread = std::thread([state = shared_, root, jobs = jobs_, limit = pictureBytesLimit_, page = textCodePage_] {
        state->Run(root, jobs, limit, page);
        state->ended = true;
    });
    timer_.start();
    emit Progressed();
}

bool LibraryRunner::CanStartSound() const {
    const bool ended = phase_ == Phase::Done || (phase_ == Phase::Stopped && !timer_.isActive());
    return ended && model_.Size() > 0;
}

bool LibraryRunner::StartSound() {
    if (!CanStartSound()) return false;
    Release();
    // Every row's file, as the table holds it now.
    std::vector<batch::FileSeen> seen;
    std::vector<size_t> indices;
    seen.reserve(model_.Size());
    indices.reserve(model_.Size());
    for (size_t r = 0; r < model_.Size(); ++r) {
        seen.push_back(model_.Seen(static_cast<int>(r)));
        indices.push_back(model_.Row(static_cast<int>(r)).index);
    }
    soundsWaiting_.clear();
    findingsWaiting_.clear();
    findingsTaken_ = 0;
    stoppedIn_ = Phase::Idle;
    phase_ = Phase::Sound;
    done_ = 0;
    total_ = seen.size();
    phaseStart_ = std::chrono::steady_clock::now();
    audio::InstallMessageRoutes();  // before any thread decodes
    shared_ = std::make_shared<Shared>();
    shared_->owner = this;
    shared_->phase = kPhaseSound;
    shared_->thread = std::thread([state = shared_, seen = std::move(seen), indices = std::move(indices), jobs = jobs_,
                                   limit = pictureBytesLimit_, page = textCodePage_]() mutable {
        state->RunSound(std::move(seen), std::move(indices), jobs, limit, page);
        state->ended = true;
    });
    timer_.start();
    emit Progressed();
    return true;
}

void LibraryRunner::Stop() {
    if (phase_ != Phase::Tags && phase_ != Phase::Stream && phase_ != Phase::Sound) return;
    {
        std::lock_guard lock(shared_->m);
        shared_->stop = true;
        shared_->cancel = true;
        if (shared_->firstRun) shared_->firstRun->Stop();
        if (shared_->secondRun) shared_->secondRun->Stop();
        if (shared_->soundRun) shared_->soundRun->Stop();
    }
    // Said at once, even when a file under way takes long: the window does not wait for it.
    stoppedIn_ = phase_;
    phase_ = Phase::Stopped;
    emit Progressed();
}

void LibraryRunner::Drain() {
    // Ended: a wake the passes' thread queued before it ended would say Finished a second time.
    if (!shared_ || !timer_.isActive()) return;
    Shared& s = *shared_;
    int phase;
    {
        std::lock_guard lock(s.m);
        for (auto& batch : s.found) rowsWaiting_.push_back(std::move(batch));
        s.found.clear();
        for (auto& batch : s.walked) findingsWaiting_.push_back(std::move(batch));
        s.walked.clear();
        for (auto& batch : s.sounded) soundsWaiting_.push_back(std::move(batch));
        s.sounded.clear();
        phase = s.phase;
        for (auto& notice : s.notices) notices_.push_back(std::move(notice));
        s.notices.clear();
    }
    std::vector<batch::PackedFile> rows;
    for (auto& row : TakeSome(rowsWaiting_, kRowsPerTick)) rows.push_back(row.file);
    model_.Append(rows);
    const bool allRowsIn = rowsWaiting_.empty() && phase >= kPhaseStream;
    if (phase_ == Phase::Tags) done_ = model_.Size();
    if (phase_ == Phase::Tags && allRowsIn) {
        phase_ = Phase::Stream;
        done_ = 0;
        total_ = s.secondTotal;
        phaseStart_ = std::chrono::steady_clock::now();
    }
    TakeFindings();
    TakeSounds();
    const bool more = !rowsWaiting_.empty() ||
                      ((!findingsWaiting_.empty() || !soundsWaiting_.empty()) && phase_ != Phase::Stopped);
    bool ended = false;
    if (phase_ == Phase::Stopped) {
        // The rows of files under way still come.
        ended = s.ended && !more;
    } else if ((phase_ == Phase::Stream || phase_ == Phase::Sound) && phase == kPhaseDone && !more && done_ >= total_) {
        doneAfter_ = phase_;
        phase_ = Phase::Done;
        ended = true;
        // Each pass packed every row anew: what the earlier ones packed goes.
        model_.Compact();
        // And what the passes' threads freed, which their heaps would keep.
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
    emit Progressed();
    if (ended) {
        timer_.stop();
        emit Finished();
    } else if (more && !drainPosted_) {
        drainPosted_ = true;
        QMetaObject::invokeMethod(this, [this] {
            drainPosted_ = false;
            Drain();
        }, Qt::QueuedConnection);
    }
}

void LibraryRunner::TakeFindings() {
    // The second pass's findings are taken once every row is in, where they
    // lie; after a stop, they may be of walks cut short and say nothing true.
    if (phase_ == Phase::Stream)
        done_ += TakeEach(findingsWaiting_, findingsTaken_, kFindingsPerTick,
                          [this](const batch::PackedRow& row) { model_.Update(row.file); });
}

void LibraryRunner::TakeSounds() {
    if (phase_ == Phase::Sound)
        done_ += TakeEach(soundsWaiting_, findingsTaken_, kFindingsPerTick,
                          [this](SoundFinding& f) { model_.ApplySound(f.index, std::move(f)); });
}

QString LibraryRunner::ProgressText() const {
    switch (phase_) {
        case Phase::Idle: return {};
        case Phase::Tags: return "Étiquettes et en-têtes : " + GroupedNumber(static_cast<int64_t>(done_)) + " fichiers";
        case Phase::Stream:
        case Phase::Sound: {
            QString text = QString(phase_ == Phase::Stream ? "Flux : " : "Son : ") + GroupedNumber(static_cast<int64_t>(done_)) +
                           " sur " + GroupedNumber(static_cast<int64_t>(total_));
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - phaseStart_).count();
            if (done_ > 0 && done_ < total_ && elapsed > 1) {
                const double left = elapsed / double(done_) * double(total_ - done_);
                const auto s = static_cast<long long>(left + 0.5);
                text += s >= 60 ? QString(" · environ %1 min restantes").arg((s + 30) / 60)
                                : QString(" · environ %1 s restantes").arg(s);
            }
            return text;
        }
        case Phase::Done: return doneAfter_ == Phase::Sound ? "Son analysé" : "Terminé";
        case Phase::Stopped: return "Arrêté";
    }
    return {};
}

}  // namespace sondeur::gui
