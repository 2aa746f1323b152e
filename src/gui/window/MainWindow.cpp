#include "gui/window/MainWindow.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>

#include "gui/window/About.h"
#include "gui/details/DetailsWindow.h"
#include "gui/window/FilePaths.h"
#include "gui/window/FolderSteps.h"
#include "gui/common/French.h"
#include "gui/window/Library.h"
#include "gui/library/LibraryView.h"
#include "gui/window/Pane.h"
#include "gui/window/PaneSearch.h"
#include "gui/picture/PictureWindow.h"
#include "gui/window/RecentFiles.h"
#include "gui/common/SaveFile.h"
#include "gui/window/StreamStatus.h"
#include "gui/spectrum/SpectrumWindow.h"
#include "gui/common/WindowGeometry.h"
#include "pictures/PngUnit.h"
#include "report/Report.h"

namespace sondeur::gui {

namespace {
constexpr const char* kGeometryKey = "fenetre/geometrie";
constexpr const char* kZoomKey = "affichage/zoom";
constexpr int kDesignedPoints = 8;  // the designed 8-point font: the captions are 13 pixels high

// Qt reads "[*]" in a window title as the unsaved-changes mark; a path may
// hold it literally.
QString WindowTitleOf(const std::string& caption) {
    QString title = QString::fromStdString(caption);
    title.replace("[*]", "[*][*]");
    return title;
}

QRect RectOf(int left, int top, int width, int height) { return QRect(left, top, std::max(width, 0), std::max(height, 0)); }

QSettings* UserSettings() { return new QSettings(QSettings::IniFormat, QSettings::UserScope, "Sondeur", "sondeur"); }

}  // namespace

MainWindow::MainWindow(QSettings* settings)
    : form_(host_), ownSettings_(settings ? nullptr : UserSettings()), settings_(settings ? settings : ownSettings_.get()),
      recent_(std::make_unique<RecentFiles>(*settings_)) {
    setObjectName("Form1");
    host_.Attach(this, [this] { Sync(); });
    setAcceptDrops(true);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    QFont font = client->font();
    font.setPointSize(kDesignedPoints);
    client->setFont(font);
    setCentralWidget(client);
    client->installEventFilter(this);  // its height, below the menu bar, is what the panes follow

    for (size_t i = 0; i < 3; ++i) {
        auto* label = new QLabel(client);
        label->setObjectName(QString("Label%1").arg(i + 1));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        labels_[i] = label;

        auto* memo = new Pane(client);
        memo->setObjectName(QString("Memo%1").arg(i + 1));
        memos_[i] = memo;
    }
    setTabOrder(memos_[0], memos_[1]);
    setTabOrder(memos_[1], memos_[2]);

    picture_ = new PictureWindow(this, *settings_);
    details_ = new DetailsWindow(this, *settings_);
    spectrum_ = new SpectrumWindow(this, *settings_);
    // The sound's facts join those shown only if they are of the file decoded.
    connect(spectrum_, &SpectrumWindow::Finished, this, [this](const QString& path, const FileFacts& facts) {
        if (reportPath_ && *reportPath_ == path.toStdString()) details_->ShowFacts(facts, Shown(NameOf(*reportPath_)));
    });
    status_ = new StreamStatus(client);
    // The walk's facts join those shown only if they are of the file walked:
    // a file refused by its extension's digit leaves the last one's.
    connect(status_, &StreamStatus::Shown, this, [this] {
        if (reportPath_ == form_.Caption) details_->AddStream(status_->Summary());
    });
    search_ = new PaneSearch(memos_, client);
    connect(search_, &PaneSearch::VisibilityChanged, this, [this] { FormResize(); });
    BuildMenus();

    shownRevision_.fill(~0u);
    shownPictureRevision_ = ~0u;
    move(form_.Left, form_.Top);
    resize(form_.Width, form_.Height);
    // Where the user left it, inside the screen; the designed place and size
    // the first time.
    kept_ = new KeptGeometry(*this, *settings_, kGeometryKey);
    kept_->Restore();
    SetPreferences(Preferences::Load(*settings_));
    SetZoom(settings_->value(kZoomKey, 0).toInt());
    FormResize();
    Sync();
    UpdateActions();
}

// « Spectre » is a window of its own, with no owner to take it along.
MainWindow::~MainWindow() {
    // The library's panel and its passes outlive this destructor (QWidget's
    // deletes the children after it): what they signal then must not reach
    // a window already half gone.
    if (library_) {
        library_->Runner().disconnect(this);
        if (QWidget* panel = library_->parentWidget()) panel->disconnect(this);
    }
    delete spectrum_;
}

void MainWindow::FormResize() {
    // Qt sizes a window by what lies inside its frame, and the frame is the
    // window manager's, different from one desktop to the next: the rule
    // takes the width that the window itself has.
    form_.Width = width();
    form_.Height = height();
    form_.FormResize();
    const int clientHeight = centralWidget()->height();
    // The search bar, while open, takes its height from the panes.
    const int searchHeight = search_ && search_->isVisible() ? search_->sizeHint().height() : 0;
    for (TMemo* m : ModelMemos())
        m->Height = clientHeight - m->Top - kPaneBottomGap - searchHeight;
    ApplyLayout();
}

void MainWindow::ApplyLayout() {
    const auto labels = ModelLabels();
    const auto memos = ModelMemos();
    for (size_t i = 0; i < 3; ++i) {
        labels_[i]->setGeometry(RectOf(labels[i]->Left, labels[i]->Top, labels[i]->Width, labels[i]->Height));
        memos_[i]->setGeometry(RectOf(memos[i]->Left, memos[i]->Top, memos[i]->Width, memos[i]->Height));
    }
    const int below = memos[0]->Top + memos[0]->Height;
    if (status_) status_->Place(4, below + 2, centralWidget()->width() - 8, kPaneBottomGap - 4);
    if (search_ && search_->isVisible())
        search_->setGeometry(0, below + kPaneBottomGap, centralWidget()->width(), search_->sizeHint().height());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) FormResize();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::Sync() {
    // A box of the analysis is up, and the file it is of has opened: the
    // status line is no longer about what the window shows.
    if (busy_ && form_.Caption != captionBefore_) status_->Forget();
    setWindowTitle(WindowTitleOf(form_.Caption));
    const auto labels = ModelLabels();
    const auto memos = ModelMemos();
    bool changed = false;
    for (size_t i = 0; i < 3; ++i) {
        labels_[i]->setText(QString::fromStdString(labels[i]->Caption));
        if (shownRevision_[i] != memos[i]->Revision()) {
            // One call with the whole text: a dump may hold millions of lines.
            memos_[i]->SetLines(*memos[i]);
            shownRevision_[i] = memos[i]->Revision();
            changed = true;
        }
    }
    if (changed) search_->Refresh();
    form_.Form2.ResolvePixels();  // a box of the analysis stands over the picture as it is
    if (shownPictureRevision_ != form_.Form2.Revision) {
        picture_->SyncFrom(form_.Form2, form_.Caption);
        shownPictureRevision_ = form_.Form2.Revision;
    }
    savePicture_->setEnabled(!form_.Form2.Image1.Picture.Empty());
    showPicture_->setEnabled(!form_.Form2.Image1.Picture.Empty());
}

void MainWindow::UpdateActions() {
    const bool any = !stepFrom_.empty() || !dropped_.empty();
    previous_->setEnabled(any);
    next_->setEnabled(any);
    reload_->setEnabled(reportPath_.has_value());
    analyseSound_->setEnabled(reportPath_.has_value());
}

void MainWindow::SetPreferences(const Preferences& prefs) {
    prefs_ = prefs;
    form_.PictureBytesLimit = prefs.pictureBytes;
    form_.TextCodePage = prefs.TextCodePage();
    host_.SetBoxes(!prefs.messagesInStatusLine);
    if (library_) {
        library_->SetPictureBytesLimit(prefs.pictureBytes);
        library_->SetTextCodePage(prefs.TextCodePage());
    }
    CheckCodePageItem();
}

void MainWindow::ShowPreferences() {
    PreferencesDialog dialog(prefs_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const Preferences chosen = dialog.Chosen();
    if (chosen == prefs_) return;
    const bool tableAgain = library_ && chosen.pictureBytes != prefs_.pictureBytes;
    const bool readAgain = library_ && !tableAgain && chosen.textCodePage != prefs_.textCodePage;
    SetPreferences(chosen);
    prefs_.Store(*settings_);
    StoreSettings();
    status_->ShowNotice(tableAgain  ? "Préférences enregistrées ; elles valent dès le prochain fichier ouvert (F5 pour celui-ci) "
                                      "et le tableau est refait avec la nouvelle taille de pochette."
                        : readAgain ? "Préférences enregistrées ; elles valent dès le prochain fichier ouvert (F5 pour celui-ci) "
                                      "et le tableau est refait dans la nouvelle page de codes."
                                    : "Préférences enregistrées ; elles valent dès le prochain fichier ouvert (F5 pour celui-ci).");
}

void MainWindow::SetZoom(int zoom) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    QFont font = centralWidget()->font();
    font.setPointSize(kDesignedPoints + zoom_);
    for (Pane* pane : memos_) pane->setFont(font);
    // A table above them, or a large scale, must leave the panes some lines to read.
    const int lines = kPaneLeastLines * QFontMetrics(font).lineSpacing() + 2 * memos_[0]->frameWidth() + 4;
    centralWidget()->setMinimumHeight(form_.Memo1.Top + lines + kPaneBottomGap);
    if (settings_->value(kZoomKey, 0).toInt() != zoom_) settings_->setValue(kZoomKey, zoom_);
}

void MainWindow::StoreSettings() {
    settings_->sync();
    if (settings_->status() != QSettings::AccessError || settingsFailureSaid_) return;
    settingsFailureSaid_ = true;
    Warn("Les réglages ne peuvent pas être enregistrés dans « " + Bytes(settings_->fileName()) +
         " » : les fichiers récents, les préférences et la place des fenêtres seront perdus à la fermeture.");
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Only a place and size the user gave: a clamp to a small screen is
    // not written over the one kept for the large one.
    kept_->Store();
    picture_->StoreGeometry();
    spectrum_->StoreGeometry();
    spectrum_->Stop();
    StoreSettings();
    picture_->hide();
    spectrum_->hide();
    QMainWindow::closeEvent(event);
}

}  // namespace sondeur::gui
