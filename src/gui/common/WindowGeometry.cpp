#include "gui/common/WindowGeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace sondeur::gui {

namespace {
// The frame that a window manager draws, before the window is shown and the
// real one is known: a title bar and thin borders.
constexpr QMargins kGuessedFrame(4, 28, 4, 4);
// Long enough for the window manager's own placing to be over: what it does
// until then is not the user's doing.
constexpr int kSettleMs = 300;
}  // namespace

QRect ClampedTo(const QRect& frame, const QRect& available) {
    if (available.isEmpty()) return frame;
    QRect r = frame;
    r.setWidth(std::min(r.width(), available.width()));
    r.setHeight(std::min(r.height(), available.height()));
    r.moveLeft(std::clamp(r.left(), available.left(), available.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), available.top(), available.bottom() - r.height() + 1));
    return r;
}

QRect FrameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    if (frame != window.geometry()) return frame;
    return QRect(window.pos(), window.size().grownBy(kGuessedFrame));
}

QRect AvailableAround(const QRect& frame) {
    QScreen* best = nullptr;
    int bestArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(frame);
        const int area = common.width() * common.height();
        if (area > bestArea) best = s, bestArea = area;
    }
    if (!best) best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

QRect InCorner(const QRect& owner, const QSize& size, const QSize& least, Qt::Corner corner, const QRect& available) {
    const QSize fits = size.boundedTo(QSize(owner.width() / 3, (owner.height() - kStatusLineRoom) / 2)).expandedTo(least.boundedTo(size));
    QRect r(QPoint(), fits);
    switch (corner) {
        case Qt::TopLeftCorner: r.moveTopLeft(owner.topLeft()); break;
        case Qt::TopRightCorner: r.moveTopRight(owner.topRight()); break;
        case Qt::BottomLeftCorner: r.moveBottomLeft(owner.bottomLeft() - QPoint(0, kStatusLineRoom)); break;
        case Qt::BottomRightCorner: r.moveBottomRight(owner.bottomRight() - QPoint(0, kStatusLineRoom)); break;
    }
    return ClampedTo(r, available);
}

void KeepAbove(QWidget& window, QWidget& owner) {
    QWindow* above = owner.window()->windowHandle();
    if (!above) return;
    window.winId();  // its native window, to be told before it is mapped
    if (QWindow* w = window.windowHandle(); w && w->transientParent() != above) w->setTransientParent(above);
}

KeptGeometry::KeptGeometry(QWidget& window, QSettings& settings, QString key)
    : QObject(&window), window_(window), settings_(settings), key_(std::move(key)) {
    window_.installEventFilter(this);
}

bool KeptGeometry::HasKept() const { return settings_.value(key_ + "-cadre").toRect().isValid(); }

bool KeptGeometry::Restore() {
    // The frame kept as a plain rectangle: Qt's own saved geometry is
    // dropped on a screen smaller than the one it was saved on.
    const QRect kept = settings_.value(key_ + "-cadre").toRect();
    bool restored = kept.isValid();
    if (restored) {
        window_.move(kept.topLeft());
        window_.resize(kept.size());
    } else if (const QByteArray before = settings_.value(key_).toByteArray(); !before.isEmpty()) {
        restored = window_.restoreGeometry(before);  // as kept before this form, if Qt takes it
    }
    // Not yet shown: the frame is a guess, set right once it is known. Until
    // then the position is that of the frame, the size that of the inside.
    const QRect frame = FrameOf(window_);
    const QSize border = frame.size() - window_.size();
    const QRect fitted = ClampedTo(frame, AvailableAround(frame));
    if (fitted != frame && !window_.isMaximized()) {
        window_.resize((fitted.size() - border).expandedTo(window_.minimumSize()));
        window_.move(fitted.topLeft());
    }
    if (restored && settings_.value(key_ + "-agrandie").toBool()) window_.setWindowState(Qt::WindowMaximized);
    Adopt();
    return restored;
}

void KeptGeometry::ClampShown() {
    if (window_.isMaximized() || window_.isFullScreen()) return;
    const QRect frame = window_.frameGeometry();
    const QRect fitted = ClampedTo(frame, AvailableAround(frame));
    if (fitted == frame) return;
    const QSize border = frame.size() - window_.size();
    window_.resize(fitted.size() - border);
    window_.move(fitted.topLeft());  // move() places the frame
}

bool KeptGeometry::ChangedByUser() const {
    return window_.geometry() != ours_ || int(window_.windowState()) != ourState_;
}

void KeptGeometry::Adopt() {
    ours_ = window_.geometry();
    ourState_ = int(window_.windowState());
}

bool KeptGeometry::KeptOverOwner() const { return settings_.value(key_ + "-sur-principale", false).toBool(); }

void KeptGeometry::Store(const QRect& owner) {
    if (!ChangedByUser()) return;
    // The frame's place and the inside's size, as move() and resize() take them.
    const QRect normal = window_.normalGeometry();
    const QPoint frameOffset = window_.geometry().topLeft() - window_.frameGeometry().topLeft();
    settings_.setValue(key_ + "-cadre", QRect(normal.topLeft() - frameOffset, normal.size()));
    settings_.setValue(key_ + "-agrandie", window_.isMaximized());
    settings_.setValue(key_ + "-sur-principale", !owner.isEmpty() && window_.frameGeometry().intersects(owner));
}

bool KeptGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show && !clampedOnce_) {
        clampedOnce_ = true;
        // Once the frame is known, and once the window manager has placed it.
        auto clamp = [this] {
            ClampShown();
            Adopt();
        };
        QTimer::singleShot(0, this, clamp);
        QTimer::singleShot(kSettleMs, this, clamp);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace sondeur::gui
