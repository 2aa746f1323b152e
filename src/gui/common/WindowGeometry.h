// Where a window opens and what of its place is kept: the place the user
// left it in, brought inside the screen it opens on (a geometry saved on a
// large screen opens whole on a small one), and written back only when the
// user moved or resized the window, so that a clamp is never kept.
#pragma once
#include <QObject>
#include <QRect>
#include <QString>

class QSettings;
class QWidget;

namespace sondeur::gui {

// `frame` moved, and shrunk where it is larger, to lie inside `available`.
QRect ClampedTo(const QRect& frame, const QRect& available);

// The window's frame: the window manager's once it is known, else the
// inside grown by a frame's usual size.
QRect FrameOf(const QWidget& window);

// The available area of the screen that holds most of `frame`, or of the
// primary screen when none does.
QRect AvailableAround(const QRect& frame);

// Over `owner`'s `corner` where there is no room beside it: `size` made
// smaller, to a third of its width and half of its height, but no smaller
// than `least`; inside `available`. A bottom corner stands above the
// owner's status line.
QRect InCorner(const QRect& owner, const QSize& size, const QSize& least, Qt::Corner corner, const QRect& available);

// The status line under the main window's panes and the frame's lower
// border: what a window over a bottom corner leaves free.
inline constexpr int kStatusLineRoom = 24;

// Kept above `owner` by the window manager (transient for it), whichever of
// the two was clicked last. Before the window is mapped.
void KeepAbove(QWidget& window, QWidget& owner);

class KeptGeometry : public QObject {
    Q_OBJECT
public:
    // Watches `window`, whose geometry is kept under `key`.
    KeptGeometry(QWidget& window, QSettings& settings, QString key);

    // Before the window is first shown: the kept geometry if there is one
    // (true), the window's own otherwise; either inside the screen.
    bool Restore();
    bool HasKept() const;
    // Writes the geometry if the user changed it from the one the program
    // gave the window (restored, designed or clamped), and whether it then
    // lay over `owner`'s frame.
    void Store(const QRect& owner = QRect());
    // The user left it over the owner's frame: there it opens again.
    bool KeptOverOwner() const;
    bool ChangedByUser() const;
    // The geometry now is the program's doing, not the user's.
    void Adopt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClampShown();

    QWidget& window_;
    QSettings& settings_;
    QString key_;
    bool clampedOnce_ = false;
    QRect ours_;  // the geometry the program gave it last
    int ourState_ = 0;
};

}  // namespace sondeur::gui
