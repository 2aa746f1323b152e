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

#include "gui/common/FileDialogs.h"
#include "gui/window/Preferences.h"
#include "gui/common/QtHost.h"
#include "form/Unit1.h"

class QLabel;
class QMenu;
class QSettings;

namespace sondeur::gui {

class DetailsWindow;
class KeptGeometry;
class LibraryView;
class Pane;
class PaneSearch;
class PictureWindow;
class RecentFiles;
class SpectrumWindow;
class StreamStatus;

// Where a list of files to step through came from, which its notices name.
enum class ListOrigin { Drop, CommandLine, Dialog };

// The panes' zoom, in points over the designed 8.
inline constexpr int kMinZoom = -3, kMaxZoom = 24;

// The panes are anchored to the bottom edge, at the distance that the designed
// form leaves under them: 284 pixels high with its title bar, borders and
// menu bar (34 + 20) around a client area of 230, whose panes end at 212.
inline constexpr int kPaneBottomGap = 18;

// However little room is left to them, the panes show this many lines.
inline constexpr int kPaneLeastLines = 4;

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
    SpectrumWindow& Spectrum() { return *spectrum_; }
    StreamStatus& Status() { return *status_; }
    RecentFiles& Recent() { return *recent_; }
    QMenu& RecentMenu() { return *recentMenu_; }
    // The table of a folder's files, once a folder has been opened.
    LibraryView* Library() { return library_; }

    // Runs the analysis of one file and shows its result; a list of dropped
    // files ends. Ignored while an analysis is already running (a message
    // box of it is open).
    void OpenFile(const std::string& path);
    // A row of the library's table: shown, and entered in the recent files
    // only when opened on purpose; its messages never in a box.
    void OpenFromLibrary(const std::string& path, bool onPurpose);
    // Several files: the first is analysed, the others wait for the steps.
    void OpenFiles(const std::vector<std::string>& paths, ListOrigin origin = ListOrigin::Drop);
    // F5: the file shown, analysed again; the list it is part of stays.
    void Reload();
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

    // Writes the settings out; a file that cannot be written is said once.
    void StoreSettings();
    const Preferences& Prefs() const { return prefs_; }
    void SetPreferences(const Preferences& prefs);
    PaneSearch& Search() { return *search_; }
    int Zoom() const { return zoom_; }
    void SetZoom(int zoom);

public slots:
    void Button1Click();
    void AskFolder();
    void CopyReport();
    void SaveReportAs();
    void SavePictureAs();
    void ShowPreferences();
    // « Analyser le son »: the file shown decoded in the background, its spectrogram in « Spectre ».
    void AnalyseSound();
    // « Analyser le son de la bibliothèque »: the library's third pass, every file of its table decoded.
    void AnalyseLibrarySound();
    // A dropped folder, or one chosen: every file under it in the library view, above the panes.
    void OpenFolder(const QString& folder);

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
    void BuildFileMenu();
    // Affichage: the picture window again, the search, the zoom.
    void BuildViewMenu();
    // Affichage > Page de codes du texte ancien: one checked item, the preference's.
    void BuildCodePageMenu(QMenu* view);
    void CheckCodePageItem();
    // A page chosen in the menu: kept, and the file shown read again in it.
    void ChooseCodePage(const std::string& name);
    // An action of the window, whose shortcut works in the picture window too.
    template <class Slot>
    QAction* WindowAction(const QString& text, const char* name, QKeySequence keys, Slot slot);
    // The panes' and the picture's context menus, Échap.
    void BuildContextActions();
    void FillRecentMenu();
    // True when the window shows the file's analysis; a refused or
    // unopened file leaves it as it was. Only a file opened on purpose
    // (not a step) enters the recent files.
    bool Analyse(const std::string& path, bool onPurpose);
    void ShowPosition();
    void UpdateActions();
    // The library's items follow its panel and its passes; the end of its sound's pass is said.
    void WatchLibrary();
    void UpdateLibraryActions();
    void Warn(const std::string& text);
    // What stops a step: a box, or the status line when the user asked for
    // the messages there.
    void Say(const std::string& text);
    // The end of a save: a notice, or the reason shown and given back.
    std::string Outcome(const std::string& why, const std::string& saved, const std::string& failed);
    std::array<TLabel*, 3> ModelLabels() { return {&form_.Label1, &form_.Label2, &form_.Label3}; }
    std::array<TMemo*, 3> ModelMemos() { return {&form_.Memo1, &form_.Memo2, &form_.Memo3}; }

    QtHost host_;  // before form_, which keeps a reference to it
    TForm1 form_;
    std::unique_ptr<QSettings> ownSettings_;
    QSettings* settings_;
    std::unique_ptr<RecentFiles> recent_;
    Preferences prefs_;
    KeptGeometry* kept_ = nullptr;
    PaneSearch* search_ = nullptr;
    int zoom_ = 0;
    bool settingsFailureSaid_ = false;
    bool dragAccepted_ = false;
    std::array<QLabel*, 3> labels_{};
    std::array<Pane*, 3> memos_{};
    std::array<unsigned, 3> shownRevision_{};
    unsigned shownPictureRevision_ = 0;
    PictureWindow* picture_ = nullptr;
    LibraryView* library_ = nullptr;
    DetailsWindow* details_ = nullptr;
    SpectrumWindow* spectrum_ = nullptr;
    QAction* analyseSound_ = nullptr;
    QAction* analyseLibrary_ = nullptr;
    QAction* stopLibrary_ = nullptr;
    bool librarySounding_ = false;  // its sound's pass ran when the library last said where it was
    StreamStatus* status_ = nullptr;  // the status line in the gap under the panes
    QMenu* fileMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* copyReport_ = nullptr;
    QAction* saveReport_ = nullptr;
    QAction* savePicture_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* reload_ = nullptr;
    QAction* showPicture_ = nullptr;
    QMenu* codePageMenu_ = nullptr;
    bool busy_ = false;
    std::string captionBefore_;  // the window's caption when the analysis under way began

    // The file whose report the window shows, and the last one tried, from
    // which the steps go on.
    std::optional<std::string> reportPath_;
    std::string stepFrom_;
    // Files dropped together, which of them was tried last (the steps go on
    // from it) and which the window shows, if any.
    std::vector<std::string> dropped_;
    ListOrigin origin_ = ListOrigin::Drop;
    size_t droppedAt_ = 0;
    std::optional<size_t> shownAt_;
    // The place of the file shown in its folder, after a step there.
    QString folderPosition_;
};

}  // namespace sondeur::gui
