// The main window Form1: a Qt mirror of the TForm1 model, with the "Ouvrir"
// menu item, file drops and the resize rule, and around them what a window
// kept open all day needs: the whole report copied or saved, stepping
// through a folder or a dropped list, recent files, the keyboard.
#pragma once
#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/QtHost.h"
#include "form/Unit1.h"

class QLabel;
class QMenu;
class QSettings;

namespace sondeur::gui {

class DetailsWindow;
class LibraryView;
class Pane;
class PictureWindow;
class RecentFiles;
class StreamStatus;

// The filter of the file dialog: one entry, the patterns matched without
// regard to letter case, so that X.MP3 is listed too.
inline constexpr const char* kOpenFilter = "MP3 & WMA & WMV (*.mp* *.wma *.wmv)";

// The panes are anchored to the bottom edge, at the distance that the designed
// form leaves under them: 284 pixels high with its title bar, borders and
// menu bar (34 + 20) around a client area of 230, whose panes end at 212.
inline constexpr int kPaneBottomGap = 18;

// Below this the panes are too narrow to read a line.
inline constexpr int kMinimumWidth = 450, kMinimumHeight = 200;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Keeps recent files and its place in `settings`, or in the user's
    // settings file when none is given.
    explicit MainWindow(QSettings* settings = nullptr);
    ~MainWindow() override;

    TForm1& Form() { return form_; }
    QtHost& Host() { return host_; }
    PictureWindow& Picture() { return *picture_; }
    DetailsWindow& Details() { return *details_; }
    StreamStatus& Status() { return *status_; }
    RecentFiles& Recent() { return *recent_; }
    QMenu& RecentMenu() { return *recentMenu_; }
    // The table of a folder's files, once a folder has been opened.
    LibraryView* Library() { return library_; }

    // Runs the analysis of one file and shows its result; a list of dropped
    // files ends. Ignored while an analysis is already running (a message
    // box of it is open).
    void OpenFile(const std::string& path);
    // Several files: the first is analysed, the others wait for the steps.
    void OpenFiles(const std::vector<std::string>& paths);
    // The next (+1) or previous (-1) file of the dropped list, or else of
    // the current file's folder.
    void StepFile(int direction);
    // Brings captions, panes and the picture window up to date with the
    // model; a pane's text is replaced only when the model's changed.
    void Sync();

    // The report of the file shown, as sondeur-dump prints it: with the
    // stream line once the walk has ended. Empty before any file.
    std::string ReportText(bool json) const;
    bool HasReport() const { return reportPath_.has_value(); }
    // Give "" once saved, otherwise the message that was shown.
    std::string SaveReport(const std::string& path);
    std::string SavePicture(const std::string& path);

public slots:
    void Button1Click();
    // Every file under the folder in the library view, above the panes.
    void OpenFolder(const QString& folder);
    void AskFolder();
    void CopyReport();
    void SaveReportAs();
    void SavePictureAs();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormResize();
    void ApplyLayout();
    void BuildMenus();
    void FillRecentMenu();
    // True when the window shows the file's analysis; a refused or
    // unopened file leaves it as it was.
    bool Analyse(const std::string& path);
    void ShowPosition();
    void Warn(const std::string& text);
    // The end of a save: a notice, or the reason shown and given back.
    std::string Outcome(const std::string& why, const std::string& saved, const std::string& failed);
    // A save dialog in the shown file's folder; "" when cancelled.
    std::string AskSavePath(const QString& title, const QStringList& filters, const QString& suffix);
    std::array<TLabel*, 3> ModelLabels() { return {&form_.Label1, &form_.Label2, &form_.Label3}; }
    std::array<TMemo*, 3> ModelMemos() { return {&form_.Memo1, &form_.Memo2, &form_.Memo3}; }

    QtHost host_;  // before form_, which keeps a reference to it
    TForm1 form_;
    std::unique_ptr<QSettings> ownSettings_;
    QSettings* settings_;
    std::unique_ptr<RecentFiles> recent_;
    std::array<QLabel*, 3> labels_{};
    std::array<Pane*, 3> memos_{};
    std::array<unsigned, 3> shownRevision_{};
    unsigned shownPictureRevision_ = 0;
    PictureWindow* picture_ = nullptr;
    LibraryView* library_ = nullptr;
    DetailsWindow* details_ = nullptr;
    StreamStatus* status_ = nullptr;  // the status line in the gap under the panes
    QMenu* fileMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* copyReport_ = nullptr;
    QAction* saveReport_ = nullptr;
    QAction* savePicture_ = nullptr;
    bool busy_ = false;
    std::string captionBefore_;  // the window's caption when the analysis under way began

    // The file whose report the window shows, and the last one tried, from
    // which the steps go on.
    std::optional<std::string> reportPath_;
    std::string stepFrom_;
    // Files dropped together, which of them was tried last (the steps go on
    // from it) and which the window shows, if any.
    std::vector<std::string> dropped_;
    size_t droppedAt_ = 0;
    std::optional<size_t> shownAt_;
};

}  // namespace sondeur::gui
