// The picture window Form2: the picture of Image1, scaled to the largest size
// that fits with its proportions kept, from the top-left corner.
#pragma once
#include <QImage>
#include <QWidget>

#include "form/Unit2.h"

namespace sondeur::gui {

// The RGB picture as a Qt image; a null image when the bitmap is empty or
// holds fewer bytes than its size says.
QImage ToQImage(const TBitmap& bitmap);

class PictureWindow : public QWidget {
    Q_OBJECT
public:
    explicit PictureWindow(QWidget* owner);

    // Takes the model's caption, picture and visibility.
    void SyncFrom(const TForm2& form);
    const QImage& Image() const { return image_; }
    // The entries of its context menu.
    void SetContextActions(QList<QAction*> actions) { contextActions_ = std::move(actions); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QImage image_;
    QList<QAction*> contextActions_;
};

}  // namespace sondeur::gui
