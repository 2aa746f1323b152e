#include "gui/window/MainWindow.h"

#include <sys/stat.h>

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
#include "gui/window/DroppedFiles.h"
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

QString Shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool IsFile(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithJson(const std::string& path) {
    return QFileInfo(Shown(path)).suffix().compare("json", Qt::CaseInsensitive) == 0;
}

QSettings* UserSettings() { return new QSettings(QSettings::IniFormat, QSettings::UserScope, "Sondeur", "sondeur"); }

// How the notices of a list name it.
const char* ListName(ListOrigin origin) {
    switch (origin) {
        case ListOrigin::CommandLine: return "fichiers de la ligne de commande";
        case ListOrigin::Dialog: return "fichiers choisis";
        case ListOrigin::Drop: break;
    }
    return "fichiers déposés";
}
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

MainWindow::~MainWindow() = default;

template <class Slot>
QAction* MainWindow::WindowAction(const QString& text, const char* name, QKeySequence keys, Slot slot) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!keys.isEmpty()) a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    picture_->addAction(a);
    details_->addAction(a);
    return a;
}

void MainWindow::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu("Affic&hage");
    view->setObjectName("MenuAffichage");
    showPicture_ = WindowAction("Afficher l'&image", "AfficherImage", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
                                [this] { picture_->ShowAgain(); });
    view->addAction(showPicture_);
    view->addSeparator();
    view->addAction(WindowAction("&Rechercher…", "Rechercher", QKeySequence(QKeySequence::Find), [this] { search_->Open(); }));
    view->addAction(WindowAction("Résultat suiva&nt", "RechercheSuivant", QKeySequence(Qt::Key_F3), [this] {
        search_->Open();
        search_->Next();
    }));
    view->addAction(WindowAction("Résultat pré&cédent", "RecherchePrecedent", QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] {
        search_->Open();
        search_->Previous();
    }));
    view->addSeparator();
    QAction* zoomIn = WindowAction("&Agrandir le texte", "Agrandir", QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { SetZoom(zoom_ + 1); });
    // Ctrl+= too: on most keyboards + needs Maj.
    zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    view->addAction(zoomIn);
    view->addAction(WindowAction("Ré&duire le texte", "Reduire", QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { SetZoom(zoom_ - 1); }));
    view->addAction(WindowAction("&Taille normale", "TailleNormale", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { SetZoom(0); }));
}

void MainWindow::BuildMenus() {
    // Every shortcut works in the picture and details windows too, which are
    // windows of their own: the actions belong to all three.
    auto action = [this](const QString& text, const char* name, QKeySequence keys, auto slot) {
        return WindowAction(text, name, keys, slot);
    };

    // The designed item, first and alone in its place; Alt+O by its mnemonic.
    QAction* ouvrir = action("&Ouvrir", "Ouvrir1", QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::Button1Click);
    menuBar()->addAction(ouvrir);

    fileMenu_ = menuBar()->addMenu("&Fichier");
    fileMenu_->setObjectName("MenuFichier");
    // The same dialog; the shortcut belongs to the designed item, so it is
    // only written beside this one.
    QAction* openInMenu = fileMenu_->addAction("&Ouvrir…\tCtrl+O", this, &MainWindow::Button1Click);
    openInMenu->setObjectName("OuvrirMenu");
    fileMenu_->addAction(action("Ouvrir un &dossier…", "OuvrirDossier", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                                &MainWindow::AskFolder));
    recentMenu_ = fileMenu_->addMenu("Fichiers &récents");
    recentMenu_->setObjectName("MenuRecents");
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
    previous_ = action("Fichier &précédent", "FichierPrecedent", QKeySequence(Qt::ALT | Qt::Key_Left),
                       [this] { StepFile(-1); });
    next_ = action("Fichier &suivant", "FichierSuivant", QKeySequence(Qt::ALT | Qt::Key_Right), [this] { StepFile(+1); });
    reload_ = action("Ro&uvrir", "Rouvrir", QKeySequence(Qt::Key_F5), &MainWindow::Reload);
    fileMenu_->addAction(previous_);
    fileMenu_->addAction(next_);
    fileMenu_->addAction(reload_);
    fileMenu_->addSeparator();
    copyReport_ = action("&Copier le rapport", "CopierRapport", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                         &MainWindow::CopyReport);
    saveReport_ = action("&Enregistrer le rapport…", "EnregistrerRapport", QKeySequence(Qt::CTRL | Qt::Key_S),
                         &MainWindow::SaveReportAs);
    savePicture_ = action("Enregistrer l'&image…", "EnregistrerImage", QKeySequence(), &MainWindow::SavePictureAs);
    fileMenu_->addAction(copyReport_);
    fileMenu_->addAction(saveReport_);
    fileMenu_->addAction(savePicture_);
    fileMenu_->addSeparator();
    fileMenu_->addAction(action("&Détails…", "Details", QKeySequence(Qt::CTRL | Qt::Key_I), [this] { details_->Open(); }));
    fileMenu_->addAction(action("Pré&férences…", "Preferences", QKeySequence(), &MainWindow::ShowPreferences));
    fileMenu_->addSeparator();
    fileMenu_->addAction(action("&Quitter", "Quitter", QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::close));

    BuildViewMenu();

    QMenu* help = menuBar()->addMenu("&Aide");
    help->setObjectName("MenuAide");
    help->addAction(action("À &propos de Sondeur", "APropos", QKeySequence(Qt::Key_F1), [this] { ShowAbout(this); }));

    // F10 opens the menus, as on the other desktops' windows.
    action("Menus", "Menus", QKeySequence(Qt::Key_F10), [this] {
        if (!menuBar()->isVisible()) return;
        activateWindow();
        menuBar()->setActiveAction(fileMenu_->menuAction());
    });

    for (Pane* pane : memos_) pane->SetContextActions({copyReport_, saveReport_});
    picture_->SetContextActions({savePicture_});
    auto* hide = new QAction("Masquer", picture_);
    hide->setObjectName("MasquerImage");
    hide->setShortcut(QKeySequence(Qt::Key_Escape));
    hide->setShortcutContext(Qt::WindowShortcut);
    connect(hide, &QAction::triggered, picture_, &QWidget::hide);
    picture_->addAction(hide);
    // Échap in the main window: the search bar closes first, then the picture.
    auto* escape = new QAction(this);
    escape->setObjectName("Echap");
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, this, [this] {
        if (search_->isVisible()) return search_->Close();
        picture_->hide();
    });
    addAction(escape);

    copyReport_->setEnabled(false);
    saveReport_->setEnabled(false);
    savePicture_->setEnabled(false);
}

void MainWindow::FillRecentMenu() {
    recentMenu_->clear();
    int number = 0;
    for (const std::string& path : recent_->Paths()) {
        ++number;
        const QString folder = Shown(path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/')));
        QString text = QString("&%1  %2").arg(number % 10).arg(Shown(NameOf(path)).replace('&', "&&"));
        if (!folder.isEmpty()) text += "  (" + QString(folder).replace('&', "&&") + ")";
        QAction* a = recentMenu_->addAction(text);
        // A file on a removed disk stays listed, greyed, for when it is back.
        const bool present = IsFile(path);
        a->setEnabled(present);
        a->setToolTip(present ? Shown(path) : Shown(path) + " : introuvable");
        connect(a, &QAction::triggered, this, [this, path] {
            if (!IsFile(path)) {
                Warn("Le fichier « " + path + " » est introuvable : il n'est plus dans la liste des fichiers récents.");
                recent_->Remove(path);
                return;
            }
            OpenFile(path);
        });
    }
    if (number == 0) {
        recentMenu_->addAction("Aucun fichier")->setEnabled(false);
        return;
    }
    recentMenu_->addSeparator();
    connect(recentMenu_->addAction("&Vider la liste"), &QAction::triggered, this, [this] { recent_->Clear(); });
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
}

void MainWindow::SetPreferences(const Preferences& prefs) {
    prefs_ = prefs;
    form_.PictureBytesLimit = prefs.pictureBytes;
    host_.SetBoxes(!prefs.messagesInStatusLine);
}

void MainWindow::ShowPreferences() {
    PreferencesDialog dialog(prefs_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const Preferences chosen = dialog.Chosen();
    if (chosen == prefs_) return;
    SetPreferences(chosen);
    prefs_.Store(*settings_);
    StoreSettings();
    status_->ShowNotice("Préférences enregistrées ; elles valent dès le prochain fichier ouvert (F5 pour celui-ci).");
}

void MainWindow::SetZoom(int zoom) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    QFont font = centralWidget()->font();
    font.setPointSize(kDesignedPoints + zoom_);
    for (Pane* pane : memos_) pane->setFont(font);
    if (settings_->value(kZoomKey, 0).toInt() != zoom_) settings_->setValue(kZoomKey, zoom_);
}

void MainWindow::StoreSettings() {
    settings_->sync();
    if (settings_->status() != QSettings::AccessError || settingsFailureSaid_) return;
    settingsFailureSaid_ = true;
    Warn("Les réglages ne peuvent pas être enregistrés dans « " + Bytes(settings_->fileName()) +
         " » : les fichiers récents, les préférences et la place des fenêtres seront perdus à la fermeture.");
}

void MainWindow::OpenFile(const std::string& path) {
    if (busy_) return;
    dropped_.clear();
    shownAt_.reset();
    folderPosition_.clear();
    Analyse(path, true);
    ShowPosition();
}

void MainWindow::OpenFiles(const std::vector<std::string>& paths, ListOrigin origin) {
    if (busy_ || paths.empty()) return;
    if (paths.size() == 1) return OpenFile(paths.front());
    dropped_ = paths;
    origin_ = origin;
    droppedAt_ = 0;
    shownAt_.reset();
    folderPosition_.clear();
    if (Analyse(paths.front(), true)) shownAt_ = 0;
    ShowPosition();
}

void MainWindow::Reload() {
    if (busy_ || !reportPath_) return;
    const std::string path = *reportPath_;
    if (!IsFile(path)) return Warn("Le fichier « " + path + " » n'existe plus.");
    const QString position = folderPosition_;
    Analyse(path, false);
    folderPosition_ = position;
    ShowPosition();
}

bool MainWindow::Analyse(const std::string& path, bool onPurpose) {
    if (busy_) return false;  // one InputFile: analyses never overlap
    busy_ = true;
    captionBefore_ = form_.Caption;
    stepFrom_ = path;
    // What the boxes showed is part of the report; a refused or unopened
    // file leaves the report, like the window, as it was.
    auto before = std::make_pair(host_.messages, host_.errors);
    const unsigned begunBefore = form_.AnalysesBegun;
    host_.Reset();
    try {
        form_.OpenFile(path);
    } catch (...) {
        host_.ShowError("Erreur inattendue pendant l'analyse");
    }
    busy_ = false;
    Sync();
    // Without boxes, what they would have said goes to the status line.
    QStringList said;
    for (const auto* texts : {&host_.messages, &host_.errors})
        for (const std::string& t : *texts) said << QString::fromStdString(t);
    // A file that never reached its analysis (refused, unopened, or of an
    // extension whose digit does not read) leaves everything as it was.
    if (form_.AnalysesBegun == begunBefore) {
        host_.messages = std::move(before.first);
        host_.errors = std::move(before.second);
        if (!host_.Boxes() && !said.isEmpty()) status_->ShowNotice(said.join(" ; "));
        UpdateActions();
        return false;
    }
    reportPath_ = path;
    copyReport_->setEnabled(true);
    saveReport_->setEnabled(true);
    if (onPurpose) recent_->Add(path);
    details_->ShowFacts(form_.Facts, Shown(NameOf(path)));
    // Once the panes show the analysis; a refused or unopened file leaves
    // the window, status line included, as it was.
    status_->Start(path, StreamOriginOf(form_));
    if (!host_.Boxes()) status_->SetMessages(said);
    UpdateActions();
    return true;
}

void MainWindow::ShowPosition() {
    // The place of the file shown: a refused one passed over has none.
    if (dropped_.empty()) return status_->SetPosition(folderPosition_);
    status_->SetPosition(!shownAt_ ? QString() : QString("fichier %1 sur %2").arg(*shownAt_ + 1).arg(dropped_.size()));
}

void MainWindow::StepFile(int direction) {
    if (busy_) return;
    if (library_)
        if (const auto step = library_->StepFrom(stepFrom_, direction)) {
            if (!step->empty()) status_->ShowNotice(QString::fromStdString(*step));
            return;
        }
    if (!dropped_.empty()) {
        const size_t to = droppedAt_ + (direction > 0 ? 1 : -1);
        const std::string list = ListName(origin_);
        // The end of the list is said before the line of the file shown, which stays.
        if (direction < 0 && droppedAt_ == 0)
            return status_->ShowNotice(QString::fromStdString("Pas de fichier précédent parmi les " + list + "."), false, true);
        if (to >= dropped_.size())
            return status_->ShowNotice(QString::fromStdString("Pas de fichier suivant parmi les " + list + "."), false, true);
        const std::string path = dropped_[to];
        if (!IsFile(path)) {
            dropped_.erase(dropped_.begin() + static_cast<std::ptrdiff_t>(to));
            if (to < droppedAt_) --droppedAt_;
            if (shownAt_ && to < *shownAt_) --*shownAt_;
            else if (shownAt_ == to) shownAt_.reset();
            ShowPosition();
            return Say("Le fichier « " + path + " » n'existe plus : il est retiré de la liste des " + ListName(origin_) + ".");
        }
        droppedAt_ = to;
        if (Analyse(path, false)) shownAt_ = to;
        ShowPosition();
        return;
    }
    if (stepFrom_.empty()) return status_->ShowNotice("Aucun fichier ouvert : ouvrez-en un d'abord (Ctrl+O).");
    const Step step = StepInFolder(stepFrom_, direction);
    if (!step.problem.empty()) {
        if (step.end) return status_->ShowNotice(QString::fromStdString(step.problem), false, true);
        return Say(step.problem);
    }
    if (!IsFile(step.path)) return Say("Le fichier « " + step.path + " » n'existe plus.");
    if (Analyse(step.path, false)) {
        folderPosition_ = QString("fichier %1 sur %2").arg(step.number).arg(step.count);
        ShowPosition();
    }
}

std::string MainWindow::ReportText(bool json) const {
    if (!reportPath_) return "";
    Report r{*reportPath_, form_, host_, status_->Known(), status_->Summary()};
    std::string out;
    if (json) {
        AppendJson(out, r);
        out.push_back('\n');
    } else {
        AppendText(out, r);
    }
    return out;
}

void MainWindow::CopyReport() {
    if (!reportPath_) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(ReportText(false)));
    status_->ShowNotice("Rapport copié dans le presse-papiers.");
}

void MainWindow::Warn(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::Ok, this);
    box.setObjectName("Warning");
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MainWindow::Say(const std::string& text) {
    if (host_.Boxes()) return Warn(text);
    status_->ShowNotice(QString::fromStdString(text), false, true);
}

std::string MainWindow::Outcome(const std::string& why, const std::string& saved, const std::string& failed) {
    if (why.empty()) {
        status_->ShowNotice(QString::fromStdString(saved));
        return "";
    }
    const std::string message = failed + " : " + why + ".";
    Warn(message);
    return message;
}

std::string MainWindow::SaveReport(const std::string& path) {
    if (!reportPath_) return "";
    const std::string text = ReportText(EndsWithJson(path));
    return Outcome(SaveWhole(path, [&](const std::string&, int fd) { return WriteAll(fd, text); }),
                   "Rapport enregistré dans " + path + ".",
                   "Le rapport n'a pas pu être enregistré dans « " + path + " »");
}

std::string MainWindow::SavePicture(const std::string& path) {
    const TBitmap& picture = form_.Form2.Image1.Picture;
    if (picture.Empty()) return "";
    return Outcome(SaveWhole(path, [&](const std::string& temporary, int) { return SavePngFile(temporary, picture); }),
                   "Image enregistrée dans " + path + ".",
                   "L'image n'a pas pu être enregistrée dans « " + path + " »");
}

void MainWindow::SaveReportAs() {
    if (!reportPath_) return;
    const std::string path = AskSavePath(this, *settings_, "rapport", "Enregistrer le rapport",
                                         {"Rapport texte (*.txt)", "Rapport JSON (*.json)"}, *reportPath_);
    if (!path.empty()) SaveReport(path);
}

void MainWindow::SavePictureAs() {
    if (form_.Form2.Image1.Picture.Empty()) return;
    const std::string path =
        AskSavePath(this, *settings_, "image", "Enregistrer l'image", {"Image PNG (*.png)"}, reportPath_.value_or(""));
    if (!path.empty()) SavePicture(path);
}

void MainWindow::Button1Click() {
    const std::vector<std::string> paths = AskOpenPaths(this, *settings_, stepFrom_);
    if (paths.size() == 1) OpenFile(paths.front());
    else if (!paths.empty()) OpenFiles(paths, ListOrigin::Dialog);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const auto local = LocalFiles(*event->mimeData());
    const DropPlan plan = PlanDrop(local);
    dragAccepted_ = !busy_ && plan.Accepted();
    status_->ShowNotice(QString::fromStdString(DropNotice(plan, !local.empty(), busy_)), dragAccepted_);
    if (dragAccepted_)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!busy_ && dragAccepted_)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    status_->ClearNotice();
    QMainWindow::dragLeaveEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    status_->ClearNotice();
    DropPlan plan = PlanDrop(LocalFiles(*event->mimeData()));
    if (!plan.Accepted() || busy_) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Run once the drop is over, so that the file manager is not kept
    // waiting while a message box of the analysis is open.
    if (plan.files.empty()) {
        const QString folder = Shown(*plan.folder);
        QMetaObject::invokeMethod(this, [this, folder] { OpenFolder(folder); }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, files = std::move(plan.files)] { OpenFiles(files, ListOrigin::Drop); }, Qt::QueuedConnection);
}

void MainWindow::OpenFolder(const QString& folder) {
    if (!library_) library_ = AttachLibrary(*this, *settings_);
    if (auto* dock = library_->parentWidget()) dock->show();
    library_->Open(QFile::encodeName(folder).toStdString());
}

void MainWindow::AskFolder() {
    // Qt's own dialog, in French like the others.
    QFileDialog dialog(this, "Ouvrir un dossier");
    dialog.setObjectName("FolderDialog");
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    FrenchColumns(dialog);
    if (!stepFrom_.empty() && stepFrom_.rfind('/') != std::string::npos)
        dialog.setDirectory(Shown(stepFrom_.substr(0, stepFrom_.rfind('/') + 1)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenFolder(dialog.selectedFiles().first());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Only a place and size the user gave: a clamp to a small screen is
    // not written over the one kept for the large one.
    kept_->Store();
    picture_->StoreGeometry();
    StoreSettings();
    picture_->hide();
    QMainWindow::closeEvent(event);
}

}  // namespace sondeur::gui
