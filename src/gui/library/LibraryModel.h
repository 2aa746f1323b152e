// The library view's table: one row per file of the folder, in the walk's
// order, and the sorting and filtering proxy over it.
#pragma once
#include <QAbstractTableModel>
#include <QCollator>
#include <QSortFilterProxyModel>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/library/LibrarySound.h"
#include "batch/LibraryPasses.h"
#include "batch/LibraryRows.h"

namespace sondeur::gui {

// The file, its health and its problems first: what a row is read by.
enum class LibraryColumn {
    File, Health, Problems, Title, Artist, Album, Track, Year, Duration, Bitrate, SampleRate, Channels, Format, Tags,
    Cover, CodePage, Decoded, Ceiling, Transcode, Count
};

// The columns of the decoded sound: hidden until the sound's pass is asked for.
inline constexpr LibraryColumn kSoundColumns[] = {LibraryColumn::Decoded, LibraryColumn::Ceiling, LibraryColumn::Transcode};

// What the settings keep a column by, whatever its place among the others.
const char* ColumnKey(int column);
// The widest a column is made to fit its cells; the user may widen it.
int ColumnWidestFit(int column);

// Numbers and durations sort by this role's value, text by French collation.
inline constexpr int kSortRole = Qt::UserRole;

class LibraryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LibraryModel(QObject* parent = nullptr);

    // Empties the table for the files under `root`, whose path the first
    // column gives relative to it.
    void Reset(const std::string& root);
    // Where the rows of this table are packed, for the passes that make them.
    const std::shared_ptr<batch::RowStore>& Store() const { return store_; }
    // Rows packed in Store(), in any order: each takes its place by its index in the walk.
    void Append(std::vector<batch::PackedFile>& rows);
    void Append(std::vector<batch::LibraryFile>& files);
    void ApplyStream(size_t walkIndex, batch::StreamFinding&& finding);
    // A row packed anew in Store(), in the place of the one of its index.
    void Update(const batch::PackedFile& row);
    void ApplySound(size_t walkIndex, SoundFinding&& finding);
    // Moves the rows into a store of their own size, when rows packed anew
    // left much behind them: only while no pass packs into the store.
    void Compact();
    // Whether a row holds its decoded sound: the export then has its columns.
    bool AnySounded() const;

    // The row's file, unpacked.
    batch::LibraryFile File(int row) const { return Unpacked(row); }
    const batch::PackedFile& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
    batch::FileSeen Seen(int row) const { return batch::SeenOf(Row(row).bytes); }
    bool RowHasProblems(int row) const { return !Row(row).readable || Row(row).problems; }
    size_t Size() const { return rows_.size(); }
    const std::string& Root() const { return root_; }
    // "20 000 fichiers · 37 avec problèmes · 3 illisibles · durée totale 1 412 h"
    QString SummaryLine() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The file at that index of the walk, or nothing.
    int RowOfIndex(size_t walkIndex) const;
    // The row unpacked, kept until another is asked for: the cells of a row
    // are asked for one after the other.
    const batch::LibraryFile& Unpacked(int row) const;
    void Replace(int row, const batch::LibraryFile& file);

    std::string root_;
    std::shared_ptr<batch::RowStore> store_;
    std::vector<batch::PackedFile> rows_;
    mutable const char* unpackedAt_ = nullptr;
    mutable batch::LibraryFile unpacked_;
};

// "20 000": a count as the table and its lines give it.
QString GroupedNumber(int64_t n);

// Whether a file has something to say: problems, or no analysis to its end.
bool HasProblems(const batch::LibraryFile& f);

// The health column: the file's health as the report gives it, or why it has none.
enum class RowHealth { Ok, Info, Warning, Error, Unreadable, Vanished };
RowHealth RowHealthOf(const batch::LibraryFile& f);
QString RowHealthText(RowHealth h);

class LibraryProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit LibraryProxy(QObject* parent = nullptr);
    void setSourceModel(QAbstractItemModel* model) override;
    void SetText(const QString& text);
    void SetProblemsOnly(bool only);
    bool ProblemsOnly() const { return problemsOnly_; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    // The sort column's key of a row, made once: collating a text anew at
    // each comparison would hold the window for seconds on a large table.
    struct Key {
        bool made = false, empty = true, number = false;
        double value = 0;
        std::optional<QCollatorSortKey> text;
    };
    const Key& KeyOf(int sourceRow, int column) const;
    void ForgetKeys(int first, int last);

    QCollator collator_;
    QString text_;
    bool problemsOnly_ = false;
    mutable std::vector<Key> keys_;  // by source row, of `keyColumn_`
    mutable int keyColumn_ = -1;
};

}  // namespace sondeur::gui
