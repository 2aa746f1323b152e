// The main window Form1: a Qt mirror of the TForm1 model, with the "Ouvrir"
// menu item, file drops and the resize rule.
#pragma once
#include <QMainWindow>
#include <array>
#include <string>

#include "gui/QtHost.h"
#include "form/Unit1.h"

class QLabel;

namespace sondeur::gui {

class Pane;
class PictureWindow;
class StreamStatus;

// The filter of the file dialog: one entry, the patterns matched without
// regard to letter case, so that X.MP3 is listed too.
inline constexpr const char* kOpenFilter = "MP3 & WMA & WMV (*.mp* *.wma *.wmv)";

// The panes are anchored to the bottom edge, at the distance that the designed
// form leaves under them: 284 pixels high with its title bar, borders and
// menu bar (34 + 20) around a client area of 230, whose panes end at 212.
inline constexpr int kPaneBottomGap = 18;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    TForm1& Form() { return form_; }
    QtHost& Host() { return host_; }
    PictureWindow& Picture() { return *picture_; }
    StreamStatus& Status() { return *status_; }

    // Runs the analysis of one file and shows its result. Ignored while an
    // analysis is already running (a message box of it is open).
    void OpenFile(const std::string& path);
    // Brings captions, panes and the picture window up to date with the
    // model; a pane's text is replaced only when the model's changed.
    void Sync();

public slots:
    void Button1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormResize();
    void ApplyLayout();
    std::array<TLabel*, 3> ModelLabels() { return {&form_.Label1, &form_.Label2, &form_.Label3}; }
    std::array<TMemo*, 3> ModelMemos() { return {&form_.Memo1, &form_.Memo2, &form_.Memo3}; }

    QtHost host_;  // before form_, which keeps a reference to it
    TForm1 form_;
    std::array<QLabel*, 3> labels_{};
    std::array<Pane*, 3> memos_{};
    std::array<unsigned, 3> shownRevision_{};
    unsigned shownPictureRevision_ = 0;
    PictureWindow* picture_ = nullptr;
    StreamStatus* status_ = nullptr;  // the status line in the gap under the panes
    bool busy_ = false;
};

}  // namespace sondeur::gui
