// The picture window Form2: the picture of Image1, scaled to the largest size
// that fits with its proportions kept, from the top-left corner. It opens
// beside the main window rather than over its panes, keeps the place the
// user gives it, and never takes the focus from the main window.
#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <string>

#include "form/Unit2.h"

class QSettings;

namespace sondeur::gui {

class KeptGeometry;

// Where a window of `size` (its frame) goes: at `designed` unless that lies
// over `avoid`; then beside it, to the left, the right, below or above,
// where `available` has room; with room for none, smaller in the largest
// band beside it that holds a useful picture; when none does, smaller over
// the bottom left corner of `avoid`.
QRect PlaceBeside(const QRect& avoid, const QSize& size, const QPoint& designed, const QRect& available);

// What the window says of its picture: the file it comes from, W × H, bytes.
QString PictureSource(const std::string& path, const TBitmap& picture, int64_t bytes);

// The RGB picture as a Qt image; a null image when the bitmap is empty or
// holds fewer bytes than its size says.
QImage ToQImage(const TBitmap& bitmap);

class PictureWindow : public QWidget {
    Q_OBJECT
public:
    // Its place is kept in `settings`; it opens beside `owner`.
    PictureWindow(QWidget* owner, QSettings& settings);
    ~PictureWindow() override;

    // Takes the model's caption, picture and visibility; `path` is the file
    // the picture comes from.
    void SyncFrom(const TForm2& form, const std::string& path);
    // Shown again on demand, without the focus.
    void ShowAgain();
    // Writes its place if the user changed it.
    void StoreGeometry();
    // Its context menu, where the mouse or the keyboard (Shift+F10) asks.
    void OpenContextMenu(const QPoint& globalPos);
    const QImage& Image() const { return image_; }
    // The entries of its context menu.
    void SetContextActions(QList<QAction*> actions) { contextActions_ = std::move(actions); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PlaceBesideOwner();

    KeptGeometry* kept_;
    QPointer<QWidget> giveBack_;  // the window that had the focus when this one was shown
    QImage image_;
    QList<QAction*> contextActions_;
};

}  // namespace sondeur::gui
