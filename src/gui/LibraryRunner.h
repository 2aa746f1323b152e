// The two passes of the library view on every core, through the engine of
// sondeur-dump -r -j, off the window's thread: the window takes what they
// found a few times a second, so it never waits for a file.
#pragma once
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/LibraryPasses.h"
#include "batch/OrderedRun.h"

namespace sondeur::gui {

class LibraryModel;

class LibraryRunner : public QObject {
    Q_OBJECT
public:
    enum class Phase { Idle, Tags, Stream, Done, Stopped };

    LibraryRunner(LibraryModel& model, unsigned jobs = 0, QObject* parent = nullptr);
    ~LibraryRunner() override;

    // Stops what runs, empties the model, and starts over on `root`.
    void Start(const std::string& root);
    // No file is started after this; the passes end as soon as the files
    // under way are done.
    void Stop();
    Phase CurrentPhase() const { return phase_; }
    // Files handed to the model in this phase, and (in the second) how many there are.
    size_t Done() const { return done_; }
    size_t Total() const { return total_; }
    // What the walk skipped (unreadable folders, links that lead nowhere).
    const std::vector<std::string>& Notices() const { return notices_; }
    // "1 234 sur 20 000 · environ 2 min restantes"
    QString ProgressText() const;

signals:
    // The model has taken more, or the phase has changed.
    void Progressed();
    void Finished();

private:
    void Run(std::string root);
    template <class Result>
    void RunStoppable(batch::OrderedRunOf<Result>& run, batch::OrderedRunOf<Result>*& slot, batch::FileWalk& walk);
    void Drain();
    void Join();

    LibraryModel& model_;
    const unsigned jobs_;
    QTimer timer_;
    std::thread thread_;

    // Shared with the passes' thread.
    std::mutex m_;
    std::deque<batch::LibraryFile> found_;
    std::deque<batch::StreamFinding> walked_;  // in the files' order
    std::vector<std::string> newNotices_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> cancel_ = false;  // the stream walk under way
    std::atomic<int> threadPhase_ = 0;
    std::atomic<bool> threadEnded_ = true;
    std::atomic<size_t> secondTotal_ = 0;
    batch::OrderedRunOf<batch::LibraryFile>* firstRun_ = nullptr;
    batch::OrderedRunOf<batch::StreamFinding>* secondRun_ = nullptr;

    // The window's side.
    Phase phase_ = Phase::Idle;
    size_t done_ = 0, total_ = 0;
    std::vector<std::string> notices_;
    std::chrono::steady_clock::time_point phaseStart_;
};

}  // namespace sondeur::gui
