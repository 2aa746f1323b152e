/*
 * Holds the table of a library's files and sorts and filters it for a view. Rows are kept packed,
 * their bytes in a shared store, in ascending order of the walk's index; this order lets late
 * files be inserted and later findings reach their row by binary search. The model unpacks one row
 * at a time to answer the view, with a display text for reading and a separate value for sorting.
 * The proxy turns those sort values into keys, kept for one column at a time, and drops them as
 * the model's signals report changes.
 */
#include "gui/library/LibraryModel.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "batch/Tally.h"
#include "facts/ProblemCodes.h"
#include "io/ReadField.h"

namespace sondeur::gui {

namespace {

// What a column needs besides its values: the header shown, a plain key given out by ColumnKey,
// and the limit given out by ColumnWidestFit.
struct Column {
    const char* header;
    const char* key;
    int widestFit;
};
// Indexed by column number, so the entries must stand in the order of LibraryColumn. Swapping two
// here would put their headers over the wrong values.
constexpr Column kColumns[] = {
    {"Fichier", "fichier", 420},     {"Santé", "sante", 160},       {"Problèmes", "problemes", 420},
    {"Titre", "titre", 260},         {"Artiste", "artiste", 220},   {"Album", "album", 220},
    {"Piste", "piste", 80},          {"Année", "annee", 80},        {"Durée", "duree", 100},
    {"Débit", "debit", 160},         {"Fréquence", "frequence", 110}, {"Canaux", "canaux", 80},
    {"Format", "format", 160},       {"Étiquettes", "etiquettes", 200}, {"Pochette", "pochette", 120},
    {"Page de codes", "page-de-codes", 200}, {"Décodé", "decode", 110}, {"Plafond", "plafond", 110},
    {"Transcodage", "transcodage", 120},
};
// Catches a column added on one side only. It compares counts, not order, so two swapped entries
// would still compile.
static_assert(std::size(kColumns) == static_cast<size_t>(LibraryColumn::Count));

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const std::optional<std::string>& s) { return s ? QString::fromStdString(*s) : QString(); }

// "3:25", "1:02:03"
QString Clock(double seconds) {
    // Rounded before it is split, so that the carry reaches the minutes: 59.6 seconds becomes 60
    // and reads "1:00", not "0:60".
    const auto s = static_cast<long long>(std::llround(seconds));
    if (s >= 3600) return QString("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar('0')).arg(s % 60, 2, 10, QChar('0'));
    return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

// The number a track or year starts with ("3/12" is 3), or nothing.
QVariant LeadingNumber(const std::optional<std::string>& text) {
    if (!text || text->empty()) return {};
    size_t i = 0;
    // A double, so that a long run of digits loses precision instead of overflowing an integer,
    // and so that the proxy recognises the result as a number.
    double v = 0;
    while (i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9') v = v * 10 + ((*text)[i++] - '0');
    // Text that does not start with a digit stays text: "A1" sorts after the numbers. An absent or
    // empty one was returned as an invalid value above, and sorts before them.
    if (i == 0) return Q(text);
    return v;
}

// Numbers of whatever type leave as doubles, because LibraryProxy::KeyOf tells a number from text
// by that type alone. An int in the variant would be sorted as text.
template <typename T>
QVariant Number(const std::optional<T>& v) {
    return v ? QVariant(static_cast<double>(*v)) : QVariant();
}

// Vanished is tested before unreadable, so a file that is both reads as gone. Otherwise the cell
// holds the count and the first message only; the tooltip in data() has the rest.
QString ProblemsText(const batch::LibraryFile& f) {
    if (f.vanished) return "Fichier disparu";
    if (!f.ok) return "Illisible : " + Q(f.failure);
    if (f.facts.problems.empty()) return {};
    return QString::number(f.facts.problems.size()) + " : " + Q(f.facts.problems.front().message);
}

// The text of a cell, also what the proxy's text filter searches. A missing value gives an empty
// string, never a zero.
QString Display(const batch::LibraryFile& f, const std::string& root, LibraryColumn c) {
    const Summary& s = f.facts.summary;
    switch (c) {
        case LibraryColumn::File: {
            std::string_view p = f.path;
            // With the root "/music", "/music/a/b.mp3" is shown as "a/b.mp3". The slashes are
            // removed apart, so a root with or without a final one gives the same text. A path
            // that does not start with the root is shown whole.
            if (!root.empty() && p.substr(0, root.size()) == root) {
                p.remove_prefix(root.size());
                while (!p.empty() && p.front() == '/') p.remove_prefix(1);
            }
            return QFile::decodeName(QByteArray(p.data(), static_cast<qsizetype>(p.size())));
        }
        case LibraryColumn::Title: return Q(s.title);
        case LibraryColumn::Artist: return Q(s.artist);
        case LibraryColumn::Album: return Q(s.album);
        case LibraryColumn::Track: return Q(s.track);
        case LibraryColumn::Year: return Q(s.year);
        case LibraryColumn::Duration: return s.durationS ? Clock(*s.durationS) : QString();
        case LibraryColumn::Bitrate:
            if (!s.bitrateKbps) return {};
            return GroupedNumber(*s.bitrateKbps) + " kbit/s" + (s.bitrateMode ? " " + Q(*s.bitrateMode) : QString());
        case LibraryColumn::SampleRate: return s.sampleRateHz ? GroupedNumber(*s.sampleRateHz) + " Hz" : QString();
        case LibraryColumn::Channels: return s.channels ? QString::number(*s.channels) : QString();
        case LibraryColumn::Format: return Q(s.format);
        case LibraryColumn::Tags: {
            QStringList tags;
            for (const auto& t : s.tags) tags << Q(t);
            return tags.join(", ");
        }
        case LibraryColumn::Cover:
            return s.cover ? QString("%1 × %2").arg(s.cover->width).arg(s.cover->height) : QString();
        case LibraryColumn::Health: return RowHealthText(RowHealthOf(f));
        case LibraryColumn::Problems: return ProblemsText(f);
        case LibraryColumn::CodePage:
            return Q(s.textCodePage.name) + (s.textCodePage.guessed ? " (devinée)" : QString());
        case LibraryColumn::Decoded: return s.decoded ? GroupedNumber(s.decoded->samples) : QString();
        case LibraryColumn::Ceiling:
            return s.decoded && s.decoded->ceilingHz ? GroupedNumber(*s.decoded->ceilingHz) + " Hz" : QString();
        case LibraryColumn::Transcode: return s.decoded ? Q(s.decoded->transcode) : QString();
        case LibraryColumn::Count: break;
    }
    return {};
}

// What a column sorts by where its text would sort badly: as text, "1:02:03" would come before
// "3:25". Columns without a case of their own sort by their display text.
QVariant SortValue(const batch::LibraryFile& f, const std::string& root, LibraryColumn c) {
    const Summary& s = f.facts.summary;
    switch (c) {
        case LibraryColumn::Track: return LeadingNumber(s.track);
        case LibraryColumn::Year: return LeadingNumber(s.year);
        case LibraryColumn::Duration: return Number(s.durationS);
        case LibraryColumn::Bitrate: return Number(s.bitrateKbps);
        case LibraryColumn::SampleRate: return Number(s.sampleRateHz);
        case LibraryColumn::Channels: return Number(s.channels);
        case LibraryColumn::Cover:
            // Sorted by area: 600 × 500 counts as 300000. Each side is widened first, so the
            // product cannot overflow an integer.
            return s.cover ? QVariant(double(s.cover->width) * double(s.cover->height)) : QVariant();
        case LibraryColumn::Decoded: return s.decoded ? QVariant(double(s.decoded->samples)) : QVariant();
        case LibraryColumn::Ceiling: return s.decoded ? Number(s.decoded->ceilingHz) : QVariant();
        // Health sorts in the order of the RowHealth enumerators, so reordering them changes the
        // sort.
        case LibraryColumn::Health: return double(RowHealthOf(f));
        // A file without problems counts as 0, not as an empty cell. An unreadable one with 2
        // problems gives 1000000002, still behind a readable one with thousands.
        case LibraryColumn::Problems:
            // Files that could not be read come after those with problems.
            return double(f.facts.problems.size()) + (f.ok && !f.vanished ? 0 : 1e9);
        default: return Display(f, root, c);
    }
}

}  // namespace

QString GroupedNumber(int64_t n) { return Q(GroupedDigits(std::to_string(n))); }

// A problem of whatever severity counts, a mere Info included.
bool HasProblems(const batch::LibraryFile& f) { return !f.ok || f.vanished || !f.facts.problems.empty(); }

// The row's own states come first, because the health of the problems says nothing of a file that
// is gone or could not be read.
RowHealth RowHealthOf(const batch::LibraryFile& f) {
    if (f.vanished) return RowHealth::Vanished;
    if (!f.ok) return RowHealth::Unreadable;
    switch (HealthOf(f.facts.problems)) {
        case Health::Ok: return RowHealth::Ok;
        case Health::Info: return RowHealth::Info;
        case Health::Warning: return RowHealth::Warning;
        case Health::Error: return RowHealth::Error;
    }
    // Reached only by a Health value that none of the cases names.
    return RowHealth::Warning;
}

QString RowHealthText(RowHealth h) {
    switch (h) {
        case RowHealth::Ok: return Q(std::string(HealthVerdict(Health::Ok)));
        case RowHealth::Info: return Q(std::string(HealthVerdict(Health::Info)));
        case RowHealth::Warning: return Q(std::string(HealthVerdict(Health::Warning)));
        case RowHealth::Error: return Q(std::string(HealthVerdict(Health::Error)));
        case RowHealth::Unreadable: return "illisible";
        case RowHealth::Vanished: return "disparu";
    }
    return {};
}

// Out of range gives an empty string rather than a null pointer, so the result can be used as a
// string at once.
const char* ColumnKey(int column) {
    return column >= 0 && column < static_cast<int>(LibraryColumn::Count) ? kColumns[column].key : "";
}

int ColumnWidestFit(int column) {
    return column >= 0 && column < static_cast<int>(LibraryColumn::Count) ? kColumns[column].widestFit : 200;
}

// The store exists from the start, since Append and Replace pack into it without testing the
// pointer.
LibraryModel::LibraryModel(QObject* parent)
    : QAbstractTableModel(parent), store_(std::make_shared<batch::RowStore>()) {}

// Empties the table for a new root. Everything between the begin and end calls is hidden from the
// views, which drop their indexes and read the model afresh at the end.
void LibraryModel::Reset(const std::string& root) {
    beginResetModel();
    root_ = root;
    // Swapped with an empty vector to give its memory back; clear() would keep the capacity.
    std::vector<batch::PackedFile>().swap(rows_);
    // The rows' blocks go back whole; passes still under way keep their own.
    store_ = std::make_shared<batch::RowStore>();
    // The unpacked row is recognised by the address of its bytes, and a new store may reuse an old
    // address. Without this, a row of the last table could be shown for one of the new.
    unpackedAt_ = nullptr;
    unpacked_ = {};
    endResetModel();
    // What the window's thread freed of the last table's sorting and filtering.
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Keeps rows_ ascending by index, on which RowOfIndex and the tie rule of the proxy's sort depend.
// May sort the caller's vector in place, then copies from it. An index already present is not
// replaced: the new row goes in just before the old one.
void LibraryModel::Append(std::vector<batch::PackedFile>& rows) {
    if (rows.empty()) return;
    auto byIndex = [](const batch::PackedFile& a, const batch::PackedFile& b) { return a.index < b.index; };
    if (!std::is_sorted(rows.begin(), rows.end(), byIndex)) std::sort(rows.begin(), rows.end(), byIndex);
    // Files come mostly in order, the late ones of a slow file apart: each
    // run of them goes in at its place in the walk's order at one go.
    for (size_t k = 0; k < rows.size();) {
        // With 1, 2, 5, 9 in the table and 3, 4, 7 coming, the first run is 3 and 4, inserted at
        // row 2; then 7 goes in at row 5, before 9. The place is searched again for each run
        // because the insertion moves the rows and invalidates the iterator.
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), rows[k], byIndex);
        const size_t row = static_cast<size_t>(at - rows_.begin());
        size_t end = k + 1;
        if (at == rows_.end())
            end = rows.size();
        else
            while (end < rows.size() && rows[end].index < at->index) ++end;
        // Qt wants the last new row, not the one past it: two files at row 2 are announced as 2 to
        // 3. The call must come before rows_ changes.
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + end - k - 1));
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), rows.begin() + static_cast<std::ptrdiff_t>(k),
                     rows.begin() + static_cast<std::ptrdiff_t>(end));
        endInsertRows();
        k = end;
    }
}

void LibraryModel::Append(std::vector<batch::LibraryFile>& files) {
    std::vector<batch::PackedFile> packed;
    packed.reserve(files.size());
    for (const auto& f : files) packed.push_back(batch::Pack(f, *store_));
    Append(packed);
}

// Binary search, so it relies on the ascending order that Append keeps. Returns -1 when the index
// is not in the table.
int LibraryModel::RowOfIndex(size_t walkIndex) const {
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), walkIndex,
                                     [](const batch::PackedFile& f, size_t i) { return f.index < i; });
    if (at == rows_.end() || at->index != walkIndex) return -1;
    return static_cast<int>(at - rows_.begin());
}

// Keeps the last row unpacked, since a view asks for many cells and roles of one row in
// succession. The reference holds that row only until another is asked for. Although const, it
// writes to the model, so two threads must not call it at once.
const batch::LibraryFile& LibraryModel::Unpacked(int row) const {
    const batch::PackedFile& packed = Row(row);
    if (unpackedAt_ != packed.bytes.data()) {
        batch::Unpack(packed.bytes, unpacked_);
        unpacked_.index = packed.index;
        unpackedAt_ = packed.bytes.data();
    }
    return unpacked_;
}

void LibraryModel::Replace(int row, const batch::LibraryFile& file) {
    // The row's old bytes stay in the store until the table goes: a row
    // changes once a pass, a few times at most.
    batch::PackedFile& packed = rows_[static_cast<size_t>(row)];
    // The assignment below overwrites the whole packed row, its index included. The index is put
    // back because it fixes the row's place in the order.
    const size_t index = packed.index;
    packed = batch::Pack(file, *store_);
    packed.index = index;
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
}

// Takes a row already packed. One whose index is no longer in the table, after a Reset for
// instance, is dropped without a signal.
void LibraryModel::Update(const batch::PackedFile& row) {
    const int r = RowOfIndex(row.index);
    if (r < 0) return;
    rows_[static_cast<size_t>(r)] = row;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

// Unpacks the row into a copy, merges the finding and packs it again through Replace, which tells
// the views. A finding for an index not in the table is ignored.
void LibraryModel::ApplyStream(size_t walkIndex, batch::StreamFinding&& finding) {
    const int r = RowOfIndex(walkIndex);
    if (r < 0) return;
    batch::LibraryFile f = File(r);
    batch::ApplySecondPass(f, std::move(finding));
    Replace(r, f);
}

void LibraryModel::ApplySound(size_t walkIndex, SoundFinding&& finding) {
    const int r = RowOfIndex(walkIndex);
    if (r < 0) return;
    batch::LibraryFile f = File(r);
    ApplySoundPass(f, std::move(finding));
    Replace(r, f);
}

// Packs the rows' bytes closer once replaced rows have left enough dead ones: at least 4 MiB, and
// at least half of what is held. With 20 MiB held, 8 live are copied to a new store, while 12 live
// are left alone.
void LibraryModel::Compact() {
    size_t live = 0;
    for (const auto& r : rows_) live += r.bytes.size();
    const size_t held = store_->Bytes();
    if (held - live < (size_t{4} << 20) || live > held / 2) return;
    auto fresh = std::make_shared<batch::RowStore>();
    // The rows must point into the new store before the old one is let go on the next line. No
    // signal is needed, as the contents stay the same.
    for (auto& r : rows_) r.bytes = fresh->Keep(r.bytes);
    store_ = std::move(fresh);
    // The bytes have moved, so the remembered address no longer stands for a row.
    unpackedAt_ = nullptr;
}

bool LibraryModel::AnySounded() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const batch::PackedFile& f) { return f.decoded; });
}

// Reads only the fields kept beside the packed bytes, so the whole table is summed up without
// unpacking a row.
QString LibraryModel::SummaryLine() const {
    batch::Tally tally;
    double seconds = 0;
    for (const auto& f : rows_) {
        tally.Add(f.readable, f.problems);
        seconds += f.seconds;
    }
    return Q(tally.Line() + " · durée totale " + batch::TotalDuration(seconds));
}

// A table has no children: a valid parent must give 0, or a view could take each cell for a
// branch.
int LibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LibraryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(LibraryColumn::Count);
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const batch::LibraryFile& f = Unpacked(index.row());
    const auto c = static_cast<LibraryColumn>(index.column());
    if (role == Qt::DisplayRole) return Display(f, root_, c);
    if (role == kSortRole) return SortValue(f, root_, c);
    // The cell shows at most the first message; the tooltip lists them one to a line, the reason
    // of a failed reading last.
    if (role == Qt::ToolTipRole && (c == LibraryColumn::Problems || c == LibraryColumn::Health)) {
        QStringList lines;
        for (const Problem& p : f.facts.problems) lines << Q(p.message);
        if (!f.ok) lines << Q(f.failure);
        return lines.join('\n');
    }
    if (role == Qt::ToolTipRole && c == LibraryColumn::File) return QFile::decodeName(QByteArray::fromStdString(f.path));
    // A file gone since the table was made: its row stays, greyed.
    if (role == Qt::ForegroundRole && f.vanished) return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    if (role == Qt::TextAlignmentRole) {
        switch (c) {
            case LibraryColumn::Duration: case LibraryColumn::Bitrate: case LibraryColumn::SampleRate:
            case LibraryColumn::Channels: case LibraryColumn::Track: case LibraryColumn::Year:
            case LibraryColumn::Decoded: case LibraryColumn::Ceiling:
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            default: break;
        }
    }
    return {};
}

QVariant LibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(LibraryColumn::Count))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kColumns[section].header);
}

LibraryProxy::LibraryProxy(QObject* parent)
    : QSortFilterProxyModel(parent), collator_(QLocale(QLocale::French, QLocale::France)) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // Runs of digits compare as numbers: "Piste 2" comes before "Piste 10".
    collator_.setNumericMode(true);
    setSortRole(kSortRole);
}

void LibraryProxy::setSourceModel(QAbstractItemModel* model) {
    keys_.clear();
    // Before the proxy's own handlers, which sort again by the keys.
    if (model) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keys_.clear(); });
        // A late row goes in among the others: the keys after it move down with their rows.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            if (static_cast<size_t>(first) < keys_.size())
                keys_.insert(keys_.begin() + first, static_cast<size_t>(last - first + 1), Key{});
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) { ForgetKeys(from.row(), to.row()); });
    }
    // Must stay after the connections above: Qt calls slots in the order they were connected, and
    // the base class makes its own here.
    QSortFilterProxyModel::setSourceModel(model);
}

// Trimmed, so a text of spaces alone filters nothing.
void LibraryProxy::SetText(const QString& text) {
    text_ = text.trimmed();
    invalidateFilter();
}

void LibraryProxy::SetProblemsOnly(bool only) {
    problemsOnly_ = only;
    invalidateFilter();
}

// Makes a row's sort key on first use and keeps it, since a sort compares the same row many times
// and a collation key is costly to make. Keys are held for one column only; asking for another
// drops them.
const LibraryProxy::Key& LibraryProxy::KeyOf(int sourceRow, int column) const {
    if (column != keyColumn_) {
        keys_.clear();
        keyColumn_ = column;
    }
    if (static_cast<size_t>(sourceRow) >= keys_.size()) keys_.resize(static_cast<size_t>(sourceModel()->rowCount()));
    Key& k = keys_[static_cast<size_t>(sourceRow)];
    if (k.made) return k;
    const QVariant v = sourceModel()->index(sourceRow, column).data(kSortRole);
    k = Key{};
    k.made = true;
    k.empty = !v.isValid();
    k.number = v.typeId() == QMetaType::Double;
    if (k.number)
        k.value = v.toDouble();
    else if (!k.empty)
        k.text = collator_.sortKey(v.toString());
    return k;
}

// Marks the keys as not made instead of erasing them, so those of the other rows stay at their
// row's position.
void LibraryProxy::ForgetKeys(int first, int last) {
    for (int r = std::max(first, 0); r <= last && static_cast<size_t>(r) < keys_.size(); ++r) keys_[static_cast<size_t>(r)].made = false;
}

// Sorted upwards, a track column reads: empty cells, 3, 12, then "A1". Two empty cells, or two
// equal values, fall through to the last line.
bool LibraryProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const Key& a = KeyOf(left.row(), left.column());
    const Key& b = KeyOf(right.row(), right.column());
    // Empty cells first, then numbers by value, then text.
    if (a.empty || b.empty) {
        if (a.empty != b.empty) return a.empty;
    } else if (a.number && b.number) {
        if (a.value != b.value) return a.value < b.value;
    } else if (a.number != b.number) {
        return a.number;
    } else if (const int c = a.text->compare(*b.text); c != 0) {
        return c < 0;
    }
    // Equal keys keep the walk's order.
    return left.row() < right.row();
}

// The source must be a LibraryModel, as the cast is unchecked. The problems test comes first
// because it spares building the texts of a row already refused. The search covers the displayed
// text of all columns, so "3:25" finds a duration.
bool LibraryProxy::filterAcceptsRow(int row, const QModelIndex& parent) const {
    const auto* model = static_cast<const LibraryModel*>(sourceModel());
    if (problemsOnly_ && !model->RowHasProblems(row)) return false;
    if (text_.isEmpty()) return true;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->index(row, c, parent).data().toString().contains(text_, Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace sondeur::gui
