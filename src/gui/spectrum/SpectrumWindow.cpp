/*
 * Decodes a file's sound on a worker thread and shows it as a spectrogram with scales, marks and a
 * line of findings. Analyse makes a Job that the window and the worker share; the worker fills in
 * the findings and the picture and sets done, then Poll, called by the timer or queued by the
 * worker, leads to Done in the window's thread. Stop cancels and joins, and runs before a new
 * analysis, on closing and on destruction, so there is at most one worker. The view keeps the
 * columns as well as the picture: painting uses the picture, the cursor read-out uses the columns.
 */
#include "gui/spectrum/SpectrumWindow.h"

#include <QAction>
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
#include <QLinearGradient>
#include <array>
#include <cmath>

#include "audio/DecoderMessages.h"
#include "gui/common/WindowGeometry.h"

namespace sondeur::gui {

namespace {

constexpr int kPollMs = 50;
// The scales around the plot, in pixels.
constexpr int kTick = 4, kGap = 4, kBar = 14;
const QColor kBackground(0x20, 0x20, 0x20), kAxis(230, 230, 230), kMarkText(200, 200, 200);
const QColor kCeiling(0, 255, 120), kLowpass(80, 200, 255);

QString French(double v, int decimals) { return QLocale(QLocale::French).toString(v, 'f', decimals); }

}  // namespace

// Rounds to hundredths before choosing the form, so 59.996 s becomes 6000 hundredths and reads "1
// min 00,00 s", not "60,00 s". 3725.3 s is 372530 hundredths: 1 hour, 62 % 60 = 2 minutes, and
// 05,30 seconds.
QString ReadOutTime(double seconds) {
    // Past a minute, in minutes (and hours) as the time axis has them.
    const auto hundredths = static_cast<long long>(std::llround(seconds * 100));
    if (hundredths < 6000) return French(seconds, 2) + " s";
    const long long h = hundredths / 360000, m = hundredths / 6000 % 60;
    const QString rest = QString("%1,%2 s").arg(hundredths / 100 % 60, 2, 10, QChar('0')).arg(hundredths % 100, 2, 10, QChar('0'));
    return h ? QString("%1 h %2 min ").arg(h).arg(m, 2, 10, QChar('0')) + rest : QString("%1 min ").arg(m) + rest;
}

QString SpectrogramReadOut(const audio::SpectrogramColumns& c, const audio::SpectrogramLayout& l, QPoint p) {
    const int64_t n = c.Columns();
    // The right and bottom edges are excluded. A layout of no width or height fails here for every
    // point, so the divisions below never meet a zero.
    if (n == 0 || c.sampleRate <= 0 || p.x() < l.left || p.x() >= l.left + l.width || p.y() < l.top ||
        p.y() >= l.top + l.height)
        return {};
    // The offset is at most width − 1, so the quotient stays below n: with 1000 columns over 500
    // pixels, offset 10 reads column 20. The product is taken in 64 bits because a long file has
    // many columns.
    const int64_t col = std::min<int64_t>(n - 1, static_cast<int64_t>(p.x() - l.left) * n / l.width);
    // Counted up from the bottom row, since band 0 is the lowest frequency and y grows downwards.
    const int band = std::clamp(
        static_cast<int>(static_cast<int64_t>(l.top + l.height - 1 - p.y()) * c.bands / l.height), 0, c.bands - 1);
    const double nyquist = c.sampleRate / 2.0;
    // The middle of the band, not its lower edge: at 48000 Hz with 480 bands, band 0 reads 25 Hz.
    const double hz = (band + 0.5) * nyquist / c.bands;
    const double seconds =
        (static_cast<double>(col) + 0.5) * static_cast<double>(c.blocksPerColumn) * c.blockSamples / c.sampleRate;
    // Levels are stored column after column, each with its bands from low to high; SpectrogramPlot
    // indexes them the same way.
    const double db = c.db[static_cast<size_t>(col * c.bands + band)];
    // A level under the floor is given only as below it, which also covers the minus infinity of
    // pure silence.
    QString level = db < audio::kSpectrogramFloorDb ? "< " + French(audio::kSpectrogramFloorDb, 0) : French(db, 0);
    level.replace('-', QChar(0x2212));
    return ReadOutTime(seconds) + " · " + QLocale(QLocale::French).toString(static_cast<qlonglong>(std::lround(hz))) +
           " Hz · " + level + " dB";
}

// Runs on the worker thread, so it touches nothing of the window. A null image means there is
// nothing to show, and Done then clears the view.
QImage SpectrogramPlot(const audio::SpectrogramColumns& c) {
    const int64_t n = c.Columns();
    if (n == 0 || n > INT32_MAX) return {};
    QImage image(static_cast<int>(n), c.bands, QImage::Format_RGB888);
    // A colour for each tenth of a dB: the columns are a million levels.
    constexpr int kSteps = static_cast<int>(-audio::kSpectrogramFloorDb * 10) + 1;
    // Filled once, at the first call; C++ makes the initialisation of a local static safe between
    // threads. Entry i holds the colour of the floor plus i tenths of a dB.
    static const auto kColours = [] {
        std::array<std::array<uint8_t, 3>, kSteps> colours{};
        for (int i = 0; i < kSteps; ++i) audio::LevelColour(audio::kSpectrogramFloorDb + i / 10.0, colours[i].data());
        return colours;
    }();
    for (int y = 0; y < c.bands; ++y) {
        // Fetched for each row because QImage pads its rows to a multiple of four bytes, so three
        // bytes a pixel do not run on from one row to the next.
        uint8_t* line = image.scanLine(y);
        const int band = c.bands - 1 - y;
        for (int64_t x = 0; x < n; ++x) {
            const double db = c.db[static_cast<size_t>(x * c.bands + band)];
            // Non-finite levels take the floor's colour, as rounding them to an integer has no
            // defined result. With a floor of −120, −72.34 dB gives 476.6, so entry 477; levels
            // above 0 dB are clamped to the last entry.
            const double at = std::isfinite(db) ? (db - audio::kSpectrogramFloorDb) * 10 : 0;
            const auto& rgb = kColours[static_cast<size_t>(std::clamp(std::lround(at), 0L, long{kSteps - 1}))];
            std::copy(rgb.begin(), rgb.end(), line + x * 3);
        }
    }
    return image;
}

QString TimeLabel(double seconds) {
    const QLocale fr(QLocale::French);
    if (seconds < 60) {
        // The axis multiplies a step by a count, so a whole second may come out a hair off; the
        // tolerance still shows it without a decimal.
        const bool whole = std::abs(seconds - std::round(seconds)) < 1e-6;
        return fr.toString(seconds, 'f', whole ? 0 : 1) + " s";
    }
    const auto total = static_cast<long long>(std::llround(seconds));
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    // Past an hour the seconds are dropped: 3900 s gives "1 h 05 min".
    if (h > 0) return QString("%1 h %2 min").arg(h).arg(m, 2, 10, QChar('0'));
    return s ? QString("%1 min %2 s").arg(m).arg(s) : QString("%1 min").arg(m);
}

// What the two threads share. The path, origin and facts are set before the thread starts; sound
// and plot belong to the worker until done is set, and to the window's thread after that. Only the
// three atomics may be touched by both sides while the work runs: cancel goes to the worker,
// percent and done come from it.
struct SpectrumWindow::Job {
    std::string path;
    StreamOrigin origin;
    FileFacts facts;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<int> percent{0};
    audio::SoundFindings sound;
    QImage plot;
};

// The widget gets no Qt parent, so the owner does not delete it: the owner serves only for placing
// this window and for taking the focus back.
SpectrumWindow::SpectrumWindow(QWidget* owner, QSettings& settings)
    : QWidget(nullptr, Qt::Window), owner_(owner) {
    audio::InstallMessageRoutes();
    setObjectName("Spectre");
    setWindowTitle("Spectre");
    // Quitting the main window ends the program, this one open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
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
    // Stop drops the job, so Done does not run and Finished is not emitted; the text must be
    // replaced here or it would still announce a decoding.
    connect(stop_, &QPushButton::clicked, this, [this] {
        Stop();
        verdict_->setText("Analyse arrêtée.");
    });
    connect(view_, &SpectrogramView::Hovered, this, [this](QPoint p) { readOut_->setText(view_->ReadOut(p)); });
    connect(view_, &SpectrogramView::Left, readOut_, &QLabel::clear);
    // Échap closes it as its title bar's button does (the analysis under way with it), as in « Détails ».
    auto* away = new QAction("Fermer", this);
    away->setObjectName("FermerSpectre");
    away->setShortcut(QKeySequence(Qt::Key_Escape));
    // Works whichever widget of the window has the focus.
    away->setShortcutContext(Qt::WindowShortcut);
    connect(away, &QAction::triggered, this, [this] {
        close();
        if (owner_) owner_->activateWindow();
    });
    // A shortcut acts only when its action belongs to a widget, and no menu holds this one.
    addAction(away);
    kept_ = new KeptGeometry(*this, settings, "spectre/geometry");
    // When this is false, the first Analyse places the window beside its owner.
    placed_ = kept_->Restore();
}

// The worker uses this window, and destroying a std::thread that is still joinable ends the
// program. The child widgets that Stop touches still exist at this point.
SpectrumWindow::~SpectrumWindow() { Stop(); }

void SpectrumWindow::Analyse(const std::string& path, const StreamOrigin& origin, const FileFacts& facts) {
    // Must come before worker_ is assigned below: assigning to a joinable std::thread terminates
    // the program. It waits until the earlier worker has returned.
    Stop();
    job_ = std::make_shared<Job>();
    job_->path = path;
    job_->origin = origin;
    job_->facts = facts;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    setWindowTitle(QString::fromStdString("Spectre — " + name));
    verdict_->setText("Décodage du son…");
    readOut_->clear();
    // The picture of the file before is not left under this one's title.
    image_ = QImage();
    view_->Clear();
    progress_->setValue(0);
    progress_->setVisible(true);
    stop_->setVisible(true);
    // The worker holds its own reference and never reads job_, which the window's thread may
    // change.
    std::shared_ptr<Job> job = job_;
    worker_ = std::thread([this, job] {
        job->sound = audio::AnalyseSound(job->path, job->origin, job->facts, true,
                                         audio::DecodeControl{&job->cancel, &job->percent});
        // The picture is made here too: the window's thread only shows it.
        if (job->sound.columns) job->plot = SpectrogramPlot(*job->sound.columns);
        // Stored last, with release: whoever reads true with acquire also sees the finished sound
        // and plot.
        job->done.store(true, std::memory_order_release);
        // Shown at once rather than at the next look; the window outlives the thread, which it joins.
        QMetaObject::invokeMethod(this, &SpectrumWindow::Poll, Qt::QueuedConnection);
    });
    poll_->start();
    if (!isVisible()) {
        if (!placed_) PlaceBesideOwner();
        show();
    }
    raise();
}

// Does no harm when nothing runs. The cancel flag must be set before the join, which otherwise
// would last as long as the whole decoding; the window's thread is held until the worker returns.
// The result is dropped, without Finished.
void SpectrumWindow::Stop() {
    poll_->stop();
    if (job_) job_->cancel.store(true);
    if (worker_.joinable()) worker_.join();
    job_.reset();
    progress_->setVisible(false);
    stop_->setVisible(false);
}

void SpectrumWindow::Poll() {
    // A Poll queued by the worker can arrive after Stop, or after the timer's own Poll has already
    // run Done. It then finds no job, or a newer one whose progress it merely shows.
    if (!job_) return;
    progress_->setValue(job_->percent.load(std::memory_order_relaxed));
    if (job_->done.load(std::memory_order_acquire)) Done();
}

void SpectrumWindow::Done() {
    poll_->stop();
    // Short, since setting done leaves the worker only its queued call to make.
    worker_.join();
    // Emptying job_ makes later Polls return at once, while the local pointer keeps the findings
    // alive to the end of this method.
    std::shared_ptr<Job> job = std::move(job_);
    progress_->setVisible(false);
    stop_->setVisible(false);
    audio::SoundFindings& s = job->sound;
    if (s.columns && !job->plot.isNull()) {
        audio::SpectrogramMarks marks;
        // A ceiling that reaches Nyquist gets no line, as it would only lie along the top edge of
        // the plot.
        if (s.bandwidth.measured && !s.bandwidth.reachesNyquist) marks.ceilingHz = s.bandwidth.ceilingHz;
        if (s.claim.lowpassHz) marks.lowpassHz = *s.claim.lowpassHz;
        image_ = std::move(job->plot);
        view_->Show(std::move(*s.columns), marks, image_);  // the facts need no columns
    } else {
        image_ = QImage();
        view_->Clear();
    }
    QString text;
    // Only a decoding that gave no samples counts as impossible; one that failed partway is
    // reported below with the frames it did give.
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
    // Emitted last, and after a failed decoding too. By now the worker is joined and job_ is
    // empty, so a slot may start another Analyse.
    emit Finished(QString::fromStdString(job->path), facts);
}

QString SpectrumWindow::Verdict() const { return verdict_->text(); }
QString SpectrumWindow::ReadOut() const { return readOut_->text(); }

QString SpectrumWindow::ReadOutAtView(QPoint viewPoint) const { return view_->ReadOut(viewPoint); }

void SpectrumWindow::StoreGeometry() { kept_->Store(); }

void SpectrumWindow::closeEvent(QCloseEvent* event) {
    // The analysis ends with the window, without Finished; the place is stored next, before the
    // base class lets the window close.
    Stop();
    kept_->Store();
    QWidget::closeEvent(event);
}

void SpectrumWindow::PlaceBesideOwner() {
    if (!owner_) return;
    // Under the main window, shorter if it must; else beside it; else inside
    // the screen over it, since there is no room around it.
    const QRect main = FrameOf(*owner_);
    const QRect room = AvailableAround(main);
    // Places are reckoned with the frame but resize sets the inside, so the border is taken off
    // each free length and added back for the final rectangle.
    const QSize border = FrameOf(*this).size() - size();
    const QSize least = minimumSizeHint().expandedTo(minimumSize());
    // The inside height left under the owner: with the screen's bottom at 1079, the owner's at 699
    // and a border of 30, it is 350, and a window 600 high shrinks to 350.
    const int below = room.bottom() - main.bottom() - border.height();
    const int right = room.right() - main.right() - border.width();
    const int left = main.left() - room.left() - border.width();
    const int tallest = room.height() - border.height();
    QPoint at;
    if (below >= least.height()) {
        resize(width(), std::min(height(), below));
        at = QPoint(main.left(), main.bottom() + 1);
    } else if (right >= least.width() || left >= least.width()) {
        // The wider side wins, the right one on a tie. As one side has at least the least width,
        // the wider has it too.
        const bool onRight = right >= left;
        resize(std::min(width(), onRight ? right : left), std::min(height(), tallest));
        // Must follow the resize: on the left, the position depends on the new width.
        at = QPoint(onRight ? main.right() + 1 : main.left() - width() - border.width(), main.top());
    } else {
        at = main.bottomLeft() + QPoint(0, 1);
    }
    const QRect place = ClampedTo(QRect(at, size() + border), room);
    resize(place.size() - border);
    move(place.topLeft());
    kept_->Adopt();
    // Later calls of Analyse then leave the window where it is.
    placed_ = true;
}

SpectrogramView::SpectrogramView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves only while a button is held, and the read-out would not
    // follow the cursor.
    setMouseTracking(true);
    setMinimumSize(420, 260);
}

void SpectrogramView::Show(audio::SpectrogramColumns columns, const audio::SpectrogramMarks& marks, const QImage& plot) {
    columns_ = std::move(columns);
    marks_ = marks;
    plot_ = plot;
    // paintEvent compares only sizes, so a new picture at an unchanged size would otherwise leave
    // the old one on screen.
    scaled_ = QPixmap();
    update();
}

void SpectrogramView::Clear() {
    columns_.reset();
    plot_ = QImage();
    scaled_ = QPixmap();
    update();
}

// Worked out afresh from the widget's size and font. Painting and ReadOut both use it, so the
// cursor reads the very pixel that is drawn; a change of margins here must match the offsets in
// the Draw methods.
audio::SpectrogramLayout SpectrogramView::Plot() const {
    const QFontMetrics fm(font());
    // Room for the widest label of each scale.
    const int left = fm.horizontalAdvance("22,05 kHz") + kTick + 2 * kGap;
    // The top frequency label is centred on the plot's upper edge, so half its height lies above
    // the plot.
    const int top = fm.height() / 2 + kGap;
    const int bottom = kTick + fm.height() + 2 * kGap;
    const int right = 2 * kGap + kBar + kTick + kGap + fm.horizontalAdvance(QString::fromUtf8("\u2212120 dB")) + kGap;
    // At least one pixel each way, as both lengths serve as divisors.
    return {left, top, std::max(1, width() - left - right), std::max(1, height() - top - bottom)};
}

QString SpectrogramView::ReadOut(QPoint point) const {
    return columns_ ? SpectrogramReadOut(*columns_, Plot(), point) : QString();
}

void SpectrogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (!columns_ || plot_.isNull()) return;
    const audio::SpectrogramLayout l = Plot();
    const QRect plot(l.left, l.top, l.width, l.height);
    // The smooth scaling is costly for a long file, so it is done again only when the plot's size
    // changes or the cached pixmap has been dropped.
    if (scaled_.size() != plot.size())
        scaled_ = QPixmap::fromImage(plot_.scaled(plot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.drawPixmap(plot.topLeft(), scaled_);
    painter.setPen(kAxis);
    DrawFrequencies(painter, plot);
    DrawTimes(painter, plot);
    DrawLevels(painter, plot);
    DrawMarks(painter, plot);
}

void SpectrogramView::DrawFrequencies(QPainter& painter, const QRect& plot) const {
    const QFontMetrics fm(font());
    const double nyquist = columns_->sampleRate / 2.0;
    if (nyquist <= 0) return;
    // 0 Hz falls on the last row and Nyquist on the first: with 301 rows and a Nyquist of 24000
    // Hz, 6000 Hz lies 75 rows above the bottom. DrawMarks uses the same formula, which keeps its
    // lines true to this scale.
    const auto yOf = [&](double hz) { return plot.bottom() - static_cast<int>(std::lround(hz / nyquist * (plot.height() - 1))); };
    // The least round step that leaves two lines of text between labels.
    double step = 10000;
    // With 300 rows, text 15 high and a Nyquist of 24000 Hz, a step of 2000 takes 25 rows, too few
    // for 30; 5000 takes 62 and is chosen. If none fits, 10000 stays.
    for (double s : {500.0, 1000.0, 2000.0, 5000.0, 10000.0})
        if (s / nyquist * plot.height() >= 2 * fm.height()) {
            step = s;
            break;
        }
    const auto label = [&](int y, const QString& text) {
        painter.drawLine(plot.left() - kTick, y, plot.left() - 1, y);
        const QRect box(0, y - fm.height() / 2, plot.left() - kTick - kGap, fm.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    };
    for (double hz = 0; hz < nyquist; hz += step) {
        const int y = yOf(hz);
        if (y - plot.top() < fm.height()) break;  // the Nyquist label's place
        label(y, French(hz / 1000, 0) + (hz == 0 ? " Hz" : " kHz"));
    }
    // The top of the plot is the Nyquist frequency, half the sample rate.
    label(plot.top(), French(nyquist / 1000, nyquist == std::round(nyquist / 1000) * 1000 ? 0 : 2) + " kHz");
    // The pen is put back afterwards, because the time and level scales are drawn next with the
    // one set in paintEvent.
    painter.save();
    painter.setPen(kMarkText);
    painter.drawText(plot.adjusted(kGap, 1, -kGap, 0), Qt::AlignRight | Qt::AlignTop,
                     "Nyquist " + QLocale(QLocale::French).toString(std::lround(nyquist)) + " Hz");
    painter.restore();
}

void SpectrogramView::DrawTimes(QPainter& painter, const QRect& plot) const {
    const QFontMetrics fm(font());
    const audio::SpectrogramColumns& c = *columns_;
    const double seconds =
        c.sampleRate > 0 ? static_cast<double>(c.Columns() * c.blocksPerColumn) * c.blockSamples / c.sampleRate : 0;
    if (seconds <= 0) return;
    // The least round step whose labels do not touch.
    static constexpr double kSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
    const int room = fm.horizontalAdvance(TimeLabel(seconds)) + 3 * kGap;
    double step = kSteps[std::size(kSteps) - 1];
    // For 240 s over 600 pixels with 70 needed, a step of 15 s takes 37.5 pixels and 30 s takes
    // 75, so 30 s is chosen. The longest step stays when none fits.
    for (double s : kSteps)
        if (s / seconds * plot.width() >= room) {
            step = s;
            break;
        }
    for (int i = 0;; ++i) {
        // Multiplied rather than added up, so the error of a step such as 0.1 does not grow along
        // the axis.
        const double t = i * step;
        if (t > seconds) break;
        const int x = plot.left() + static_cast<int>(std::lround(t / seconds * (plot.width() - 1)));
        painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + kTick);
        const QString text = TimeLabel(t);
        const int w = fm.horizontalAdvance(text);
        // Centred on its tick, but pushed inward at both ends so that no label is cut by the
        // widget's edge.
        const int at = std::clamp(x - w / 2, 0, width() - w);
        painter.drawText(QRect(at, plot.bottom() + kTick + kGap, w, fm.height()), Qt::AlignCenter, text);
    }
}

void SpectrogramView::DrawLevels(QPainter& painter, const QRect& plot) const {
    const QFontMetrics fm(font());
    const QRect bar(plot.right() + 2 * kGap, plot.top(), kBar, plot.height());
    QLinearGradient scale(bar.topLeft(), bar.bottomLeft());
    // 25 stops from 0 dB at the top to the floor at the bottom, coloured by the same LevelColour
    // as the plot, so the bar and the picture agree.
    for (int i = 0; i <= 24; ++i) {
        uint8_t rgb[3];
        audio::LevelColour(audio::kSpectrogramFloorDb * i / 24, rgb);
        scale.setColorAt(i / 24.0, QColor(rgb[0], rgb[1], rgb[2]));
    }
    painter.fillRect(bar, scale);
    for (int db = 0; db >= static_cast<int>(audio::kSpectrogramFloorDb); db -= 20) {
        // Both values are negative or zero, so the ratio runs from 0 to 1 downwards: with a floor
        // of −120 and 301 rows, −40 dB lies 100 rows below the top.
        const int y = bar.top() + static_cast<int>(std::lround(db / audio::kSpectrogramFloorDb * (bar.height() - 1)));
        painter.drawLine(bar.right() + 1, y, bar.right() + kTick, y);
        QString text = QString::number(db) + " dB";
        text.replace('-', QChar(0x2212));
        painter.drawText(QRect(bar.right() + kTick + kGap, y - fm.height() / 2, width(), fm.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void SpectrogramView::DrawMarks(QPainter& painter, const QRect& plot) const {
    const QFontMetrics fm(font());
    const double nyquist = columns_->sampleRate / 2.0;
    struct Mark {
        std::optional<double> hz;
        QColor colour;
        const char* name;
        bool above = true;
    };
    Mark marks[] = {{marks_.ceilingHz, kCeiling, "plafond mesuré"}, {marks_.lowpassHz, kLowpass, "filtre annoncé"}};
    // The higher line's name above it, the lower's under it: two lines close together both stay read.
    if (marks[0].hz && marks[1].hz) (*marks[0].hz > *marks[1].hz ? marks[1] : marks[0]).above = false;
    painter.save();
    for (const Mark& m : marks) {
        // A mark that is absent, not positive or beyond Nyquist has no place in the plot.
        if (!m.hz || nyquist <= 0 || *m.hz <= 0 || *m.hz > nyquist) continue;
        const int y = plot.bottom() - static_cast<int>(std::lround(*m.hz / nyquist * (plot.height() - 1)));
        QPen pen(m.colour, 2, Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(plot.left(), y, plot.right(), y);
        const QString text = QString(m.name) + " " + QLocale(QLocale::French).toString(std::lround(*m.hz)) + " Hz";
        const QRect box(plot.left() + kGap, m.above ? y - fm.height() - 1 : y + 2, plot.width() - 2 * kGap, fm.height());
        // A half-transparent ground, two pixels wider than the text on each side, keeps the name
        // legible over bright colours.
        painter.fillRect(QRect(box.topLeft(), QSize(fm.horizontalAdvance(text) + 4, fm.height())).translated(-2, 0),
                         QColor(0, 0, 0, 160));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter.restore();
}

// The position is in the view's own coordinates, the ones ReadOut and Plot work in.
void SpectrogramView::mouseMoveEvent(QMouseEvent* event) { emit Hovered(event->position().toPoint()); }

void SpectrogramView::leaveEvent(QEvent*) { emit Left(); }

}  // namespace sondeur::gui
