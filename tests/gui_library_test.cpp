// The library view: the table of a folder's files, its two passes, sort,
// filter, stop, the panes of a chosen row, export and the columns kept.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "gui/library/LibraryModel.h"
#include "gui/library/LibraryRunner.h"
#include "gui/library/LibraryView.h"
#include "gui/window/MainWindow.h"
#include "support/Fixtures.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;
namespace fs = std::filesystem;

namespace {

// `frames` frames of 128 kbit/s at 44 100 Hz: 1152 samples each.
Bytes Stream(int frames) {
    // The header and the size must agree: 144 × 128000 / 44100 is 417.96, so a frame without the
    // padding byte takes 417 bytes. With another size the next header would not stand where a walk
    // looks for it.
    Bytes b;
    for (int i = 0; i < frames; ++i) b.raw(MpegFrame(0xFFFB9064, 417));
    return b;
}

// Makes a row without a file on disk, as a first pass that went well would leave it. The index is
// not set here: a caller that appends the row must give it, since the model places rows by it. The
// problems are numbered from 0, so the first one reads "problème 0".
batch::LibraryFile Hand(const std::string& path, const char* title, double seconds, const char* track, int problems) {
    batch::LibraryFile f;
    f.path = path;
    f.outcome = RunOutcome::Completed;
    f.facts.summary.title = title;
    f.facts.summary.durationS = seconds;
    f.facts.summary.track = track;
    for (int i = 0; i < problems; ++i) f.facts.AddProblem("x", Severity::Warning, 0, "problème " + std::to_string(i));
    return f;
}

// The files' names in the proxy's shown order.
std::vector<std::string> Shown(const LibraryProxy& proxy) {
    // Read through the proxy, so both its sort and its filter count: a row filtered out is missing
    // from the list, not blank.
    std::vector<std::string> names;
    for (int r = 0; r < proxy.rowCount(); ++r) names.push_back(proxy.index(r, 0).data().toString().toStdString());
    return names;
}

TEST(LibraryModel, SortsTextInFrenchAndNumbersByValueAndFilters) {
    LibraryModel model;
    LibraryProxy proxy;
    proxy.setSourceModel(&model);
    model.Reset("/m");
    std::vector<batch::LibraryFile> files;
    files.push_back(Hand("/m/a.mp3", "zèbre", 100, "10", 0));
    files.push_back(Hand("/m/b.mp3", "Éclair", 9.5, "2", 2));
    files.push_back(Hand("/m/c.mp3", "eau", 61, "1/12", 0));
    files.push_back(Hand("/m/d.mp3", "Zoo", 3600, "3", 1));
    // The index is the file's place in the walk. It is set before b.mp3 is taken out, so b.mp3
    // keeps 1 and the others keep 0, 2 and 3 though their places in the vector change.
    for (size_t i = 0; i < files.size(); ++i) files[i].index = i;
    // They come as they are done, each to its place in the walk's order.
    std::vector<batch::LibraryFile> late;
    late.push_back(std::move(files[1]));
    files.erase(files.begin() + 1);
    model.Append(files);
    // No column is sorted yet, so the proxy shows the model's own order and this checks where
    // Append puts the rows.
    EXPECT_EQ(Shown(proxy), (std::vector<std::string>{"a.mp3", "c.mp3", "d.mp3"}));
    model.Append(late);
    EXPECT_EQ(Shown(proxy), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));

    // Each order tells a sort by value from a sort by characters: as text, 100 would come before
    // 9.5 and track 10 before track 2, and by character codes "Zoo" would come first and "Éclair"
    // last. In the Problems column, a.mp3 and c.mp3 both have none and stay in the walk's order.
    struct Case {
        LibraryColumn column;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {LibraryColumn::Title, {"c.mp3", "b.mp3", "a.mp3", "d.mp3"}},     // eau, Éclair, zèbre, Zoo
        {LibraryColumn::Duration, {"b.mp3", "c.mp3", "a.mp3", "d.mp3"}},  // 9,5 < 61 < 100 < 3600
        {LibraryColumn::Track, {"c.mp3", "b.mp3", "d.mp3", "a.mp3"}},     // 1/12, 2, 3, 10
        {LibraryColumn::Problems, {"a.mp3", "c.mp3", "d.mp3", "b.mp3"}},
    };
    for (const Case& c : cases) {
        proxy.sort(static_cast<int>(c.column), Qt::AscendingOrder);
        EXPECT_EQ(Shown(proxy), c.order) << static_cast<int>(c.column);
    }
    // These indexes are the model's own rows, which the proxy's sort does not move: row 1 is still
    // b.mp3. Its 9.5 s is rounded up to 0:10, not cut to 0:09.
    EXPECT_EQ(model.index(1, static_cast<int>(LibraryColumn::Duration)).data().toString(), "0:10");
    EXPECT_EQ(model.index(3, static_cast<int>(LibraryColumn::Duration)).data().toString(), "1:00:00");
    // The cell holds the count, then the text of the first problem alone.
    EXPECT_EQ(model.index(1, static_cast<int>(LibraryColumn::Problems)).data().toString(), "2 : problème 0");

    // A row that changes takes its place again in the shown order.
    proxy.sort(static_cast<int>(LibraryColumn::Duration), Qt::AscendingOrder);
    batch::StreamFinding changed;
    changed.redone = Hand("/m/d.mp3", "Zoo", 1, "3", 1);  // read again: the first pass gives no index
    // The row is named by the argument 3, as the new facts carry no index. The duration falls from
    // 3600 s to 1 s, and d.mp3 must go from last to first without another call to sort.
    model.ApplyStream(3, std::move(changed));
    EXPECT_EQ(Shown(proxy), (std::vector<std::string>{"d.mp3", "b.mp3", "c.mp3", "a.mp3"}));

    // Sorting on -1 gives back the model's order, on which the filter checks below rely.
    proxy.sort(-1);
    // Capitals don't matter: "ZO" finds "Zoo", while "zèbre" has no such pair of letters.
    proxy.SetText("ZO");
    EXPECT_EQ(Shown(proxy), std::vector<std::string>{"d.mp3"});
    // The text is cleared first, because the two filters would otherwise both apply and b.mp3
    // would stay hidden.
    proxy.SetText("");
    proxy.SetProblemsOnly(true);
    EXPECT_EQ(Shown(proxy), (std::vector<std::string>{"b.mp3", "d.mp3"}));
    // The sum is 100 + 9.5 + 61 + 1 = 171.5 s, rounded to 3 minutes. It takes in all four files
    // though the filter shows two.
    EXPECT_EQ(model.SummaryLine().toStdString(), "4 fichiers · 2 avec problèmes · 0 illisible · durée totale 3 min");  // d.mp3 now lasts 1 s
}

// The user sorts while the rows still come: a slow file's row, late, goes in
// among the others and every row keeps its own sort key.
TEST(LibraryModel, ALateRowTakesItsPlaceInTheSortedTable) {
    LibraryModel model;
    LibraryProxy proxy;
    proxy.setSourceModel(&model);
    model.Reset("/m");
    // Sorted while the table is empty, so each row that comes later is placed by the proxy itself.
    proxy.sort(static_cast<int>(LibraryColumn::Title), Qt::AscendingOrder);
    std::vector<batch::LibraryFile> files;
    const char* titles[] = {"delta", "alpha", "charlie", "bravo"};
    for (size_t i = 0; i < 4; ++i) {
        files.push_back(Hand("/m/" + std::to_string(i) + ".mp3", titles[i], 1, "1", 0));
        files.back().index = i;
    }
    std::vector<batch::LibraryFile> late;
    // "alpha" is held back because it goes to row 1 of the model, which pushes rows 1 and 2 down
    // to 2 and 3. A key still tied to the old row number would then belong to another file.
    late.push_back(std::move(files[1]));
    files.erase(files.begin() + 1);
    model.Append(files);
    EXPECT_EQ(Shown(proxy), (std::vector<std::string>{"3.mp3", "2.mp3", "0.mp3"}));
    model.Append(late);
    EXPECT_EQ(Shown(proxy), (std::vector<std::string>{"1.mp3", "3.mp3", "2.mp3", "0.mp3"}));
    // The other direction reads the keys again: an exact reverse shows that none was mixed up by
    // the insertion.
    proxy.sort(static_cast<int>(LibraryColumn::Title), Qt::DescendingOrder);
    EXPECT_EQ(Shown(proxy), (std::vector<std::string>{"0.mp3", "2.mp3", "3.mp3", "1.mp3"}));
}

TEST(LibraryModel, RowsPackedAgainGoToAStoreOfTheirSizeAndStayAsTheyWere) {
    LibraryModel model;
    LibraryProxy proxy;
    proxy.setSourceModel(&model);
    model.Reset("/m");
    std::vector<batch::LibraryFile> files;
    constexpr size_t kRows = 40;
    auto comment = [](size_t i) { return std::string(150 * 1024, static_cast<char>('a' + i % 26)); };
    for (size_t i = 0; i < kRows; ++i) {
        files.push_back(Hand("/m/" + std::to_string(i) + ".mp3", "t", static_cast<double>(i), "1", static_cast<int>(i % 3)));
        files.back().facts.summary.comment = comment(i);
        files.back().index = i;
    }
    model.Append(files);
    // Each row packed again, as a pass does with what it found: here, its file gone.
    for (size_t i = 0; i < kRows; ++i) {
        batch::StreamFinding gone;
        gone.vanished = true;
        model.ApplyStream(i, std::move(gone));
    }
    const size_t held = model.Store()->Bytes();
    model.Compact();
    EXPECT_LT(model.Store()->Bytes(), held * 6 / 10);
    ASSERT_EQ(model.Size(), kRows);
    for (size_t i = 0; i < kRows; ++i) {
        const batch::LibraryFile f = model.File(static_cast<int>(i));
        EXPECT_EQ(f.path, "/m/" + std::to_string(i) + ".mp3");
        EXPECT_TRUE(f.vanished);
        EXPECT_EQ(f.facts.summary.comment, comment(i));
        EXPECT_EQ(f.facts.problems.size(), i % 3);
        EXPECT_EQ(proxy.index(static_cast<int>(i), static_cast<int>(LibraryColumn::Problems)).data().toString(), "Fichier disparu");
    }
    // 26 rows of 1 or 2 problems; 0 + 1 + … + 39 s.
    EXPECT_EQ(model.SummaryLine().toStdString(), "40 fichiers · 26 avec problèmes · 40 illisibles · durée totale 13 min");
}

// The files that the view tests share: three streams of 20, 5 and 40 frames, one of them in a
// subfolder, and a c.mp3 of two bytes that cannot be read. They give four rows; notes.txt holds a
// good stream too, so it is its name that keeps it out.
struct Folder {
    TempDir dir;
    Folder() {
        dir.write("a.mp3", Stream(20));
        dir.write("10 b.mp3", Stream(5));
        dir.write("c.mp3", Bytes{1, 2});
        fs::create_directory(dir.path() + "/sous-dossier");
        dir.write("sous-dossier/d.mp3", Stream(40));
        dir.write("notes.txt", Stream(3));
        fs::create_symlink("absent.mp3", dir.path() + "/lien.mp3");  // said, not a row
    }
};

// Runs the event loop until the passes end, and gives false after 30 s. The phase is looked at
// before any waiting, so Open must already have left Done or Stopped when a view is opened again.
bool WaitForEnd(LibraryView& view) {
    return QTest::qWaitFor(
        [&] {
            const auto p = view.Runner().CurrentPhase();
            return p == LibraryRunner::Phase::Done || p == LibraryRunner::Phase::Stopped;
        },
        30000);
}

std::string DumpCsv(const std::string& folder) {
    QProcess dump;
    dump.start(SONDEUR_DUMP, {"-r", "--csv", "--stream", QString::fromStdString(folder)});
    // False also when the program could not be started, so a missing tool shows here and not only
    // as an empty export.
    EXPECT_TRUE(dump.waitForFinished(30000));
    return dump.readAllStandardOutput().toStdString();
}

TEST(LibraryView, TwoPassesFillTheTableAsSondeurDumpSeesIt) {
    Folder folder;
    TempSettings settings;
    LibraryView view(settings.qsettings, nullptr, 3);
    QSignalSpy finished(&view.Runner(), &LibraryRunner::Finished);
    view.Open(folder.dir.path());
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Done);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(Shown(view.Proxy()), (std::vector<std::string>{"10 b.mp3", "a.mp3", "c.mp3", "sous-dossier/d.mp3"}));
    for (size_t r = 0; r < view.Model().Size(); ++r) EXPECT_TRUE(view.Model().File(static_cast<int>(r)).streamed);
    // The frames counted: 5 × 1152 samples at 44 100 Hz is 0,13 s.
    EXPECT_NEAR(*view.Model().File(0).facts.summary.durationS, 5 * 1152 / 44100.0, 1e-9);
    EXPECT_EQ(view.Model().File(0).facts.summary.durationSource, "frames");
    EXPECT_EQ(view.SummaryText().toStdString(),
              "4 fichiers · 1 avec problème · 1 illisible · durée totale 2 s · 1 dossier ou lien ignoré");
    EXPECT_EQ(view.ProgressText().toStdString(), "Terminé");
    EXPECT_FALSE(view.StopButton().isEnabled());

    // Rows copied as shown, a tab between the cells, the hidden columns left out.
    view.Table().horizontalHeader()->setSectionHidden(static_cast<int>(LibraryColumn::Title), true);
    view.Table().selectRow(0);
    const QStringList cells = view.SelectedRowsText().split('\t');
    // The title hidden here, the code page and the sound's columns hidden until asked for.
    ASSERT_TRUE(view.Table().horizontalHeader()->isSectionHidden(static_cast<int>(LibraryColumn::CodePage)));
    for (LibraryColumn c : kSoundColumns) ASSERT_TRUE(view.Table().horizontalHeader()->isSectionHidden(static_cast<int>(c)));
    ASSERT_EQ(cells.size(), static_cast<int>(LibraryColumn::Count) - 2 - static_cast<int>(std::size(kSoundColumns)));
    EXPECT_EQ(cells.front(), "10 b.mp3");
    EXPECT_EQ(cells.back(), "\n");  // no problems, and the end of the row

    // The export as shown, and as sondeur-dump prints the same folder.
    EXPECT_EQ(view.ExportText(false), DumpCsv(folder.dir.path()));
    view.Proxy().sort(static_cast<int>(LibraryColumn::Duration), Qt::DescendingOrder);
    view.ProblemsOnly().setChecked(true);
    EXPECT_EQ(Shown(view.Proxy()), std::vector<std::string>{"c.mp3"});
    EXPECT_NE(view.SummaryText().indexOf(" · 1 affiché · "), -1);
    const std::string csv = view.ExportText(false);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_NE(csv.find(folder.dir.path() + "/c.mp3,"), std::string::npos);
    EXPECT_NE(view.ExportText(true).find("\"outcome\":\"failed\""), std::string::npos);
}

// The second pass keeps of a row its summary alone: what the stream's walk
// decides from the rest of the facts (LAME's word for an average rate) must
// come out as sondeur-dump's walk says it.
TEST(LibraryView, RealEncodesReadAsSondeurDumpWalksThem) {
    TempDir dir;
    for (const char* name : {"lame-abr128-44100-stereo.mp3", "lame-vbr-44100-stereo.mp3", "lame-cbr128-44100-stereo.mp3",
                             "ffmpeg-lame-32-44100-mono.mp3"})
        dir.write(name, ReadWholeFile(std::string(SONDEUR_TEST_DATA) + "/" + name));
    TempSettings settings;
    LibraryView view(settings.qsettings, nullptr, 2);
    view.Open(dir.path());
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view.ExportText(false), DumpCsv(dir.path()));
}

TEST(LibraryView, StopEndsThePassesAndWalksNoStream) {
    TempDir dir;
    for (int i = 0; i < 400; ++i) dir.write("f" + std::to_string(i) + ".mp3", Stream(2));
    TempSettings settings;
    LibraryView view(settings.qsettings, nullptr, 2);
    QSignalSpy finished(&view.Runner(), &LibraryRunner::Finished);
    view.Open(dir.path());
    QTest::mouseClick(&view.StopButton(), Qt::LeftButton);
    // The phase changes within the click, but Finished comes later through the event loop, hence
    // the wait below.
    EXPECT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Stopped);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    // How many files were read before the stop depends on timing, so only the upper limit is sure.
    EXPECT_LE(view.Model().Size(), 400u);
    for (size_t r = 0; r < view.Model().Size(); ++r) EXPECT_FALSE(view.Model().File(static_cast<int>(r)).streamed);
    EXPECT_EQ(view.ProgressText().toStdString(), "Arrêté");
    // And it starts over, even while the passes before are still running.
    view.Open(dir.path());
    view.Open(dir.path());
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Done);
    // 400 and not more: rows from the runs given up must not reach the new table.
    EXPECT_EQ(view.Model().Size(), 400u);
    for (size_t r = 0; r < view.Model().Size(); ++r) EXPECT_TRUE(view.Model().File(static_cast<int>(r)).streamed);
}

TEST(LibraryView, AChosenRowShowsItsFileAsOpeningItWouldAndTheStepsFollowTheTable) {
    ModalWatcher watcher;  // c.mp3 fails, and says so in a box
    Folder folder;
    folder.dir.write("e.mp3", TaggedFile("Cinq"));
    // The window under test and those it is compared with keep separate settings, so neither
    // changes the other.
    TempSettings settings, other;
    MainWindow window(&settings.qsettings);
    window.OpenFolder(QString::fromStdString(folder.dir.path()));
    ASSERT_NE(window.Library(), nullptr);
    LibraryView& view = *window.Library();
    ASSERT_TRUE(WaitForEnd(view));
    view.Proxy().sort(static_cast<int>(LibraryColumn::File), Qt::DescendingOrder);
    ASSERT_EQ(Shown(view.Proxy()).front(), "sous-dossier/d.mp3");

    auto panesOf = [](MainWindow& w) {
        return std::vector<std::vector<std::string>>{w.Form().Memo1.Lines(), w.Form().Memo2.Lines(), w.Form().Memo3.Lines()};
    };
    // A fresh window opens the same file directly, and its three panes and caption are the
    // reference. This holds for c.mp3 too, whose failure must leave both windows alike.
    auto expect = [&](const std::string& name) {
        MainWindow alone(&other.qsettings);
        alone.OpenFile(folder.dir.path() + "/" + name);
        EXPECT_EQ(panesOf(window), panesOf(alone)) << name;
        EXPECT_EQ(window.Form().Caption, alone.Form().Caption) << name;
    };
    view.Table().setFocus();
    // In descending order the rows are sous-dossier/d, e, c, a and 10 b, so row 1 is e.mp3.
    view.Table().setCurrentIndex(view.Proxy().index(1, 0));  // e.mp3
    expect("e.mp3");
    window.StepFile(+1);
    expect("c.mp3");
    // The key moves from the table's current row: it reaches e.mp3 only if StepFile moved that row
    // to c.mp3 as well.
    QTest::keyClick(&view.Table(), Qt::Key_Up);
    expect("e.mp3");
    window.StepFile(-1);
    window.StepFile(-1);  // the first row: no step further
    expect("sous-dossier/d.mp3");
}

TEST(LibraryView, ColumnsHiddenMovedAndResizedAreKept) {
    TempSettings settings;
    {
        LibraryView view(settings.qsettings);
        QHeaderView* h = view.Table().horizontalHeader();
        h->setSectionHidden(static_cast<int>(LibraryColumn::Tags), true);
        // moveSection takes places on screen, while hiding and resizing take the column's own
        // number, hence the call to visualIndex.
        h->moveSection(h->visualIndex(static_cast<int>(LibraryColumn::Problems)), 1);
        h->resizeSection(static_cast<int>(LibraryColumn::Title), 321);
    }
    // Made after the block has destroyed the first view, so the layout can come only from the
    // settings.
    LibraryView again(settings.qsettings);
    QHeaderView* h = again.Table().horizontalHeader();
    EXPECT_TRUE(h->isSectionHidden(static_cast<int>(LibraryColumn::Tags)));
    EXPECT_EQ(h->visualIndex(static_cast<int>(LibraryColumn::Problems)), 1);
    EXPECT_EQ(h->sectionSize(static_cast<int>(LibraryColumn::Title)), 321);
}

}  // namespace

namespace {

// A folder dropped on the window, or chosen through the menu, opens its table.
TEST(LibraryView, AFolderDroppedOnTheWindowOpensItsTable) {
    Folder folder;
    TempSettings settings;
    MainWindow window(&settings.qsettings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.Library(), nullptr);  // without a folder, the window as it always was
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.dir.path()))});
    // The events go to the native window, as the platform would send them, and Qt finds the widget
    // under the point. That needs the window shown, and the enter event before the move and the
    // drop.
    QWindow* surface = window.windowHandle();
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Library() != nullptr; }, 5000));
    ASSERT_TRUE(WaitForEnd(*window.Library()));
    EXPECT_EQ(window.Library()->Model().Size(), 4u);
    EXPECT_EQ(window.Form().Caption, "Version 11.6");  // no file opened by the drop
    auto* action = window.findChild<QAction*>("OuvrirDossier");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    EXPECT_EQ(action->text(), "Ouvrir un &dossier…");
    // The events only borrow the data, so it is freed here, after the last of them.
    delete data;
}

}  // namespace

namespace {

// A name that is not UTF-8 is shown as well as it can be, and the row opens
// the file by its own bytes.
TEST(LibraryView, ANameThatIsNotUtf8OpensByItsBytes) {
    TempDir dir;
    // 0xE9 is "é" in Latin-1 but not valid UTF-8 before a "t" or a dot.
    const std::string latin1 = dir.write("\xE9t\xE9.mp3", TaggedFile("Ete"));
    TempSettings settings;
    MainWindow window(&settings.qsettings);
    window.OpenFolder(QString::fromStdString(dir.path()));
    ASSERT_TRUE(WaitForEnd(*window.Library()));
    LibraryView& view = *window.Library();
    ASSERT_EQ(view.Model().Size(), 1u);
    // Each bad byte is shown as U+FFFD, whose UTF-8 form is EF BF BD. The shown name can't be
    // turned back into the path, so the row must open the file from the bytes it kept.
    EXPECT_EQ(view.Proxy().index(0, 0).data().toString(), QString::fromUtf8("\xEF\xBF\xBDt\xEF\xBF\xBD.mp3"));
    view.Table().setCurrentIndex(view.Proxy().index(0, 0));
    EXPECT_EQ(window.Form().Caption, latin1);
    EXPECT_EQ(window.Form().Memo1.Lines().front(), "Titre: Ete");
}

}  // namespace
