// The main window's files: opened, stepped through, reloaded, dropped.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QSettings>

#include "gui/common/French.h"
#include "gui/details/DetailsWindow.h"
#include "gui/library/LibraryView.h"
#include "gui/window/DroppedFiles.h"
#include "gui/window/FilePaths.h"
#include "gui/window/FolderSteps.h"
#include "gui/window/Library.h"
#include "gui/window/MainWindow.h"
#include "gui/window/RecentFiles.h"
#include "gui/window/StreamStatus.h"

namespace sondeur::gui {

namespace {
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

void MainWindow::OpenFile(const std::string& path) {
    if (busy_) return;
    dropped_.clear();
    shownAt_.reset();
    folderPosition_.clear();
    Analyse(path, true);
    ShowPosition();
}

void MainWindow::OpenFromLibrary(const std::string& path, bool onPurpose) {
    if (busy_) return;
    dropped_.clear();
    shownAt_.reset();
    folderPosition_.clear();
    if (!IsFile(path)) {
        // The table has greyed its row; the steps go on from it.
        stepFrom_ = path;
        UpdateActions();
        return status_->ShowNotice(QString::fromStdString("Le fichier « " + path + " » n'existe plus."), false, true);
    }
    // Stepping through the table never stops on a box: what a box would say
    // goes to the status line, whatever the preference.
    const bool boxes = host_.Boxes();
    host_.SetBoxes(false);
    Analyse(path, onPurpose);
    host_.SetBoxes(boxes);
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
    details_->ShowFacts(form_.Facts, Shown(NameOf(path)), host_.Boxes() ? QStringList() : said);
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
    if (!library_) {
        library_ = AttachLibrary(*this, *settings_);
        library_->SetPictureBytesLimit(prefs_.pictureBytes);
        library_->SetTextCodePage(prefs_.TextCodePage());
        WatchLibrary();
    }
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

}  // namespace sondeur::gui
