// The status line under the panes: a hint before any file, then the stream
// walk of the last file analysed (its progress while it runs), run on a thread of its own once the panes
// are filled, so that a damaged or hostile file never holds up the panes or
// the window. The place in a list of dropped files goes before it, and a
// notice (a drag over the window, a step that leads nowhere) stands in for
// it while it lasts.
#pragma once
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stream/StreamWalk.h"

class QThread;
class QTimer;
class QWidget;

namespace sondeur::gui {

inline constexpr const char* kStartHint = "Ouvrez un fichier (Ctrl+O) ou déposez-le ici";

// One line that never spills: cut with "…" where the room ends, the whole
// text in its tooltip.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent);
    // The tooltip is the whole text unless given.
    void SetLine(const QString& text, const QString& tooltip = QString());
    bool Elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class StreamStatus : public QObject {
    Q_OBJECT
public:
    // The line is a label named "StreamStatus" in `parent`.
    explicit StreamStatus(QWidget* parent);
    // Cancels the walks still running and waits for them.
    ~StreamStatus() override;

    StatusLabel* Label() const { return label_; }
    void Place(int left, int top, int width, int height);

    // A new analysis: the walk of the previous one is cancelled, and its
    // result, should it still come, is ignored.
    void Start(const std::string& path, const StreamOrigin& origin);
    // Another file is being opened: the line said nothing of it, and the
    // walk under way, if any, was of the file before.
    void Forget();
    // Whether the walk of the latest analysis has ended, and what it found.
    bool Known() const { return known_; }
    const std::optional<StreamSummary>& Summary() const { return summary_; }

    // "fichier 2 sur 5", or "" outside a list.
    void SetPosition(const QString& position);
    // The messages of the analysis shown, when they go to the status line
    // rather than to boxes: first on the line, each on its own in the
    // tooltip. A new analysis forgets them.
    void SetMessages(const QStringList& messages);
    const QStringList& Messages() const { return messages_; }
    // Stands in for the line for as long as it takes to read it, or until
    // cleared; `beside`, it goes before the line instead, which stays.
    void ShowNotice(const QString& text, bool untilCleared = false, bool beside = false);
    void ClearNotice();
    // Where the latest walk stands, in percent, while it runs; a timer
    // calls it every now and then.
    void ShowProgress();

signals:
    // The line of the latest walk is shown.
    void Shown();

private:
    struct Walk {
        std::atomic<bool> cancel{false};
        std::atomic<int> percent{0};
        QThread* thread = nullptr;
    };
    void Show(unsigned generation, std::optional<StreamSummary> summary);
    void Compose();

    StatusLabel* label_;
    unsigned generation_ = 0;
    unsigned noticeGeneration_ = 0;
    std::vector<std::shared_ptr<Walk>> walks_;
    std::shared_ptr<Walk> latest_;
    QTimer* progress_;  // while the latest walk runs
    QString main_ = kStartHint;
    QString position_;
    QString notice_;
    bool noticeBeside_ = false;
    QStringList messages_;
    bool known_ = false;
    std::optional<StreamSummary> summary_;
};

}  // namespace sondeur::gui
