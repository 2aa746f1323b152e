/*
 * Puts the TForm1 model on screen and turns menus, drops and dialogs into analyses, steps and
 * saved reports. A file opened here goes through Analyse, which runs the model under busy_, has
 * Sync copy captions, panes and picture to the widgets, then starts the stream walk in the status
 * line. Three paths are kept apart: stepFrom_ is the last file tried, reportPath_ the one a report
 * is about, and the model's Caption the one the panes show. Stepping asks the library first, then
 * the dropped list, then the folder of stepFrom_.
 */
#include "gui/MainWindow.h"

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

#include "gui/About.h"
#include "gui/DetailsWindow.h"
#include "gui/DroppedFiles.h"
#include "gui/FolderSteps.h"
#include "gui/French.h"
#include "gui/Library.h"
#include "gui/LibraryView.h"
#include "gui/Pane.h"
#include "gui/PictureWindow.h"
#include "gui/RecentFiles.h"
#include "gui/SaveFile.h"
#include "gui/StreamStatus.h"
#include "pictures/PngUnit.h"
#include "report/Report.h"

namespace sondeur::gui {

namespace {
constexpr const char* kGeometryKey = "fenetre/geometrie";

// Qt reads "[*]" in a window title as the unsaved-changes mark; a path may
// hold it literally.
QString WindowTitleOf(const std::string& caption) {
    QString title = QString::fromStdString(caption);
    title.replace("[*]", "[*][*]");
    return title;
}

// A client area lower than a pane's top plus the gap gives a negative height; clamped to 0, the
// widget gets an empty rectangle.
QRect RectOf(int left, int top, int width, int height) { return QRect(left, top, std::max(width, 0), std::max(height, 0)); }

QString Shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// stat follows links, so a link to a regular file counts; a folder, a dangling link or a path that
// cannot be examined does not.
bool IsFile(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "/m/a.mp3" gives "a.mp3"; a path without a slash is its own name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name without its last extension, for the names that saving proposes.
std::string StemOf(const std::string& path) {
    const std::string name = NameOf(path);
    const size_t dot = name.rfind('.');
    // "a.b.mp3" gives "a.b"; a name whose only dot comes first, such as ".mp3", is kept whole
    // rather than emptied.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The name alone chooses the report's format: "x.JSON" is written as JSON, "x.json.txt" as text.
bool EndsWithJson(const std::string& path) {
    return QFileInfo(Shown(path)).suffix().compare("json", Qt::CaseInsensitive) == 0;
}

// The caller owns the object; the constructor hands it to ownSettings_.
QSettings* UserSettings() { return new QSettings(QSettings::IniFormat, QSettings::UserScope, "Sondeur", "sondeur"); }
}  // namespace

// settings_ reads ownSettings_ and recent_ reads settings_. Members are initialised in the order
// the class declares them, whatever the order written here, so the header must keep these three in
// that order.
MainWindow::MainWindow(QSettings* settings)
    : form_(host_), ownSettings_(settings ? nullptr : UserSettings()), settings_(settings ? settings : ownSettings_.get()),
      recent_(std::make_unique<RecentFiles>(*settings_)) {
    setObjectName("Form1");
    // Sync is also the host's callback, so it can run while form_.OpenFile is still under way;
    // this is why it looks at busy_.
    host_.Attach(this, [this] { Sync(); });
    setAcceptDrops(true);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    QFont font = client->font();
    font.setPointSize(8);  // the designed 8-point font: the captions are 13 pixels high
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

    // All three must exist before BuildMenus, which adds each shortcut's action to the picture and
    // details windows, and before the first Sync.
    picture_ = new PictureWindow(this);
    details_ = new DetailsWindow(this, *settings_);
    status_ = new StreamStatus(client);
    // The walk's facts join those shown only if they are of the file walked:
    // a file refused by its extension's digit leaves the last one's.
    connect(status_, &StreamStatus::Shown, this, [this] {
        // An unset reportPath_ equals no caption, so nothing is added before the first report.
        if (reportPath_ == form_.Caption) details_->AddStream(status_->Summary());
    });
    BuildMenus();

    // The model's revisions start at 0 and grow, so ~0u differs from them and the first Sync fills
    // every pane and the picture window.
    shownRevision_.fill(~0u);
    shownPictureRevision_ = ~0u;
    move(form_.Left, form_.Top);
    resize(form_.Width, form_.Height);
    // Where the user left it; the designed place and size the first time.
    const QByteArray geometry = settings_->value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    // A hidden window gets its resize event only when it is shown, so the first layout is done
    // here, after the geometry is settled.
    FormResize();
    Sync();
}

// Defined here because recent_ can only be deleted where RecentFiles is a complete type.
MainWindow::~MainWindow() = default;

void MainWindow::BuildMenus() {
    // Every shortcut works in the picture and details windows too, which are
    // windows of their own: the actions belong to all three.
    auto action = [this](const QString& text, const char* name, QKeySequence keys, auto slot) {
        // The slot may be a MainWindow member or a lambda: connect takes both with this window as
        // the context object.
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!keys.isEmpty()) a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        picture_->addAction(a);
        details_->addAction(a);
        return a;
    };

    // The designed item, first and alone in its place; Alt+O by its mnemonic.
    QAction* ouvrir = action("&Ouvrir", "Ouvrir1", QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::Button1Click);
    menuBar()->addAction(ouvrir);

    fileMenu_ = menuBar()->addMenu("&Fichier");
    fileMenu_->setObjectName("MenuFichier");
    fileMenu_->addAction(action("Ouvrir un &dossier…", "OuvrirDossier", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                                &MainWindow::AskFolder));
    recentMenu_ = fileMenu_->addMenu("Fichiers &récents");
    recentMenu_->setObjectName("MenuRecents");
    // Filled each time it opens, so that the list and the greyed entries match the disk at that
    // moment.
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
    fileMenu_->addAction(action("Fichier &précédent", "FichierPrecedent", QKeySequence(Qt::ALT | Qt::Key_Left),
                                [this] { StepFile(-1); }));
    fileMenu_->addAction(action("Fichier &suivant", "FichierSuivant", QKeySequence(Qt::ALT | Qt::Key_Right),
                                [this] { StepFile(+1); }));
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
    fileMenu_->addSeparator();
    fileMenu_->addAction(action("&Quitter", "Quitter", QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::close));

    QMenu* help = menuBar()->addMenu("&Aide");
    help->setObjectName("MenuAide");
    help->addAction(action("À &propos de Sondeur", "APropos", QKeySequence(Qt::Key_F1), [this] { ShowAbout(this); }));

    // F10 opens the menus, as on the other desktops' windows.
    action("Menus", "Menus", QKeySequence(Qt::Key_F10), [this] {
        if (!menuBar()->isVisible()) return;
        // F10 may have been pressed in the picture or details window; the main window comes
        // forward first, since the menu belongs to it.
        activateWindow();
        menuBar()->setActiveAction(fileMenu_->menuAction());
    });

    // The menus and the panes share the same QAction objects, so enabling one of them in Analyse
    // or Sync changes it in every place at once.
    for (Pane* pane : memos_) pane->SetContextActions({copyReport_, saveReport_});
    picture_->SetContextActions({savePicture_});
    // Added to the picture window alone: Escape in the main window must not trigger it.
    auto* hide = new QAction("Masquer", picture_);
    hide->setObjectName("MasquerImage");
    hide->setShortcut(QKeySequence(Qt::Key_Escape));
    hide->setShortcutContext(Qt::WindowShortcut);
    connect(hide, &QAction::triggered, picture_, &QWidget::hide);
    picture_->addAction(hide);

    // There is nothing to copy or save yet. Analyse enables the two report actions at the first
    // file with a report; Sync sets the picture's at each call.
    copyReport_->setEnabled(false);
    saveReport_->setEnabled(false);
    savePicture_->setEnabled(false);
}

void MainWindow::FillRecentMenu() {
    recentMenu_->clear();
    int number = 0;
    for (const std::string& path : recent_->Paths()) {
        ++number;
        // "/m/a.mp3" gives "/m". A file directly under the root, or a path without a slash, gives
        // an empty folder, and the parenthesis is then left out.
        const QString folder = Shown(path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/')));
        // The tenth entry gets the mnemonic 0. The name is substituted last, so a "%1" in it stays
        // as it is, and its ampersands are doubled because a single one would mark a mnemonic.
        QString text = QString("&%1  %2").arg(number % 10).arg(Shown(NameOf(path)).replace('&', "&&"));
        if (!folder.isEmpty()) text += "  (" + QString(folder).replace('&', "&&") + ")";
        QAction* a = recentMenu_->addAction(text);
        // A file on a removed disk stays listed, greyed, for when it is back.
        const bool present = IsFile(path);
        a->setEnabled(present);
        a->setToolTip(present ? Shown(path) : Shown(path) + " : introuvable");
        connect(a, &QAction::triggered, this, [this, path] {
            // Tested again because the file may have gone since the menu was filled. The handler
            // holds its own copy of the path, so changing the list does not affect it.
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

// The model lays the panes out from the window's width; their heights are then replaced by what
// the client area leaves, and ApplyLayout moves the widgets. The order matters, as the model's
// rule knows nothing of the menu bar.
void MainWindow::FormResize() {
    // Qt sizes a window by what lies inside its frame, and the frame is the
    // window manager's, different from one desktop to the next: the rule
    // takes the width that the window itself has.
    form_.Width = width();
    form_.Height = height();
    form_.FormResize();
    const int clientHeight = centralWidget()->height();
    // With a client area 260 high and a pane whose Top is 24, the height is 236 less
    // kPaneBottomGap, the strip kept for the status line.
    for (TMemo* m : ModelMemos())
        m->Height = clientHeight - m->Top - kPaneBottomGap;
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
    // The line starts 2 pixels under the panes and is 4 less than the gap, which leaves 2 pixels
    // beneath it, with 4 on either side. The pointer is tested because a layout may be asked for
    // before the constructor has made the status line.
    if (status_) status_->Place(4, below + 2, centralWidget()->width() - 8, kPaneBottomGap - 4);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

// The client area can change height while the window keeps its size, for example when the menu bar
// does, and resizeEvent would not tell. The event is passed on, not swallowed.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) FormResize();
    return QMainWindow::eventFilter(watched, event);
}

// Copies the model to the widgets. Captions are set every time; panes and picture only when their
// revision differs from the one last shown, so calling this often costs little.
void MainWindow::Sync() {
    // A box of the analysis is up, and the file it is of has opened: the
    // status line is no longer about what the window shows.
    if (busy_ && form_.Caption != captionBefore_) status_->Forget();
    setWindowTitle(WindowTitleOf(form_.Caption));
    const auto labels = ModelLabels();
    const auto memos = ModelMemos();
    for (size_t i = 0; i < 3; ++i) {
        labels_[i]->setText(QString::fromStdString(labels[i]->Caption));
        if (shownRevision_[i] != memos[i]->Revision()) {
            // One call with the whole text: a dump may hold millions of lines.
            memos_[i]->SetLines(*memos[i]);
            shownRevision_[i] = memos[i]->Revision();
        }
    }
    if (shownPictureRevision_ != form_.Form2.Revision) {
        picture_->SyncFrom(form_.Form2);
        shownPictureRevision_ = form_.Form2.Revision;
    }
    savePicture_->setEnabled(!form_.Form2.Image1.Picture.Empty());
}

void MainWindow::OpenFile(const std::string& path) {
    if (busy_) return;
    // A single file ends the browsing of a dropped list, even if that file is then refused.
    dropped_.clear();
    shownAt_.reset();
    Analyse(path);
    ShowPosition();
}

void MainWindow::OpenFiles(const std::vector<std::string>& paths) {
    if (busy_ || paths.empty()) return;
    if (paths.size() == 1) return OpenFile(paths.front());
    // Only the first file is analysed now; StepFile reaches the others. droppedAt_ is where
    // stepping stands and shownAt_ the file on show: if the first of three is refused, they are 0
    // and unset.
    dropped_ = paths;
    droppedAt_ = 0;
    shownAt_.reset();
    if (Analyse(paths.front())) shownAt_ = 0;
    ShowPosition();
}

// Returns true when the file became the subject of the report. False leaves report and status line
// to the earlier file, and callers then leave shownAt_ alone.
bool MainWindow::Analyse(const std::string& path) {
    if (busy_) return false;  // one InputFile: analyses never overlap
    busy_ = true;
    captionBefore_ = form_.Caption;
    // Set before the outcome is known, so that stepping on from a refused file passes it instead
    // of meeting it again.
    stepFrom_ = path;
    // What the boxes showed is part of the report; a refused or unopened
    // file leaves the report, like the window, as it was.
    auto before = std::make_pair(host_.messages, host_.errors);
    host_.Reset();
    try {
        form_.OpenFile(path);
    } catch (...) {
        // Nothing may escape here: busy_ would stay set and every later file would be turned away.
        host_.ShowError("Erreur inattendue pendant l'analyse");
    }
    // Cleared before Sync, so that its Forget, meant for boxes shown during the analysis, does not
    // apply to this last call.
    busy_ = false;
    Sync();
    if (form_.LastOutcome == RunOutcome::Refused || form_.LastOutcome == RunOutcome::Unopened) {
        host_.messages = std::move(before.first);
        host_.errors = std::move(before.second);
        return false;
    }
    reportPath_ = path;
    copyReport_->setEnabled(true);
    saveReport_->setEnabled(true);
    recent_->Add(path);
    // Only once the analysis has begun: a file refused by its extension's
    // digit leaves the panes, the caption and the details as they were.
    if (form_.Caption == path) details_->ShowFacts(form_.Facts, Shown(NameOf(path)));
    // Once the panes show the analysis; a refused or unopened file leaves
    // the window, status line included, as it was.
    status_->Start(path, StreamOriginOf(form_));
    return true;
}

void MainWindow::ShowPosition() {
    // The place of the file shown: a refused one passed over has none.
    status_->SetPosition(dropped_.empty() || !shownAt_
                             ? QString()
                             : QString("fichier %1 sur %2").arg(*shownAt_ + 1).arg(dropped_.size()));
}

// Direction is -1 or +1. The first source that can answer decides: the library, then the dropped
// files, then the folder of the last file tried.
void MainWindow::StepFile(int direction) {
    if (busy_) return;
    if (library_)
        if (const auto step = library_->StepFrom(stepFrom_, direction)) {
            // A result ends the step here, and its text, if there is any, is shown as a notice. No
            // result at all lets the other sources try.
            if (!step->empty()) status_->ShowNotice(QString::fromStdString(*step));
            return;
        }
    if (!dropped_.empty()) {
        // The sum is unsigned: 3 and -1 give 2, but 0 and -1 wrap to the largest size_t. The next
        // line returns in that case, before the value is used.
        const size_t to = droppedAt_ + (direction > 0 ? 1 : -1);
        if (direction < 0 && droppedAt_ == 0) return status_->ShowNotice("Pas de fichier précédent parmi les fichiers déposés.");
        if (to >= dropped_.size()) return status_->ShowNotice("Pas de fichier suivant parmi les fichiers déposés.");
        const std::string path = dropped_[to];
        if (!IsFile(path)) {
            // Removing an entry shifts those after it, so both places follow their files. Standing
            // at 2 and stepping back onto a missing 1, droppedAt_ becomes 1 and still means the
            // same file; stepping forward onto a missing 3 changes nothing.
            dropped_.erase(dropped_.begin() + static_cast<std::ptrdiff_t>(to));
            if (to < droppedAt_) --droppedAt_;
            // The two places differ after a refused file: with 0 shown and 1 refused, a step back
            // that finds 0 missing leaves no place to show.
            if (shownAt_ && to < *shownAt_) --*shownAt_;
            else if (shownAt_ == to) shownAt_.reset();
            ShowPosition();
            return Warn("Le fichier « " + path + " » n'existe plus : il est retiré de la liste des fichiers déposés.");
        }
        // Stepping moves on even when the file is refused; the place shown changes only when the
        // analysis took it.
        droppedAt_ = to;
        if (Analyse(path)) shownAt_ = to;
        ShowPosition();
        return;
    }
    if (stepFrom_.empty()) return status_->ShowNotice("Aucun fichier ouvert : ouvrez-en un d'abord (Ctrl+O).");
    const Step step = StepInFolder(stepFrom_, direction);
    if (!step.problem.empty()) {
        // Reaching the end of the folder is ordinary and gets a notice in the status line; another
        // problem gets a box.
        if (step.end) return status_->ShowNotice(QString::fromStdString(step.problem));
        return Warn(step.problem);
    }
    if (!IsFile(step.path)) return Warn("Le fichier « " + step.path + " » n'existe plus.");
    Analyse(step.path);
}

std::string MainWindow::ReportText(bool json) const {
    if (!reportPath_) return "";
    // Built afresh at each call from the present state of the model, the boxes and the status
    // line, so a report taken later can hold more of the stream walk.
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

// Returns once the user has closed the box. Plain text is forced because a path may hold
// characters that Qt would take for markup.
void MainWindow::Warn(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::Ok, this);
    box.setObjectName("Warning");
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// An empty reason means success, told by a notice; otherwise the reason is joined to the failure
// text, shown in a box and returned. An empty result is therefore not a failure, and SaveReport
// and SavePicture also return it when there is nothing to save.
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
    // The whole text is made before the file is touched, in the format that the name's extension
    // asks for.
    const std::string text = ReportText(EndsWithJson(path));
    return Outcome(SaveWhole(path, [&](const std::string&, int fd) { return WriteAll(fd, text); }),
                   "Rapport enregistré dans " + path + ".",
                   "Le rapport n'a pas pu être enregistré dans « " + path + " »");
}

std::string MainWindow::SavePicture(const std::string& path) {
    const TBitmap& picture = form_.Form2.Image1.Picture;
    if (picture.Empty()) return "";
    // The PNG writer takes a file name, so it is given the temporary's, where the report writes to
    // the open descriptor.
    return Outcome(SaveWhole(path, [&](const std::string& temporary, int) { return SavePngFile(temporary, picture); }),
                   "Image enregistrée dans " + path + ".",
                   "L'image n'a pas pu être enregistrée dans « " + path + " »");
}

std::string MainWindow::AskSavePath(const QString& title, const QStringList& filters, const QString& suffix) {
    QFileDialog dialog(this, title);
    dialog.setObjectName("SaveDialog");
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffix);
    FrenchColumns(dialog);
    const std::string shown = reportPath_ ? *reportPath_ : std::string();
    const size_t slash = shown.rfind('/');
    if (slash != std::string::npos) dialog.setDirectory(Shown(shown.substr(0, slash + 1)));
    // For a report on "/m/a.mp3" with the suffix "txt", the dialog opens in "/m/" and proposes
    // "a.txt".
    dialog.selectFile(Shown(StemOf(shown)) + "." + suffix);
    // The chosen type gives the extension of a name typed without one.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        // From "Rapport JSON (*.json)", the text after "*." is "json)", and the part before the
        // parenthesis, "json", becomes the suffix.
        const int star = filter.indexOf("*.");
        if (star >= 0) dialog.setDefaultSuffix(filter.mid(star + 2).section(')', 0, 0));
    });
    // An empty path stands for a cancelled dialog, and the callers then do nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
    return Bytes(dialog.selectedFiles().first());
}

void MainWindow::SaveReportAs() {
    if (!reportPath_) return;
    const std::string path =
        AskSavePath("Enregistrer le rapport", {"Rapport texte (*.txt)", "Rapport JSON (*.json)"}, "txt");
    if (!path.empty()) SaveReport(path);
}

void MainWindow::SavePictureAs() {
    if (form_.Form2.Image1.Picture.Empty()) return;
    const std::string path = AskSavePath("Enregistrer l'image", {"Image PNG (*.png)"}, "png");
    if (!path.empty()) SavePicture(path);
}

void MainWindow::Button1Click() {
    QFileDialog dialog(this);
    dialog.setObjectName("OpenDialog1");
    // Qt's own dialog: native ones match the patterns with letter case and
    // speak the desktop's language rather than the window's French.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(kOpenFilter);
    FrenchColumns(dialog);
    // Starts in the folder of the last file tried, refused or not, whereas saving starts in that
    // of the file reported on.
    if (!stepFrom_.empty() && stepFrom_.rfind('/') != std::string::npos)
        dialog.setDirectory(Shown(stepFrom_.substr(0, stepFrom_.rfind('/') + 1)));
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return;
    OpenFile(Bytes(files.first()));
}

namespace {
QString DragNotice(const std::vector<std::string>& files, bool busy) {
    // Tested first: while an analysis runs, the drop is turned down whatever it holds.
    if (busy) return "Dépôt impossible : une analyse est en cours.";
    if (files.empty()) return "Dépôt refusé : ce ne sont pas des fichiers de cet ordinateur.";
    QString text = "Déposez pour ouvrir « " + Shown(NameOf(files.front())) + " »";
    if (files.size() > 1) text += QString(" puis parcourir les %1 fichiers (Alt+→)").arg(files.size());
    return text;
}
}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const auto files = LocalFiles(*event->mimeData());
    const bool accepted = !busy_ && !files.empty();
    status_->ShowNotice(DragNotice(files, busy_), accepted);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

// Comes again and again while the pointer moves, so it stops at the first local file instead of
// listing them all, and leaves the notice of dragEnterEvent in place.
void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!busy_ && FirstLocalFile(*event->mimeData()))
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
    auto files = LocalFiles(*event->mimeData());
    if (files.empty() || busy_) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The first item decides: a folder there opens the library and the other items are left aside.
    if (IsFolder(files.front())) {
        const QString folder = QFile::decodeName(QByteArray::fromStdString(files.front()));
        // Queued for the same reason as the files below: the drop must be over first.
        QMetaObject::invokeMethod(this, [this, folder] { OpenFolder(folder); }, Qt::QueuedConnection);
        return;
    }
    // Run once the drop is over, so that the file manager is not kept
    // waiting while a message box of the analysis is open.
    QMetaObject::invokeMethod(this, [this, files = std::move(files)] { OpenFiles(files); }, Qt::QueuedConnection);
}

void MainWindow::OpenFolder(const QString& folder) {
    // Made at the first folder opened and kept afterwards; until then, StepFile skips the library.
    if (!library_) library_ = AttachLibrary(*this, *settings_);
    // The user may have closed the dock since, so it is shown again each time.
    if (auto* dock = library_->parentWidget()) dock->show();
    library_->Open(QFile::encodeName(folder).toStdString());
}

void MainWindow::AskFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, "Ouvrir un dossier");
    if (!folder.isEmpty()) OpenFolder(folder);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    settings_->setValue(kGeometryKey, saveGeometry());
    // Written out at once, not left for a later moment of the shutdown.
    settings_->sync();
    // The picture stands in a window of its own and is hidden so as not to stay behind.
    picture_->hide();
    QMainWindow::closeEvent(event);
}

}  // namespace sondeur::gui
