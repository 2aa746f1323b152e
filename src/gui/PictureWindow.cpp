#include "gui/PictureWindow.h"

#include <QPainter>

namespace sondeur::gui {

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

void PictureWindow::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(0, 0), fitted), image_);
}

}  // namespace sondeur::gui
