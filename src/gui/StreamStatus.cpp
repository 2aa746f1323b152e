#include "gui/StreamStatus.h"

#include <QLabel>
#include <QThread>
#include <algorithm>

namespace sondeur::gui {

StreamStatus::StreamStatus(QWidget* parent) : QObject(parent), label_(new QLabel(parent)) {
    label_->setObjectName("StreamStatus");
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

StreamStatus::~StreamStatus() {
    // All are cancelled before the first wait, so that they wind down together rather than one
    // after another.
    for (auto& w : walks_) w->cancel = true;
    for (auto& w : walks_) {
        w->thread->wait();
        delete w->thread;  // its finished handler, queued to this object, goes with it
    }
}

void StreamStatus::Place(int left, int top, int width, int height) {
    label_->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

void StreamStatus::Start(const std::string& path, const StreamOrigin& origin) {
    for (auto& w : walks_) w->cancel = true;
    const unsigned generation = ++generation_;
    label_->setText("Durée exacte : calcul en cours…");
    label_->setToolTip(QString());

    auto walk = std::make_shared<Walk>();
    walk->thread = QThread::create([this, walk, path, origin, generation] {
        const std::string line = StreamStatusLine(AnalyseStream(path, origin, &walk->cancel));
        // Delivered on the window's thread; dropped with this object, which
        // waits for the thread before it goes.
        QMetaObject::invokeMethod(this, [this, generation, line] { Show(generation, line); }, Qt::QueuedConnection);
    });
    QThread* thread = walk->thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        walks_.erase(std::remove_if(walks_.begin(), walks_.end(), [thread](auto& w) { return w->thread == thread; }),
                     walks_.end());
        thread->deleteLater();
    });
    walks_.push_back(walk);
    thread->start(QThread::LowPriority);
}

void StreamStatus::Show(unsigned generation, const std::string& line) {
    if (generation != generation_) return;  // a stale walk's line
    const QString text = QString::fromStdString(line);
    label_->setText(text);
    label_->setToolTip(text);  // a long line is cut at the window's edge
    emit Shown();
}

}  // namespace sondeur::gui
