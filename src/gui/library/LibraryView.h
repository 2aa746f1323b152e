// The library view: the table of every file under a folder, its filter, the
// progress of its two passes and the line that sums it up. Choosing a row
// asks the window to open that file.
#pragma once
#include <QWidget>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTableView;
class QTimer;

namespace sondeur::gui {

class LibraryModel;
class LibraryProxy;
class LibraryRunner;

class LibraryView : public QWidget {
    Q_OBJECT
public:
    // Remembers the columns (shown, order, widths) in `settings`.
    explicit LibraryView(QSettings& settings, QWidget* parent = nullptr, unsigned jobs = 0);
    ~LibraryView() override;

    void Open(const std::string& folder);
    // Room for some fifteen rows above the panes.
    QSize sizeHint() const override { return {900, 380}; }
    LibraryModel& Model() { return *model_; }
    LibraryProxy& Proxy() { return *proxy_; }
    LibraryRunner& Runner() { return *runner_; }
    QTableView& Table() { return *table_; }
    QLineEdit& Filter() { return *filter_; }
    QCheckBox& ProblemsOnly() { return *problemsOnly_; }
    QPushButton& StopButton() { return *stop_; }
    QString SummaryText() const;
    QString ProgressText() const;

    // The step from the file that the window shows through the table's
    // shown order: nothing when that file is not the table's current row;
    // "" once stepped; otherwise why not.
    std::optional<std::string> StepFrom(const std::string& shown, int direction);
    // The table as shown (sorted, filtered): CSV with its header, or one JSON object a line.
    std::string ExportText(bool json) const;
    // The selected rows as shown, a tab between the cells, for a spreadsheet.
    QString SelectedRowsText() const;

signals:
    void FileChosen(const std::string& path);

public slots:
    void ExportAs();
    void CopyRows();

private:
    void Choose(int proxyRow);
    void ShowProgress();
    void SaveColumns();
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
    QPushButton* export_;
    QLabel* summary_;
    QTimer* filterDelay_;
    std::string chosen_;  // the path of the row last chosen
};

}  // namespace sondeur::gui
