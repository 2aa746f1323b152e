#include "gui/spectrum/SpectrumWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "audio/DecoderMessages.h"
#include "gui/common/WindowGeometry.h"

namespace sondeur::gui {

namespace {

constexpr int kPollMs = 50;

QString French(double v, int decimals) { return QLocale(QLocale::French).toString(v, 'f', decimals); }

}  // namespace

QString SpectrogramReadOut(const audio::SpectrogramColumns& c, const audio::SpectrogramLayout& l, QPoint p) {
    const int64_t n = c.Columns();
    if (n == 0 || c.sampleRate <= 0 || p.x() < l.left || p.x() >= l.left + l.width || p.y() < l.top ||
        p.y() >= l.top + l.height)
        return {};
    const int64_t col = std::min<int64_t>(n - 1, static_cast<int64_t>(p.x() - l.left) * n / l.width);
    const int band = std::clamp(l.top + l.height - 1 - p.y(), 0, c.bands - 1);
    const double nyquist = c.sampleRate / 2.0;
    const double hz = (band + 0.5) * nyquist / c.bands;
    const double seconds =
        (static_cast<double>(col) + 0.5) * static_cast<double>(c.blocksPerColumn) * c.blockSamples / c.sampleRate;
    const double db = c.db[static_cast<size_t>(col * c.bands + band)];
    QString level = db < audio::kSpectrogramFloorDb ? "< " + French(audio::kSpectrogramFloorDb, 0) : French(db, 0);
    level.replace('-', QChar(0x2212));
    return French(seconds, 2) + " s · " + QLocale(QLocale::French).toString(static_cast<qlonglong>(std::lround(hz))) +
           " Hz · " + level + " dB";
}

struct SpectrumWindow::Job {
    std::string path;
    StreamOrigin origin;
    FileFacts facts;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<int> percent{0};
    audio::SoundFindings sound;
};

SpectrumWindow::SpectrumWindow(QWidget* owner, QSettings& settings)
    : QWidget(nullptr, Qt::Window), owner_(owner) {
    audio::InstallMessageRoutes();
    setObjectName("Spectre");
    setWindowTitle("Spectre");
    resize(760, 600);
    auto* layout = new QVBoxLayout(this);
    view_ = new SpectrogramView(this);
    layout->addWidget(view_, 1);
    verdict_ = new QLabel(this);
    verdict_->setObjectName("SpectreAvis");
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(verdict_);
    auto* row = new QHBoxLayout;
    readOut_ = new QLabel(this);
    readOut_->setObjectName("SpectreCurseur");
    row->addWidget(readOut_, 1);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setVisible(false);
    row->addWidget(progress_);
    stop_ = new QPushButton("&Arrêter", this);
    stop_->setObjectName("SpectreArreter");
    stop_->setVisible(false);
    row->addWidget(stop_);
    layout->addLayout(row);
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &SpectrumWindow::Poll);
    connect(stop_, &QPushButton::clicked, this, [this] {
        Stop();
        verdict_->setText("Analyse arrêtée.");
    });
    connect(view_, &SpectrogramView::Hovered, this, [this](QPoint p) {
        if (columns_) readOut_->setText(SpectrogramReadOut(*columns_, layout_, p));
    });
    connect(view_, &SpectrogramView::Left, readOut_, &QLabel::clear);
    kept_ = new KeptGeometry(*this, settings, "spectre/geometry");
    placed_ = kept_->Restore();
}

SpectrumWindow::~SpectrumWindow() { Stop(); }

void SpectrumWindow::Analyse(const std::string& path, const StreamOrigin& origin, const FileFacts& facts) {
    Stop();
    job_ = std::make_shared<Job>();
    job_->path = path;
    job_->origin = origin;
    job_->facts = facts;
    const std::string name = path.substr(path.rfind('/') + 1);
    setWindowTitle(QString::fromStdString("Spectre — " + name));
    verdict_->setText("Décodage du son…");
    readOut_->clear();
    progress_->setValue(0);
    progress_->setVisible(true);
    stop_->setVisible(true);
    std::shared_ptr<Job> job = job_;
    worker_ = std::thread([job] {
        job->sound = audio::AnalyseSound(job->path, job->origin, job->facts, true,
                                         audio::DecodeControl{&job->cancel, &job->percent});
        job->done.store(true, std::memory_order_release);
    });
    poll_->start();
    if (!isVisible()) {
        if (!placed_) PlaceBesideOwner();
        show();
    }
    raise();
}

void SpectrumWindow::Stop() {
    poll_->stop();
    if (job_) job_->cancel.store(true);
    if (worker_.joinable()) worker_.join();
    job_.reset();
    progress_->setVisible(false);
    stop_->setVisible(false);
}

void SpectrumWindow::Poll() {
    if (!job_) return;
    progress_->setValue(job_->percent.load(std::memory_order_relaxed));
    if (job_->done.load(std::memory_order_acquire)) Done();
}

void SpectrumWindow::Done() {
    poll_->stop();
    worker_.join();
    std::shared_ptr<Job> job = std::move(job_);
    progress_->setVisible(false);
    stop_->setVisible(false);
    const audio::SoundFindings& s = job->sound;
    if (s.columns && s.columns->Columns() > 0) {
        audio::SpectrogramMarks marks;
        if (s.bandwidth.measured && !s.bandwidth.reachesNyquist) marks.ceilingHz = s.bandwidth.ceilingHz;
        if (s.claim.lowpassHz) marks.lowpassHz = *s.claim.lowpassHz;
        columns_ = *s.columns;
        const TBitmap b = audio::RenderSpectrogram(*columns_, marks, &layout_);
        image_ = QImage(b.Rgb.data(), b.Width, b.Height, b.Width * 3, QImage::Format_RGB888).copy();
    } else {
        columns_.reset();
        image_ = QImage();
    }
    view_->SetImage(image_);
    QString text;
    if (!s.decode.failure.empty() && s.decode.samples == 0) {
        text = QString::fromStdString("Décodage impossible : " + s.decode.failure + ".");
    } else {
        text = QString::fromStdString(s.decode.decoder + " " + s.decode.version) + " · " +
               QLocale(QLocale::French).toString(static_cast<qlonglong>(s.decode.frames)) + " trames décodées";
        if (!s.decode.errors.empty())
            text += " · " + QLocale(QLocale::French).toString(static_cast<qlonglong>(s.decode.errors.size())) +
                    " refusées";
        if (s.bandwidth.measured)
            text += s.bandwidth.reachesNyquist
                        ? QString(" · son jusqu'à la fréquence de Nyquist")
                        : " · plafond " +
                              QLocale(QLocale::French).toString(static_cast<qlonglong>(std::lround(s.bandwidth.ceilingHz))) +
                              " Hz (ligne verte)";
        if (s.claim.lowpassHz)
            text += " · filtre annoncé " + QLocale(QLocale::French).toString(*s.claim.lowpassHz) + " Hz (ligne bleue)";
        if (s.transcode)
            text += QString::fromStdString("\nTranscodage : " + s.transcode->grade + " — " + s.transcode->reason);
    }
    verdict_->setText(text);
    FileFacts facts = std::move(job->facts);
    audio::AddSoundFacts(facts, s);
    emit Finished(QString::fromStdString(job->path), facts);
}

QString SpectrumWindow::Verdict() const { return verdict_->text(); }
QString SpectrumWindow::ReadOut() const { return readOut_->text(); }

QString SpectrumWindow::ReadOutAtView(QPoint viewPoint) const {
    return columns_ ? SpectrogramReadOut(*columns_, layout_, view_->PicturePoint(viewPoint)) : QString();
}

void SpectrumWindow::StoreGeometry() { kept_->Store(); }

void SpectrumWindow::closeEvent(QCloseEvent* event) {
    Stop();
    kept_->Store();
    QWidget::closeEvent(event);
}

void SpectrumWindow::PlaceBesideOwner() {
    if (!owner_) return;
    // Under the main window, inside the screen.
    const QRect main = FrameOf(*owner_);
    const QRect frame(main.bottomLeft() + QPoint(0, 1), frameGeometry().size());
    const QRect place = ClampedTo(frame, AvailableAround(frame));
    move(place.topLeft());
    kept_->Adopt();
    placed_ = true;
}

SpectrogramView::SpectrogramView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumSize(320, 200);
}

void SpectrogramView::SetImage(const QImage& image) {
    image_ = image;
    update();
}

QPoint SpectrogramView::PicturePoint(QPoint p) const {
    if (image_.isNull() || width() <= 0 || height() <= 0) return {-1, -1};
    return {static_cast<int>(static_cast<int64_t>(p.x()) * image_.width() / width()),
            static_cast<int>(static_cast<int64_t>(p.y()) * image_.height() / height())};
}

void SpectrogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    if (!image_.isNull()) painter.drawImage(rect(), image_);
}

void SpectrogramView::mouseMoveEvent(QMouseEvent* event) { emit Hovered(PicturePoint(event->position().toPoint())); }

void SpectrogramView::leaveEvent(QEvent*) { emit Left(); }

}  // namespace sondeur::gui
