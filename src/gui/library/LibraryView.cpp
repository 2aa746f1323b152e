#include "gui/library/LibraryView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/common/French.h"
#include "gui/library/LibraryModel.h"
#include "gui/library/LibraryRunner.h"
#include "gui/common/SaveFile.h"
#include "report/Csv.h"

namespace sondeur::gui {

namespace {
constexpr const char* kColumnsKey = "bibliotheque/colonnes";

TableRow RowOf(const batch::LibraryFile& f) {
    return {f.path, f.facts, f.vanished ? RunOutcome::Unopened : f.outcome};
}
}  // namespace

LibraryView::LibraryView(QSettings& settings, QWidget* parent, unsigned jobs)
    : QWidget(parent), settings_(settings) {
    setObjectName("Bibliotheque");
    model_ = new LibraryModel(this);
    proxy_ = new LibraryProxy(this);
    proxy_->setSourceModel(model_);
    runner_ = new LibraryRunner(*model_, jobs, this);

    filter_ = new QLineEdit(this);
    filter_->setObjectName("FiltreBibliotheque");
    filter_->setPlaceholderText("Filtrer (texte dans une colonne)");
    filter_->setClearButtonEnabled(true);
    problemsOnly_ = new QCheckBox("Problèmes seulement", this);
    problemsOnly_->setObjectName("ProblemesSeulement");
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setMaximumWidth(160);
    progress_ = new QLabel(this);
    progress_->setObjectName("ProgresBibliotheque");
    stop_ = new QPushButton("Arrêter", this);
    stop_->setObjectName("Arreter");
    export_ = new QPushButton("Exporter…", this);
    export_->setObjectName("ExporterBibliotheque");

    table_ = new QTableView(this);
    table_->setObjectName("TableBibliotheque");
    table_->setModel(proxy_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->setSortIndicator(-1, Qt::AscendingOrder);  // the walk's order until a column is chosen
    table_->setSortingEnabled(true);
    // The path and the problems are the long cells that a row is read by.
    header->resizeSection(static_cast<int>(LibraryColumn::File), 260);
    header->resizeSection(static_cast<int>(LibraryColumn::Problems), 320);
    header->restoreState(settings_.value(kColumnsKey).toByteArray());
    connect(header, &QHeaderView::sectionMoved, this, &LibraryView::SaveColumns);
    connect(header, &QHeaderView::sectionResized, this, &LibraryView::SaveColumns);
    connect(header, &QHeaderView::customContextMenuRequested, this, &LibraryView::ColumnMenu);

    summary_ = new QLabel(this);
    summary_->setObjectName("ResumeBibliotheque");

    auto* top = new QHBoxLayout;
    top->addWidget(filter_, 1);
    top->addWidget(problemsOnly_);
    top->addWidget(bar_);
    top->addWidget(progress_);
    top->addWidget(stop_);
    top->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);

    filterDelay_ = new QTimer(this);
    filterDelay_->setSingleShot(true);
    filterDelay_->setInterval(150);
    connect(filter_, &QLineEdit::textChanged, filterDelay_, qOverload<>(&QTimer::start));
    connect(filterDelay_, &QTimer::timeout, this, [this] {
        proxy_->SetText(filter_->text());
        ShowProgress();
    });
    connect(problemsOnly_, &QCheckBox::toggled, this, [this](bool on) {
        proxy_->SetProblemsOnly(on);
        ShowProgress();
    });
    connect(stop_, &QPushButton::clicked, runner_, &LibraryRunner::Stop);
    connect(export_, &QPushButton::clicked, this, &LibraryView::ExportAs);
    connect(runner_, &LibraryRunner::Progressed, this, &LibraryView::ShowProgress);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) Choose(current.row());
            });
    connect(table_, &QAbstractItemView::activated, this, [this](const QModelIndex& i) { Choose(i.row()); });

    auto* copy = new QAction("Copier les lignes", table_);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &LibraryView::CopyRows);
    table_->addAction(copy);
    auto* exportAction = new QAction("Exporter le tableau…", table_);
    connect(exportAction, &QAction::triggered, this, &LibraryView::ExportAs);
    table_->addAction(exportAction);
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    ShowProgress();
}

LibraryView::~LibraryView() { SaveColumns(); }

void LibraryView::Open(const std::string& folder) {
    chosen_.clear();
    runner_->Start(folder);
}

void LibraryView::Choose(int proxyRow) {
    const QModelIndex source = proxy_->mapToSource(proxy_->index(proxyRow, 0));
    if (!source.isValid()) return;
    const std::string& path = model_->File(source.row()).path;
    chosen_ = path;
    emit FileChosen(path);
}

std::optional<std::string> LibraryView::StepFrom(const std::string& shown, int direction) {
    const QModelIndex current = table_->currentIndex();
    if (chosen_.empty() || shown != chosen_ || !current.isValid()) return std::nullopt;
    const int to = current.row() + (direction > 0 ? 1 : -1);
    if (to < 0) return std::string("Pas de fichier précédent dans le tableau.");
    if (to >= proxy_->rowCount()) return std::string("Pas de fichier suivant dans le tableau.");
    table_->setCurrentIndex(proxy_->index(to, current.column()));
    return std::string();
}

QString LibraryView::SummaryText() const { return summary_->text(); }
QString LibraryView::ProgressText() const { return progress_->text(); }

void LibraryView::ShowProgress() {
    const auto phase = runner_->CurrentPhase();
    const bool running = phase == LibraryRunner::Phase::Tags || phase == LibraryRunner::Phase::Stream;
    stop_->setEnabled(running);
    bar_->setVisible(running);
    if (phase == LibraryRunner::Phase::Tags) {
        bar_->setRange(0, 0);  // how many files there are is known only once the walk ends
    } else if (phase == LibraryRunner::Phase::Stream) {
        bar_->setRange(0, static_cast<int>(std::min<size_t>(runner_->Total(), INT32_MAX)));
        bar_->setValue(static_cast<int>(std::min<size_t>(runner_->Done(), INT32_MAX)));
    }
    progress_->setText(runner_->ProgressText());
    QString line = model_->SummaryLine();
    if (const int shown = proxy_->rowCount(); shown != model_->rowCount())
        line += QString(" · %1 %2").arg(GroupedNumber(shown), shown < 2 ? "affiché" : "affichés");
    const auto& notices = runner_->Notices();
    if (!notices.empty()) {
        line += notices.size() == 1 ? QString(" · 1 dossier ou lien ignoré")
                                    : QString(" · %1 dossiers ou liens ignorés").arg(notices.size());
        QStringList lines;
        for (const auto& n : notices) lines << QFile::decodeName(QByteArray::fromStdString(n));
        summary_->setToolTip(lines.join('\n'));
    } else {
        summary_->setToolTip({});
    }
    summary_->setText(line);
}

std::string LibraryView::ExportText(bool json) const {
    std::string out;
    if (!json) AppendCsvHeader(out);
    for (int r = 0; r < proxy_->rowCount(); ++r) {
        const auto& f = model_->File(proxy_->mapToSource(proxy_->index(r, 0)).row());
        if (json) {
            AppendTableJson(out, RowOf(f));
            out.push_back('\n');
        } else {
            AppendCsvRow(out, RowOf(f));
        }
    }
    return out;
}

void LibraryView::ExportAs() {
    QFileDialog dialog(this, "Exporter le tableau");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({"CSV (*.csv)", "JSON, un objet par ligne (*.json *.jsonl)"});
    dialog.setDefaultSuffix("csv");
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(model_->Root())));
    dialog.selectFile("bibliotheque.csv");
    FrenchColumns(dialog);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter.startsWith("JSON") ? "json" : "csv");
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string path = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    const bool json = dialog.selectedNameFilter().startsWith("JSON") ||
                      path.ends_with(".json") || path.ends_with(".jsonl");
    const std::string text = ExportText(json);
    const std::string why = SaveWhole(path, [&text](const std::string&, int fd) { return WriteAll(fd, text); });
    if (!why.empty()) QMessageBox::warning(this, "Sondeur", QString::fromStdString(why));
}

QString LibraryView::SelectedRowsText() const {
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const QHeaderView* header = table_->horizontalHeader();
    QString text;
    for (const QModelIndex& row : rows) {
        QStringList cells;
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (header->isSectionHidden(logical)) continue;
            cells << proxy_->index(row.row(), logical).data().toString().replace('\t', ' ').replace('\n', ' ');
        }
        text += cells.join('\t') + '\n';
    }
    return text;
}

void LibraryView::CopyRows() {
    const QString text = SelectedRowsText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void LibraryView::SaveColumns() { settings_.setValue(kColumnsKey, table_->horizontalHeader()->saveState()); }

void LibraryView::ColumnMenu(const QPoint& at) {
    QHeaderView* header = table_->horizontalHeader();
    QMenu menu(this);
    for (int c = 0; c < model_->columnCount(); ++c) {
        QAction* a = menu.addAction(model_->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!header->isSectionHidden(c));
        // The file's own column stays: without it a row says nothing.
        a->setEnabled(c != static_cast<int>(LibraryColumn::File));
        connect(a, &QAction::toggled, this, [this, header, c](bool shown) {
            header->setSectionHidden(c, !shown);
            SaveColumns();
        });
    }
    menu.exec(header->mapToGlobal(at));
}

}  // namespace sondeur::gui
