// The two passes of the library view on every core, through the engine of
// sondeur-dump -r -j, off the window's thread: the window takes what they
// found a few times a second, so it never waits for a file.
#pragma once
#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gui/library/LibrarySound.h"
#include "batch/LibraryPasses.h"
#include "batch/LibraryRows.h"

namespace sondeur::gui {

class LibraryModel;

class LibraryRunner : public QObject {
    Q_OBJECT
public:
    enum class Phase { Idle, Tags, Stream, Done, Stopped, Sound };

    LibraryRunner(LibraryModel& model, unsigned jobs = 0, QObject* parent = nullptr);
    ~LibraryRunner() override;

    // Stops what runs, empties the model, and starts over on `root`.
    void Start(const std::string& root);
    // The largest cover taken, as the window takes it: from the next start on.
    void SetPictureBytesLimit(int32_t bytes) { pictureBytesLimit_ = bytes; }
    int32_t PictureBytesLimit() const { return pictureBytesLimit_; }
    // The code page of old text, nothing for a guess per file.
    void SetTextCodePage(const CodePage* page) { textCodePage_ = page; }
    const CodePage* TextCodePage() const { return textCodePage_; }
    // Decodes the sound of every file of the table, once its passes have
    // ended: false (and nothing started) while they run or with no file.
    bool StartSound();
    bool CanStartSound() const;
    // No file is started after this; the passes end as soon as the files
    // under way are done.
    void Stop();
    Phase CurrentPhase() const { return phase_; }
    // The phase that Stop cut short.
    Phase StoppedIn() const { return stoppedIn_; }
    // Files handed to the model in this phase, and (in the second) how many there are.
    size_t Done() const { return done_; }
    size_t Total() const { return total_; }
    // What the walk skipped (unreadable folders, links that lead nowhere).
    const std::vector<std::string>& Notices() const { return notices_; }
    // "Flux : 1 234 sur 20 000 · environ 2 min restantes"
    QString ProgressText() const;

    // What the passes' thread shares with the window: the thread keeps it
    // alive, so that a thread stuck on a hanging mount can be left behind.
    struct Shared;

signals:
    // The model has taken more, or the phase has changed.
    void Progressed();
    void Finished();

private:
    void Drain();
    // At most a tick's share of the second pass's findings into the model.
    void TakeFindings();
    void TakeSounds();
    // Lets go of the passes under way: joined if they have ended, else left to end alone.
    void Release();

    LibraryModel& model_;
    const unsigned jobs_;
    int32_t pictureBytesLimit_ = MaxPictureBytes;
    const CodePage* textCodePage_ = &CodePage::Western();
    QTimer timer_;
    std::shared_ptr<Shared> shared_;

    Phase phase_ = Phase::Idle;
    Phase stoppedIn_ = Phase::Idle;
    Phase doneAfter_ = Phase::Idle;  // the pass whose end made it Done
    size_t done_ = 0, total_ = 0;
    std::vector<std::string> notices_;
    // Taken from the passes, not yet in the model: at most a tick's share goes in at a time.
    std::deque<std::vector<batch::PackedRow>> rowsWaiting_;
    std::deque<std::vector<batch::PackedRow>> findingsWaiting_;
    std::deque<std::vector<SoundFinding>> soundsWaiting_;
    size_t findingsTaken_ = 0;  // of the first batch that waits
    std::chrono::steady_clock::time_point phaseStart_;
    bool drainPosted_ = false;  // a Drain waits in the event queue
};

}  // namespace sondeur::gui
