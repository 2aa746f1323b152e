// "Spectre": the spectrogram of the file's decoded sound, in a window of its
// own beside Image and Détails: time across, frequency up to the Nyquist
// frequency, the level as colour with its scale, the measured ceiling and
// the claimed lowpass as lines, and what the cursor points at. The sound
// decodes on a thread of its own, with its progress shown and a button that
// stops it; the window answers all the while.
#pragma once
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "audio/SoundFacts.h"
#include "audio/Spectrogram.h"
#include "facts/Facts.h"
#include "stream/StreamWalk.h"

class QLabel;
class QPainter;
class QProgressBar;
class QPushButton;
class QSettings;
class QTimer;

namespace sondeur::gui {

class KeptGeometry;
class SpectrogramView;

// What the cursor reads at a point of a plot of the columns laid out at
// `layout`, whatever its size: "12,35 s · 16 796 Hz · −72 dB"; empty outside it.
QString SpectrogramReadOut(const audio::SpectrogramColumns& columns, const audio::SpectrogramLayout& layout,
                           QPoint point);
// The columns as a picture, a pixel for each column and band, the highest band on top.
QImage SpectrogramPlot(const audio::SpectrogramColumns& columns);
// A time the cursor reads: "12,35 s", "4 min 05,30 s", "1 h 02 min 05,30 s".
QString ReadOutTime(double seconds);
// A time of the axis: "0,5 s", "45 s", "2 min", "1 min 30 s", "1 h 05 min".
QString TimeLabel(double seconds);

class SpectrumWindow : public QWidget {
    Q_OBJECT
public:
    // Its place is kept in `settings`; it opens beside `owner`.
    SpectrumWindow(QWidget* owner, QSettings& settings);
    ~SpectrumWindow() override;

    // Decodes the file as its analysis found it, and shows it; an analysis
    // still running is stopped first.
    void Analyse(const std::string& path, const StreamOrigin& origin, const FileFacts& facts);
    // Stops the analysis under way; what it had decoded is dropped.
    void Stop();
    bool Running() const { return worker_.joinable(); }

    // The plot of the columns decoded, a pixel for each column and band.
    const QImage& Image() const { return image_; }
    QString Verdict() const;
    QString ReadOut() const;
    // Where the cursor at this point of the view reads.
    QString ReadOutAtView(QPoint viewPoint) const;
    SpectrogramView* View() const { return view_; }
    void StoreGeometry();

signals:
    // The analysis of `path` has ended: its facts with the sound's.
    void Finished(const QString& path, const sondeur::FileFacts& facts);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Job;
    void Poll();
    void Done();
    void PlaceBesideOwner();

    QWidget* owner_;
    KeptGeometry* kept_;
    SpectrogramView* view_;
    QLabel* verdict_;
    QLabel* readOut_;
    QProgressBar* progress_;
    QPushButton* stop_;
    QTimer* poll_;
    std::shared_ptr<Job> job_;
    std::thread worker_;
    QImage image_;
    bool placed_ = false;
};

// The plot, stretched to the widget, and around it its scales drawn at the
// widget's own size in its font: they stay readable however long the file.
class SpectrogramView : public QWidget {
    Q_OBJECT
public:
    explicit SpectrogramView(QWidget* parent);
    void Show(audio::SpectrogramColumns columns, const audio::SpectrogramMarks& marks, const QImage& plot);
    void Clear();
    // Where the plot lies in the widget.
    audio::SpectrogramLayout Plot() const;
    // What the cursor at this point of the widget reads.
    QString ReadOut(QPoint point) const;

signals:
    void Hovered(QPoint point);
    void Left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DrawFrequencies(QPainter& painter, const QRect& plot) const;
    void DrawTimes(QPainter& painter, const QRect& plot) const;
    void DrawLevels(QPainter& painter, const QRect& plot) const;
    void DrawMarks(QPainter& painter, const QRect& plot) const;

    std::optional<audio::SpectrogramColumns> columns_;
    audio::SpectrogramMarks marks_;
    QImage plot_;
    QPixmap scaled_;  // the plot at its size in the widget, made again when that changes
};

}  // namespace sondeur::gui
