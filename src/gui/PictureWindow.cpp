#include "gui/PictureWindow.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <cstdlib>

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

PictureWindow::PictureWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("Form2");
    // Closing the main window ends the program, whatever this one shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    TForm2 designed;
    move(designed.Left, designed.Top);
    resize(designed.Width, designed.Height);
    setWindowTitle(QString::fromStdString(designed.Caption));
}

void PictureWindow::SyncFrom(const TForm2& form) {
    setWindowTitle(QString::fromStdString(form.Caption));
    image_ = ToQImage(form.Image1.Picture);
    update();
    if (form.Visible) {
        show();
        raise();
    } else {
        hide();
    }
}

void PictureWindow::showEvent(QShowEvent* event) {
    AskForNoTitleButtons(*this);
    QWidget::showEvent(event);
}

void PictureWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (contextActions_.isEmpty()) return;
    QMenu menu(this);
    menu.addActions(contextActions_);
    menu.exec(event->globalPos());
}

void PictureWindow::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(0, 0), fitted), image_);
}

}  // namespace sondeur::gui
