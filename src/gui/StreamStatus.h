// The status line under the panes: the stream walk of the last file
// analysed, run on a thread of its own once the panes are filled, so that a
// damaged or hostile file never holds up the panes or the window.
#pragma once
#include <QObject>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "stream/StreamWalk.h"

class QLabel;
class QThread;
class QWidget;

namespace sondeur::gui {

class StreamStatus : public QObject {
    Q_OBJECT
public:
    // The line is a label named "StreamStatus" in `parent`.
    explicit StreamStatus(QWidget* parent);
    // Cancels the walks still running and waits for them.
    ~StreamStatus() override;

    QLabel* Label() const { return label_; }
    void Place(int left, int top, int width, int height);

    // A new analysis: the walk of the previous one is cancelled, and its
    // result, should it still come, is ignored.
    void Start(const std::string& path, const StreamOrigin& origin);

signals:
    // The line of the latest walk is shown.
    void Shown();

private:
    struct Walk {
        std::atomic<bool> cancel{false};
        QThread* thread = nullptr;
    };
    void Show(unsigned generation, const std::string& line);

    QLabel* label_;
    unsigned generation_ = 0;
    std::vector<std::shared_ptr<Walk>> walks_;
};

}  // namespace sondeur::gui
