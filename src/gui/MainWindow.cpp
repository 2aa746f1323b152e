#include "gui/MainWindow.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>

#include "gui/DroppedFiles.h"
#include "gui/Pane.h"
#include "gui/PictureWindow.h"
#include "gui/StreamStatus.h"

namespace sondeur::gui {

namespace {
// Qt reads "[*]" in a window title as the unsaved-changes mark; a path may
// hold it literally.
QString WindowTitleOf(const std::string& caption) {
    QString title = QString::fromStdString(caption);
    title.replace("[*]", "[*][*]");
    return title;
}

QRect RectOf(int left, int top, int width, int height) { return QRect(left, top, std::max(width, 0), std::max(height, 0)); }
}  // namespace

MainWindow::MainWindow() : form_(host_) {
    setObjectName("Form1");
    host_.Attach(this, [this] { Sync(); });
    setAcceptDrops(true);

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

    auto* ouvrir = menuBar()->addAction("Ouvrir");
    ouvrir->setObjectName("Ouvrir1");
    ouvrir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ouvrir->setShortcutContext(Qt::WindowShortcut);
    addAction(ouvrir);  // the shortcut works wherever the focus is in the window
    connect(ouvrir, &QAction::triggered, this, &MainWindow::Button1Click);

    picture_ = new PictureWindow(this);
    status_ = new StreamStatus(client);

    shownRevision_.fill(~0u);
    shownPictureRevision_ = ~0u;
    move(form_.Left, form_.Top);
    resize(form_.Width, form_.Height);
    FormResize();
    Sync();
}

MainWindow::~MainWindow() = default;

void MainWindow::FormResize() {
    // Qt sizes a window by what lies inside its frame, and the frame is the
    // window manager's, different from one desktop to the next: the rule
    // takes the width that the window itself has.
    form_.Width = width();
    form_.Height = height();
    form_.FormResize();
    const int clientHeight = centralWidget()->height();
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
    if (status_) status_->Place(4, below + 2, centralWidget()->width() - 8, kPaneBottomGap - 4);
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
}

void MainWindow::OpenFile(const std::string& path) {
    if (busy_) return;  // one InputFile: analyses never overlap
    busy_ = true;
    try {
        form_.OpenFile(path);
    } catch (...) {
        host_.ShowError("Erreur inattendue pendant l'analyse");
    }
    busy_ = false;
    Sync();
    // Once the panes show the analysis; a refused or unopened file leaves
    // the window, status line included, as it was.
    if (form_.LastOutcome != RunOutcome::Refused && form_.LastOutcome != RunOutcome::Unopened)
        status_->Start(path, StreamOriginOf(form_));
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
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return;
    OpenFile(QFile::encodeName(files.first()).toStdString());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!busy_ && FirstLocalFile(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!busy_ && FirstLocalFile(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
    auto path = FirstLocalFile(*event->mimeData());
    if (!path || busy_) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Run once the drop is over, so that the file manager is not kept
    // waiting while a message box of the analysis is open.
    QMetaObject::invokeMethod(this, [this, file = *path] { OpenFile(file); }, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    picture_->hide();
    QMainWindow::closeEvent(event);
}

}  // namespace sondeur::gui
