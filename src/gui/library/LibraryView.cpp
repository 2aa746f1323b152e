/*
 * Shows the audio files of a folder as a table to filter, sort, export and copy, and asks the
 * window to open the row chosen. The runner fills the model, the proxy filters and sorts it, and
 * the table shows the proxy, so a row number taken from the table goes through mapToSource before
 * it reaches the model. Changes of the runner and of the filter end in ShowProgress, which brings
 * the bar, the buttons and the summary up to date. Choosing a row also compares it with the file
 * on disk and, where they differ, reads the file again in a thread; tables_ and followCancel_ keep
 * that reading from reaching a later table or outliving the view.
 */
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
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <QVBoxLayout>

#include "gui/common/French.h"
#include "gui/library/LibraryModel.h"
#include "gui/library/LibraryRunner.h"
#include "gui/library/SpreadsheetText.h"
#include "gui/common/SaveFile.h"
#include "report/Csv.h"

namespace sondeur::gui {

namespace {
// The columns in their shown order, by key: "!" before a hidden one, ":W"
// after one the user gave a width. Kept by key, so that a column added to a
// later version takes its place without moving those the user placed.
constexpr const char* kColumnsKey = "bibliotheque/colonnes-par-nom";

// A vanished file is exported as Unopened, whatever outcome it had when it was read; its facts go
// out as they stand.
TableRow RowOf(const batch::LibraryFile& f) {
    return {f.path, f.facts, f.vanished ? RunOutcome::Unopened : f.outcome};
}
}  // namespace

// The order matters: the runner and the proxy need the model, BuildTable needs both model and
// proxy, and Wire needs the table's selection model, which follows from its model. ShowProgress
// comes last, since it writes to the widgets made before it.
LibraryView::LibraryView(QSettings& settings, QWidget* parent, unsigned jobs)
    : QWidget(parent), settings_(settings) {
    setObjectName("Bibliotheque");
    model_ = new LibraryModel(this);
    proxy_ = new LibraryProxy(this);
    proxy_->setSourceModel(model_);
    runner_ = new LibraryRunner(*model_, jobs, this);
    BuildBar();
    BuildTable();
    summary_ = new QLabel(this);
    summary_->setObjectName("ResumeBibliotheque");

    auto* top = new QHBoxLayout;
    top->addWidget(filter_, 1);
    top->addWidget(problemsOnly_);
    top->addWidget(bar_);
    top->addWidget(progress_);
    top->addWidget(stop_);
    top->addWidget(sound_);
    top->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);
    Wire();
    BuildActions();
    ShowProgress();
}

void LibraryView::BuildBar() {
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
    sound_ = new QPushButton("Analyser le son de la bibliothèque", this);
    sound_->setObjectName("AnalyserSonBibliotheque");
    sound_->setToolTip("Décode chaque fichier du tableau : plafond du spectre, transcodage, erreurs de décodage");
    export_ = new QPushButton("Exporter…", this);
    export_->setObjectName("ExporterBibliotheque");
}

void LibraryView::BuildTable() {
    table_ = new QTableView(this);
    table_->setObjectName("TableBibliotheque");
    // The header has sections only once the model is set, so the hiding and the restoring below
    // must come after this.
    table_->setModel(proxy_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    // Tab leaves the table, as it leaves any other part of the window.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One height for all rows, the font's plus 6: a font 15 pixels high gives rows of 21.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // Set before sorting is enabled, because setSortingEnabled sorts at once by the column that
    // the indicator names.
    header->setSortIndicator(-1, Qt::AscendingOrder);  // the walk's order until a column is chosen
    table_->setSortingEnabled(true);
    // Of use with "Automatique" or for a library of several languages: shown
    // on demand, from the columns' menu.
    header->setSectionHidden(static_cast<int>(LibraryColumn::CodePage), true);
    // Empty until the sound is decoded, which only the user asks for.
    for (LibraryColumn c : kSoundColumns) header->setSectionHidden(static_cast<int>(c), true);
    // After the default hiding, so that what the user kept wins over it, and before the signals
    // are connected, so that moving the columns into place does not write a half restored order
    // back to the settings.
    RestoreColumns();
    connect(header, &QHeaderView::sectionMoved, this, &LibraryView::SaveColumns);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (fitting_) return;
        userWidths_.insert(column);  // a width the user gave: never fitted again
        SaveColumns();
    });
    connect(header, &QHeaderView::customContextMenuRequested, this, &LibraryView::ColumnMenu);
    // The columns fit the first rows, then all of them once every row is in.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        // Left to the event loop, so that the rows are in the view when it is measured. The flag
        // is set at once: rows inserted later in the same table ask for no further fit here, until
        // a reset of the model clears it.
        if (!fitted_) QTimer::singleShot(0, this, &LibraryView::FitColumns);
        fitted_ = true;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { fitted_ = false; });
}

// Typing restarts the 150 ms timer, so the filter runs once the typing pauses: keys at 0, 100 and
// 200 ms give a single pass at 350 ms. The check box acts at once. Both call ShowProgress, as the
// summary tells how many rows are shown.
void LibraryView::Wire() {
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
    connect(sound_, &QPushButton::clicked, this, &LibraryView::AnalyseSound);
    connect(runner_, &LibraryRunner::Finished, this, &LibraryView::ShowProgress);
    connect(export_, &QPushButton::clicked, this, &LibraryView::ExportAs);
    connect(runner_, &LibraryRunner::Progressed, this, &LibraryView::ShowProgress);
    // A row passed through is shown; one opened (Entrée, a double click) is
    // also a file the user asked for.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) Choose(current.row(), false);
            });
    connect(table_, &QAbstractItemView::activated, this, [this](const QModelIndex& i) { Choose(i.row(), true); });
}

void LibraryView::BuildActions() {
    auto* copy = new QAction("Copier les lignes", table_);
    copy->setShortcut(QKeySequence::Copy);
    // Only while the table itself has the focus: in the filter, the same keys must copy the
    // filter's text.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &LibraryView::CopyRows);
    table_->addAction(copy);
    auto* soundAction = new QAction("Analyser le son de la bibliothèque", table_);
    connect(soundAction, &QAction::triggered, this, &LibraryView::AnalyseSound);
    table_->addAction(soundAction);
    auto* exportAction = new QAction("Exporter le tableau…", table_);
    connect(exportAction, &QAction::triggered, this, &LibraryView::ExportAs);
    table_->addAction(exportAction);
    // The actions added to the table above make up its context menu, in the order they were added.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* toFilter = new QAction("Filtrer", this);
    toFilter->setObjectName("AllerAuFiltre");
    toFilter->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)});
    // Added to the view with the window's scope, so the keys reach the filter from the panes too.
    toFilter->setShortcutContext(Qt::WindowShortcut);
    connect(toFilter, &QAction::triggered, this, [this] {
        filter_->setFocus(Qt::ShortcutFocusReason);
        filter_->selectAll();
    });
    addAction(toFilter);
}

// The columns are saved while the table still exists, as child widgets go only after this body.
// The readings hold a pointer to followCancel_, so each one is told to stop and waited for before
// the members are destroyed.
LibraryView::~LibraryView() {
    SaveColumns();
    followCancel_ = true;
    for (QThread* t : follows_) {
        t->wait();
        delete t;  // its end, queued to this view, goes with it
    }
}

// Raising tables_ makes a row's reading begun under the former table fall away when it ends. With
// chosen_ empty, StepFrom answers nothing until a row is chosen in the new table.
void LibraryView::Open(const std::string& folder) {
    chosen_.clear();
    ++tables_;
    runner_->Start(folder);
}

void LibraryView::SetPictureBytesLimit(int32_t bytes) {
    // An unchanged limit must not cost a new walk of the folder, which would also lose the row
    // chosen.
    if (bytes == runner_->PictureBytesLimit()) return;
    runner_->SetPictureBytesLimit(bytes);
    // The table follows the limit that the panes follow.
    if (!model_->Root().empty()) Open(model_->Root());
}

void LibraryView::SetTextCodePage(const CodePage* page) {
    // Pages are compared by address, so the same page has to come as the same object, or the table
    // is read again.
    if (page == runner_->TextCodePage()) return;
    runner_->SetTextCodePage(page);
    if (!model_->Root().empty()) Open(model_->Root());
}

void LibraryView::AnalyseSound() {
    // Where the runner does not start, the columns stay as they were.
    if (!runner_->StartSound()) return;
    QHeaderView* header = table_->horizontalHeader();
    for (LibraryColumn c : kSoundColumns) header->setSectionHidden(static_cast<int>(c), false);
    SaveColumns();
    // Brought into view, at the row shown at the top: at the table's end, they would fill unseen.
    if (const int top = table_->rowAt(0); top >= 0)
        for (LibraryColumn c : {kSoundColumns[std::size(kSoundColumns) - 1], kSoundColumns[0]})
            table_->scrollTo(proxy_->index(top, static_cast<int>(c)));
}

// The path is copied before Follow, which may change the row in the model, and before the signal,
// whose receivers may open another table. chosen_ is set before the signal as well, so that a
// receiver calling StepFrom finds the file it was just given.
void LibraryView::Choose(int proxyRow, bool onPurpose) {
    const QModelIndex source = proxy_->mapToSource(proxy_->index(proxyRow, 0));
    if (!source.isValid()) return;
    const std::string path = model_->File(source.row()).path;
    chosen_ = path;
    Follow(source.row());
    emit FileChosen(path, onPurpose);
}

// Compares the file's size and modification time with those in the table. Where both match,
// nothing is done; where the file cannot be found, the row is marked at once; otherwise a thread
// reads it and the row changes when that ends.
void LibraryView::Follow(int sourceRow) {
    const batch::LibraryFile& f = model_->File(sourceRow);
    struct stat now {};
    if (::stat(f.path.c_str(), &now) != 0) {
        // Already marked as gone: there is nothing new to apply.
        if (f.vanished) return;
        batch::StreamFinding gone;
        gone.vanished = true;
        return model_->ApplyStream(f.index, std::move(gone));
    }
    // In nanoseconds, as the table keeps it: 2 s and 5 ns give 2000000005. Whole seconds would
    // miss a file rewritten within the same second at the same size.
    const int64_t modified = static_cast<int64_t>(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec;
    if (!f.vanished && now.st_size == f.size && modified == f.modifiedNs) return;
    // Changed, or back: read again off the window's thread, as the second pass would.
    batch::FileSeen seen(f);
    if (f.vanished) seen.size = -1;  // whatever it was, it is read again
    // Shared by the thread, which fills it, and the handler below, which takes from it after the
    // thread has finished. The thread works on copies and never touches the model; from the view
    // it uses followCancel_ alone.
    auto finding = std::make_shared<batch::StreamFinding>();
    const int32_t limit = runner_->PictureBytesLimit();
    const CodePage* page = runner_->TextCodePage();
    QThread* thread = QThread::create(
        [this, seen, finding, limit, page] { *finding = batch::SecondPass(seen, &followCancel_, limit, page); });
    // With this view as its context, the handler runs in the window's thread, where the model may
    // be changed.
    connect(thread, &QThread::finished, this, [this, thread, finding, index = f.index, table = tables_] {
        // Taken off the list before it is deleted, so that the destructor neither waits for it nor
        // deletes it a second time.
        follows_.erase(std::remove(follows_.begin(), follows_.end(), thread), follows_.end());
        thread->deleteLater();
        // The index counts within one table: under a later one, the same number would name another
        // file.
        if (table == tables_) model_->ApplyStream(index, std::move(*finding));
    });
    follows_.push_back(thread);
    thread->start(QThread::LowPriority);
}

std::optional<std::string> LibraryView::StepFrom(const std::string& shown, int direction) {
    const QModelIndex current = table_->currentIndex();
    if (chosen_.empty() || shown != chosen_ || !current.isValid()) return std::nullopt;
    // The step is counted in proxy rows, the order the user sees. Of 5 rows shown, row 4 stepped
    // forward gives 5, which is past the end; row 0 stepped back gives -1.
    const int to = current.row() + (direction > 0 ? 1 : -1);
    if (to < 0) return std::string("Pas de fichier précédent dans le tableau.");
    if (to >= proxy_->rowCount()) return std::string("Pas de fichier suivant dans le tableau.");
    // Moving the current row is what opens the file: it fires currentRowChanged, so Choose has
    // run, with chosen_ updated and FileChosen emitted, before this returns.
    table_->setCurrentIndex(proxy_->index(to, current.column()));
    return std::string();
}

QString LibraryView::SummaryText() const { return summary_->text(); }

// An empty table is reported only when the work is done, since before that it may still fill. A
// stopped one is told apart by the phase it stopped in; in the others, a total of 0 means the walk
// had not yet counted the files.
QString LibraryView::SummaryOf(LibraryRunner::Phase phase) const {
    if (phase == LibraryRunner::Phase::Done && model_->rowCount() == 0)
        return "Aucun fichier MP1, MP2, MP3, WMA ou WMV dans ce dossier";
    const QString line = model_->SummaryLine();
    if (phase != LibraryRunner::Phase::Stopped) return line;
    // A stopped table says that it is not the whole folder, and how far it went.
    if (runner_->StoppedIn() == LibraryRunner::Phase::Sound)
        return "Arrêté : son analysé pour " + GroupedNumber(static_cast<int64_t>(runner_->Done())) + " sur " +
               GroupedNumber(static_cast<int64_t>(runner_->Total())) + " · " + line;
    if (runner_->Total() == 0) return "Arrêté avant la fin du parcours : " + line;
    return "Arrêté : flux lu pour " + GroupedNumber(static_cast<int64_t>(runner_->Done())) + " sur " +
           GroupedNumber(static_cast<int64_t>(runner_->Total())) + " · " + line;
}
QString LibraryView::ProgressText() const { return progress_->text(); }

void LibraryView::ShowProgress() {
    // The runner is asked for its phase once, and the whole display follows from that value.
    // FitColumns runs on leaving the Tags phase only, as shownPhase_ remembers the phase of the
    // call before.
    const auto phase = runner_->CurrentPhase();
    // Every row is in: the widths fit all of them.
    if (shownPhase_ == LibraryRunner::Phase::Tags && phase != LibraryRunner::Phase::Tags) FitColumns();
    shownPhase_ = phase;
    const bool running = phase == LibraryRunner::Phase::Tags || phase == LibraryRunner::Phase::Stream ||
                         phase == LibraryRunner::Phase::Sound;
    stop_->setEnabled(running);
    sound_->setEnabled(runner_->CanStartSound());
    bar_->setVisible(running);
    if (phase == LibraryRunner::Phase::Tags) {
        bar_->setRange(0, 0);  // how many files there are is known only once the walk ends
    } else if (phase == LibraryRunner::Phase::Stream || phase == LibraryRunner::Phase::Sound) {
        // The bar takes int, so larger counts are held at INT32_MAX. The range goes first, because
        // a value outside the current range is ignored.
        bar_->setRange(0, static_cast<int>(std::min<size_t>(runner_->Total(), INT32_MAX)));
        bar_->setValue(static_cast<int>(std::min<size_t>(runner_->Done(), INT32_MAX)));
    }
    progress_->setText(runner_->ProgressText());
    QString line = SummaryOf(phase);
    // The two counts differ only when the filter hides rows. French takes 0 and 1 as singular,
    // hence "affiché" below 2.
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
        // Otherwise the tip would still list the folders skipped in an earlier table.
        summary_->setToolTip({});
    }
    summary_->setText(line);
}

// Rows come through the proxy, so they are exported in the sorted and filtered order. The columns
// do not follow the header: those hidden or moved on screen change nothing here.
std::string LibraryView::ExportText(bool json) const {
    std::string out;
    // As sondeur-dump --decode gives them: the sound's columns once decoded.
    const bool sound = model_->AnySounded();
    if (!json) AppendCsvHeader(out, sound);
    for (int r = 0; r < proxy_->rowCount(); ++r) {
        const auto& f = model_->File(proxy_->mapToSource(proxy_->index(r, 0)).row());
        if (json) {
            AppendTableJson(out, RowOf(f), sound);
            out.push_back('\n');
        } else {
            AppendCsvRow(out, RowOf(f), sound);
        }
    }
    // For a spreadsheet, which runs a cell that begins like a formula.
    return json ? out : SpreadsheetCsv(out);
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
        // The suffix added to a name typed without one follows the chosen filter.
        dialog.setDefaultSuffix(filter.startsWith("JSON") ? "json" : "csv");
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string path = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    // Either the filter or the name is enough: "a.json" saved under the CSV filter is written as
    // JSON.
    const bool json = dialog.selectedNameFilter().startsWith("JSON") ||
                      path.ends_with(".json") || path.ends_with(".jsonl");
    // Built after the dialog closes: the passes go on while it is open, so the file holds the
    // table as it stands now.
    const std::string text = ExportText(json);
    const std::string why = SaveWhole(path, [&text](const std::string&, int fd) { return WriteAll(fd, text); });
    if (!why.empty()) QMessageBox::warning(this, "Sondeur", QString::fromStdString(why));
}

QString LibraryView::SelectedRowsText() const {
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    // The selection lists its rows in no promised order; they are copied from top to bottom.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const QHeaderView* header = table_->horizontalHeader();
    QString text;
    for (const QModelIndex& row : rows) {
        QStringList cells;
        // Goes through the places on screen and turns each into its column, so that the cells come
        // out in the order shown, without the hidden ones.
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (header->isSectionHidden(logical)) continue;
            cells << proxy_->index(row.row(), logical).data().toString();
        }
        text += SpreadsheetRow(cells);
    }
    return text;
}

void LibraryView::CopyRows() {
    const QString text = SelectedRowsText();
    // With no row selected, the clipboard keeps what it held.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void LibraryView::SaveColumns() {
    const QHeaderView* header = table_->horizontalHeader();
    QStringList columns;
    // Entries are written in the order shown, so an entry's position in the list is the column's
    // place. A column the user made 80 wide is its key followed by ":80".
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        QString entry = QString(header->isSectionHidden(c) ? "!" : "") + ColumnKey(c);
        if (userWidths_.count(c)) entry += ":" + QString::number(header->sectionSize(c));
        columns << entry;
    }
    settings_.setValue(kColumnsKey, columns);
}

// Puts each kept column at the next place from the left. With columns A, B, C and the list "C",
// "A:120", C goes to place 0 and A to place 1 with a width of 120, and B, which the list does not
// name, ends up after them.
void LibraryView::RestoreColumns() {
    QHeaderView* header = table_->horizontalHeader();
    fitting_ = true;
    int place = 0;
    for (const QString& kept : settings_.value(kColumnsKey).toStringList()) {
        const bool hidden = kept.startsWith('!');
        const QStringList parts = kept.mid(hidden ? 1 : 0).split(':');
        int c = 0;
        while (c < model_->columnCount() && parts.front() != ColumnKey(c)) ++c;
        // Places below `place` are already filled, so a column found there was named earlier in
        // the list; moving it again would disturb the order.
        if (c == model_->columnCount() || header->visualIndex(c) < place) continue;  // gone, or said twice
        header->moveSection(header->visualIndex(c), place++);
        // The file's column is shown even if the settings say it is hidden, as ColumnMenu gives no
        // way to bring it back.
        header->setSectionHidden(c, hidden && c != static_cast<int>(LibraryColumn::File));
        // toInt gives 0 for text that is not a number, so such a width is passed over.
        if (const int width = parts.size() > 1 ? parts[1].toInt() : 0; width > 0) {
            header->resizeSection(c, width);
            userWidths_.insert(c);
        }
    }
    fitting_ = false;
}

void LibraryView::FitColumns() {
    // Tells the sectionResized handler that these widths are not the user's; otherwise the first
    // fit would freeze every column it touched.
    fitting_ = true;
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (userWidths_.count(c) || table_->isColumnHidden(c)) continue;
        table_->resizeColumnToContents(c);
        // A column whose cells need 450 under a bound of 300 is set to 300.
        if (table_->columnWidth(c) > ColumnWidestFit(c)) table_->setColumnWidth(c, ColumnWidestFit(c));
    }
    fitting_ = false;
}

void LibraryView::ColumnMenu(const QPoint& at) {
    QHeaderView* header = table_->horizontalHeader();
    QMenu menu(this);
    for (int c = 0; c < model_->columnCount(); ++c) {
        QAction* a = menu.addAction(model_->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        // Checked before the signal is connected, so that filling the menu neither hides a column
        // nor writes the settings.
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
