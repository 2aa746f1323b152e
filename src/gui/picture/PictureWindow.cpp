#include "gui/picture/PictureWindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "gui/common/WindowGeometry.h"

#ifdef SONDEUR_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace sondeur::gui {

namespace {
// Qt's X11 plugin tells the window manager which decorations a window wants
// but not which functions, and window managers draw the minimise, maximise
// and close buttons for every function allowed. So the Motif hints are
// written here, just before the window is mapped: move and resize only.
void AskForNoTitleButtons([[maybe_unused]] QWidget& window) {
#ifdef SONDEUR_HAVE_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;  // Wayland, offscreen: the toolkit's flags alone
    xcb_connection_t* c = x11->connection();
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
    if (!atom) return;
    enum : uint32_t { kFunctions = 1, kDecorations = 2 };
    enum : uint32_t { kFuncResize = 2, kFuncMove = 4 };
    enum : uint32_t { kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8 };
    const uint32_t hints[5] = {kFunctions | kDecorations, kFuncResize | kFuncMove,
                               kDecorBorder | kDecorResizeHandle | kDecorTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom->atom,
                        atom->atom, 32, 5, hints);
    std::free(atom);
    xcb_flush(c);
#endif
}
}  // namespace

QImage ToQImage(const TBitmap& bitmap) {
    if (bitmap.Empty()) return {};
    const size_t rowBytes = static_cast<size_t>(bitmap.Width) * 3;
    if (bitmap.Rgb.size() / rowBytes < static_cast<size_t>(bitmap.Height)) return {};
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB888);
    if (image.isNull()) return {};
    // QImage pads its rows to 32 bits; the bitmap's rows are packed.
    for (int32_t y = 0; y < bitmap.Height; ++y)
        std::copy_n(bitmap.Rgb.data() + y * rowBytes, rowBytes, image.scanLine(y));
    return image;
}

QRect PlaceBeside(const QRect& avoid, const QSize& size, const QPoint& designed, const QRect& available) {
    constexpr int kGap = 8;
    // Smaller than this, a cover says too little: better over the panes.
    constexpr QSize kSmallest(160, 120);
    const QRect at(designed, size);
    if (!at.intersects(avoid) || available.isEmpty()) return at;
    auto top = [&](int y, int h) { return std::clamp(y, available.top(), std::max(available.top(), available.bottom() - h + 1)); };
    auto left = [&](int x, int w) { return std::clamp(x, available.left(), std::max(available.left(), available.right() - w + 1)); };
    // The free bands beside it: left, near the designed place (the details
    // window takes the right), right, below, above.
    const QRect bands[] = {
        QRect(available.topLeft(), QPoint(avoid.left() - 1 - kGap, available.bottom())),
        QRect(QPoint(avoid.right() + 1 + kGap, available.top()), available.bottomRight()),
        QRect(QPoint(available.left(), avoid.bottom() + 1 + kGap), available.bottomRight()),
        QRect(available.topLeft(), QPoint(available.right(), avoid.top() - 1 - kGap)),
    };
    QRect best;
    for (int i = 0; i < 4; ++i) {
        const QSize fits = size.boundedTo(bands[i].size());
        if (fits.width() < std::min(size.width(), kSmallest.width()) ||
            fits.height() < std::min(size.height(), kSmallest.height()))
            continue;
        const bool beside = i < 2;
        const QPoint p(i == 0   ? bands[i].right() - fits.width() + 1
                       : i == 1 ? bands[i].left()
                                : left(avoid.left(), fits.width()),
                       beside ? top(avoid.top(), fits.height())
                       : i == 2 ? bands[i].top()
                                : bands[i].bottom() - fits.height() + 1);
        // The whole window in the first band with room; else the largest part.
        if (fits == size) return QRect(p, fits);
        if (int64_t(fits.width()) * fits.height() > int64_t(best.width()) * best.height()) best = QRect(p, fits);
    }
    // No room beside it: over its least used corner, that of the first
    // pane's empty lines, smaller.
    return best.isEmpty() ? InCorner(avoid, size, kSmallest, Qt::BottomLeftCorner, available) : best;
}

QString PictureSource(const std::string& path, const TBitmap& picture, int64_t bytes) {
    if (picture.Empty()) return {};
    const QLocale french(QLocale::French, QLocale::France);
    const size_t slash = path.rfind('/');
    const QString name = QFile::decodeName(QByteArray::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)));
    QString text = QString("« %1 » : %2 × %3").arg(name).arg(picture.Width).arg(picture.Height);
    if (bytes > 0) text += ", " + french.toString(static_cast<qlonglong>(bytes)) + " octets";
    return text;
}

PictureWindow::PictureWindow(QWidget* owner, QSettings& settings)
    // A tool window of the main one: Qt tells an X11 window manager the
    // owner of a tool window (and of no plain one), which keeps it above.
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      kept_(new KeptGeometry(*this, settings, "image/geometrie")) {
    setObjectName("Form2");
    // Closing the main window ends the program, whatever this one shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    // A cover that appears while stepping must not take the keys meant for
    // the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    TForm2 designed;
    move(designed.Left, designed.Top);
    resize(designed.Width, designed.Height);
    setWindowTitle(QString::fromStdString(designed.Caption));
    kept_->Restore();

    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WindowShortcut);
    connect(menuKey, &QAction::triggered, this, [this] { OpenContextMenu(mapToGlobal(rect().center())); });
    addAction(menuKey);
}

PictureWindow::~PictureWindow() = default;

void PictureWindow::SyncFrom(const TForm2& form, const std::string& path) {
    setWindowTitle(QString::fromStdString(form.Caption));
    image_ = ToQImage(form.Image1.Picture);
    setToolTip(PictureSource(path, form.Image1.Picture, form.PictureBytes));
    update();
    if (form.Visible)
        ShowAgain();
    else
        hide();
}

void PictureWindow::ShowAgain() {
    QWidget* before = QApplication::activeWindow();
    show();
    raise();
    // Where the platform gives it the focus all the same, it goes back at
    // once; a click on it later is the user's, and keeps it.
    if (!before || before == this) return;
    giveBack_ = before;
    QTimer::singleShot(500, this, [this] { giveBack_.clear(); });
}

bool PictureWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && giveBack_) {
        QWidget* back = giveBack_;
        giveBack_.clear();
        back->activateWindow();
    }
    return QWidget::event(event);
}

void PictureWindow::StoreGeometry() { kept_->Store(parentWidget() ? FrameOf(*parentWidget()) : QRect()); }

void PictureWindow::PlaceBesideOwner() {
    QWidget* owner = parentWidget();
    if (!owner || !owner->isVisible() || kept_->ChangedByUser()) return;
    const QRect avoid = FrameOf(*owner);
    // The place the user chose, unless it now lies over the main window
    // where it did not (kept on a larger screen, or the main window grown).
    if (kept_->HasKept() && (!FrameOf(*this).intersects(avoid) || kept_->KeptOverOwner())) return;
    TForm2 designed;
    const QRect frame = FrameOf(*this);
    const QRect to = PlaceBeside(avoid, frame.size(), QPoint(designed.Left, designed.Top), AvailableAround(avoid));
    // Where the room beside is short, smaller rather than over the panes.
    if (to.size() != frame.size()) resize(size() - (frame.size() - to.size()));
    move(to.topLeft());
    kept_->Adopt();  // our place, not the user's
}

void PictureWindow::showEvent(QShowEvent* event) {
    PlaceBesideOwner();
    if (parentWidget()) KeepAbove(*this, *parentWidget());
    AskForNoTitleButtons(*this);
    QWidget::showEvent(event);
}

void PictureWindow::OpenContextMenu(const QPoint& globalPos) {
    if (contextActions_.isEmpty()) return;
    QMenu menu(this);
    menu.addActions(contextActions_);
    menu.exec(globalPos);
}

void PictureWindow::contextMenuEvent(QContextMenuEvent* event) { OpenContextMenu(event->globalPos()); }

void PictureWindow::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(0, 0), fitted), image_);
}

}  // namespace sondeur::gui
