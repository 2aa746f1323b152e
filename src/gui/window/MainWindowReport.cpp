// The main window's report and picture: copied, saved.
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSettings>

#include "gui/common/FileDialogs.h"
#include "gui/common/SaveFile.h"
#include "gui/window/FilePaths.h"
#include "gui/window/MainWindow.h"
#include "gui/window/StreamStatus.h"
#include "pictures/PngUnit.h"
#include "report/Report.h"

namespace sondeur::gui {

namespace {
// Turns the current analysis into a text or JSON report, copied or saved, and its picture into a
// PNG file. The two "As" methods ask for a path and pass it to SaveReport or SavePicture, where
// SaveWhole does the writing. Both end in Outcome, which announces success on the status line and
// failure in a box. A report path ending in .json, in either case, selects JSON; other paths get
// text.
bool EndsWithJson(const std::string& path) {
    return QFileInfo(Shown(path)).suffix().compare("json", Qt::CaseInsensitive) == 0;
}

}  // namespace

std::string MainWindow::ReportText(bool json) const {
    if (!reportPath_) return "";
    // reportPath_, form_ and host_ describe the same file, because Analyse puts the old messages
    // back when a new file is refused.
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
    // Plain text, so that a file name holding something like <b> is shown as it is and not read as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// For messages that may do without a box: the preference decides, while Warn always opens one and
// waits for it to be closed.
void MainWindow::Say(const std::string& text) {
    if (host_.Boxes()) return Warn(text);
    status_->ShowNotice(QString::fromStdString(text), false, true);
}

// An empty reason means success and returns an empty string; otherwise the message shown is
// returned too.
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
    // The PNG is written through the temporary file's name, whereas the report goes through its
    // descriptor.
    return Outcome(SaveWhole(path, [&](const std::string& temporary, int) { return SavePngFile(temporary, picture); }),
                   "Image enregistrée dans " + path + ".",
                   "L'image n'a pas pu être enregistrée dans « " + path + " »");
}

void MainWindow::SaveReportAs() {
    if (!reportPath_) return;
    const std::string path = AskSavePath(this, *settings_, "rapport", "Enregistrer le rapport",
                                         {"Rapport texte (*.txt)", "Rapport JSON (*.json)"}, *reportPath_);
    // An empty path means that none was chosen. The result can be dropped, since Outcome has
    // already told the user.
    if (!path.empty()) SaveReport(path);
}

void MainWindow::SavePictureAs() {
    if (form_.Form2.Image1.Picture.Empty()) return;
    const std::string path =
        AskSavePath(this, *settings_, "image", "Enregistrer l'image", {"Image PNG (*.png)"}, reportPath_.value_or(""));
    if (!path.empty()) SavePicture(path);
}

}  // namespace sondeur::gui
