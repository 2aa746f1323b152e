/*
 * Shows one status line and runs the stream walk whose result goes on it. Start launches
 * AnalyseStream on a thread, a timer shows its percentage, and Show receives the result on the
 * window's thread. The parts of the line are kept apart, and Compose rebuilds the whole from them
 * after a change. Cancelling is only a request, so generation_ tells the latest walk's result from
 * an older one, and walks_ keeps each walk until its thread has finished.
 */
#include "gui/window/StreamStatus.h"

#include <QPainter>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace sondeur::gui {

namespace {
// Long enough to read a short sentence.
constexpr int kNoticeMs = 4000;
// Often enough to see a long walk move, seldom enough to cost nothing.
constexpr int kProgressMs = 250;
constexpr const char* kRunning = "Durée exacte : calcul en cours…";
}  // namespace

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void StatusLabel::SetLine(const QString& text, const QString& tooltip) {
    setText(text);
    setToolTip(tooltip.isEmpty() ? text : tooltip);
    update();
}

// Measures against the same width paintEvent cuts to, so the two agree.
bool StatusLabel::Elided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

// Draws in place of QLabel and cuts only what is painted: text() stays whole.
void StatusLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(room, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}

StreamStatus::StreamStatus(QWidget* parent)
    : QObject(parent), label_(new StatusLabel(parent)), progress_(new QTimer(this)) {
    label_->setObjectName("StreamStatus");
    progress_->setInterval(kProgressMs);
    connect(progress_, &QTimer::timeout, this, &StreamStatus::ShowProgress);
    Compose();
}

StreamStatus::~StreamStatus() {
    // All are told to stop before the first wait, so they wind down together. The waits are needed
    // because the threads use this object to deliver their results.
    for (auto& w : walks_) w->cancel = true;
    for (auto& w : walks_) {
        w->thread->wait();
        delete w->thread;  // its finished handler, queued to this object, goes with it
    }
}

void StreamStatus::Place(int left, int top, int width, int height) {
    label_->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

// Cancelled walks stay in walks_, since the destructor must still wait for their threads. The
// position and the notice are kept.
void StreamStatus::Forget() {
    for (auto& w : walks_) w->cancel = true;
    ++generation_;
    known_ = false;
    summary_.reset();
    latest_.reset();
    progress_->stop();
    main_.clear();
    messages_.clear();
    Compose();
}

// Messages of the new file must be set after this call, as Forget clears them.
void StreamStatus::Start(const std::string& path, const StreamOrigin& origin) {
    Forget();
    // A notice was about the file before; this one has its own line.
    ClearNotice();
    // Taken after Forget has raised it: if that made it 5, this walk carries 5, and the next Start
    // makes it 6, so a late Show(5) is dropped.
    const unsigned generation = generation_;
    main_ = kRunning;
    Compose();

    auto walk = std::make_shared<Walk>();
    // Holding the shared walk keeps cancel and percent alive for the thread, whatever happens to
    // walks_.
    walk->thread = QThread::create([this, walk, path, origin, generation] {
        std::optional<StreamSummary> summary = AnalyseStream(path, origin, &walk->cancel, &walk->percent);
        // Delivered on the window's thread; dropped with this object, which
        // waits for the thread before it goes.
        QMetaObject::invokeMethod(
            this, [this, generation, summary] { Show(generation, summary); }, Qt::QueuedConnection);
    });
    QThread* thread = walk->thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        // Out of the list before deleteLater, so the destructor never meets a deleted thread.
        walks_.erase(std::remove_if(walks_.begin(), walks_.end(), [thread](auto& w) { return w->thread == thread; }),
                     walks_.end());
        thread->deleteLater();
    });
    walks_.push_back(walk);
    latest_ = walk;
    progress_->start();
    thread->start(QThread::LowPriority);
}

void StreamStatus::ShowProgress() {
    if (!latest_ || known_) return progress_->stop();
    // Relaxed is enough: the number is only displayed, and no other data depends on it. The last %
    // has no digit after it, so arg() leaves it as text.
    main_ = QString("%1 %2 %").arg(kRunning).arg(latest_->percent.load(std::memory_order_relaxed));
    Compose();
}

void StreamStatus::Show(unsigned generation, std::optional<StreamSummary> summary) {
    if (generation != generation_) return;  // a stale walk's line
    // Set even when the summary is empty: the walk has ended, though it found nothing to report.
    known_ = true;
    progress_->stop();
    latest_.reset();
    summary_ = std::move(summary);
    main_ = QString::fromStdString(StreamStatusLine(summary_));
    Compose();
    emit Shown();
}

void StreamStatus::SetPosition(const QString& position) {
    position_ = position;
    Compose();
}

void StreamStatus::SetMessages(const QStringList& messages) {
    messages_ = messages;
    Compose();
}

void StreamStatus::ShowNotice(const QString& text, bool untilCleared, bool beside) {
    notice_ = text;
    noticeBeside_ = beside;
    // Ties the timer to this notice. With one shown at 0 s and another at 3 s, the first timer
    // fires at 4 s, finds a newer number and leaves the second until 7 s.
    const unsigned generation = ++noticeGeneration_;
    if (!untilCleared)
        QTimer::singleShot(kNoticeMs, this, [this, generation] {
            if (generation == noticeGeneration_) ClearNotice();
        });
    Compose();
}

void StreamStatus::ClearNotice() {
    ++noticeGeneration_;
    notice_.clear();
    Compose();
}

void StreamStatus::Compose() {
    // The place in a list goes with the line of the file shown.
    QString line = position_.isEmpty() || main_.isEmpty() ? main_ : position_ + " · " + main_;
    QString tooltip;
    if (!messages_.isEmpty()) {
        // Built before line is overwritten below. With main_ "M", position "P" and messages A and
        // B, the line reads "A ; B · P · M", and the tooltip has "P · M", A and B on separate
        // lines.
        tooltip = line + (line.isEmpty() ? "" : "\n") + messages_.join('\n');
        line = messages_.join(" ; ") + (line.isEmpty() ? "" : " · " + line);
    }
    if (!notice_.isEmpty()) {
        if (!noticeBeside_ || line.isEmpty()) return label_->SetLine(notice_);
        return label_->SetLine(notice_ + " · " + line, notice_ + "\n" + (tooltip.isEmpty() ? line : tooltip));
    }
    label_->SetLine(line, tooltip);
}

}  // namespace sondeur::gui
