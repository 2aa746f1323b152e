// The library view: the table of every file under a folder, its filter, the
// progress of its two passes and the line that sums it up. Choosing a row
// asks the window to open that file.
#pragma once
#include <QWidget>
#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gui/library/LibraryRunner.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTableView;
class QThread;
class QTimer;

namespace sondeur::gui {

class LibraryModel;
class LibraryProxy;

class LibraryView : public QWidget {
    Q_OBJECT
public:
    // Remembers the columns (shown, order, widths) in `settings`.
    explicit LibraryView(QSettings& settings, QWidget* parent = nullptr, unsigned jobs = 0);
    ~LibraryView() override;

    void Open(const std::string& folder);
    // The largest cover taken, as the panes take it; a table shown is made again under a new one.
    void SetPictureBytesLimit(int32_t bytes);
    // The table follows the code page that the panes follow (nothing: a guess per file).
    void SetTextCodePage(const CodePage* page);
    // Room for some fifteen rows above the panes.
    QSize sizeHint() const override { return {900, 380}; }
    LibraryModel& Model() { return *model_; }
    LibraryProxy& Proxy() { return *proxy_; }
    LibraryRunner& Runner() { return *runner_; }
    QTableView& Table() { return *table_; }
    QLineEdit& Filter() { return *filter_; }
    QCheckBox& ProblemsOnly() { return *problemsOnly_; }
    QPushButton& StopButton() { return *stop_; }
    QPushButton& SoundButton() { return *sound_; }
    QString SummaryText() const;
    QString ProgressText() const;

    // The step from the file that the window shows through the table's
    // shown order: nothing when that file is not the table's current row;
    // "" once stepped; otherwise why not.
    std::optional<std::string> StepFrom(const std::string& shown, int direction);
    // The table as shown (sorted, filtered): CSV with its header, its cells
    // guarded for a spreadsheet, or one JSON object a line.
    std::string ExportText(bool json) const;
    // The selected rows as shown, a tab between the cells, guarded and quoted for a spreadsheet.
    QString SelectedRowsText() const;

signals:
    // `onPurpose`: opened (Entrée, a double click), not only passed through.
    void FileChosen(const std::string& path, bool onPurpose);

public slots:
    // Decodes every file of the table, its sound's columns shown.
    void AnalyseSound();
    void ExportAs();
    void CopyRows();

private:
    // The filter and the buttons above the table; the table; what answers them; the table's keys.
    void BuildBar();
    void BuildTable();
    void Wire();
    void BuildActions();
    void Choose(int proxyRow, bool onPurpose);
    // The row of a file being shown follows what the file is now: gone, or read again.
    void Follow(int sourceRow);
    void ShowProgress();
    // The line under the table: what it holds, or that it holds nothing, or that it was stopped.
    QString SummaryOf(LibraryRunner::Phase phase) const;
    void SaveColumns();
    void RestoreColumns();
    // Each column to the width of its cells, up to a bound, but those the user sized.
    void FitColumns();
    void ColumnMenu(const QPoint& at);

    QSettings& settings_;
    LibraryModel* model_;
    LibraryProxy* proxy_;
    LibraryRunner* runner_;
    QTableView* table_;
    QLineEdit* filter_;
    QCheckBox* problemsOnly_;
    QProgressBar* bar_;
    QLabel* progress_;
    QPushButton* stop_;
    QPushButton* sound_;
    QPushButton* export_;
    QLabel* summary_;
    QTimer* filterDelay_;
    std::string chosen_;  // the path of the row last chosen
    unsigned tables_ = 0;                 // folders opened, so that a late reading finds its own table
    std::vector<QThread*> follows_;       // the readings of rows under way
    std::atomic<bool> followCancel_ = false;
    std::set<int> userWidths_;  // the columns the user sized
    bool fitting_ = false;      // the widths change by the program's doing
    bool fitted_ = false;       // to the first rows of the table shown
    LibraryRunner::Phase shownPhase_ = LibraryRunner::Phase::Idle;  // as the view last showed it
};

}  // namespace sondeur::gui
