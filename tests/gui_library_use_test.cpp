// The library view in the hands of a user: the cover limit that the panes
// follow, no box while stepping, the recent files, the keyboard, rows that
// follow their files, the columns that matter first, the lines it says.
#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTableView>
#include <QTreeWidget>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <filesystem>
#include <thread>

#include "gui/details/DetailsWindow.h"
#include "gui/library/LibraryModel.h"
#include "gui/picture/PictureWindow.h"
#include "gui/library/LibraryRunner.h"
#include "gui/library/LibraryView.h"
#include "gui/library/SpreadsheetText.h"
#include "gui/window/MainWindow.h"
#include "gui/window/Pane.h"
#include "gui/window/RecentFiles.h"
#include "gui/window/StreamStatus.h"
#include "support/Images.h"
#include "support/Mp3Builder.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;
namespace fs = std::filesystem;

namespace {

// Drives the library view, alone or inside a MainWindow, over temporary folders of small made-up
// files, and compares its cells, panes, status line and exports with expected texts or with the
// dump program's output for the same folder. The table fills while the event loop runs, so a test
// opens a folder, waits for the runner to end, and only then looks rows up by file name through
// the proxy. TableWindow does the opening and the waiting for tests that need a whole window;
// others build a LibraryView over their own settings, or only a model and its proxy. Where a
// message must stay on the status line, a ModalWatcher made before the action counts the boxes
// that appear.
constexpr int kCol(LibraryColumn c) { return static_cast<int>(c); }

// Done and Stopped both count as the end, so true does not mean that every file was read. The wait
// runs the event loop, which lets queued results reach the view. A phase that already stands at an
// end is accepted at once: whatever restarts the runner must have left that phase before this is
// called.
bool WaitForEnd(LibraryView& view) {
    return QTest::qWaitFor(
        [&] {
            const auto p = view.Runner().CurrentPhase();
            return p == LibraryRunner::Phase::Done || p == LibraryRunner::Phase::Stopped;
        },
        30000);
}

// The dump's standard output is taken as raw bytes, which lets callers compare it with an export
// byte for byte. A dump that fails or takes over 30 seconds only records a failure; whatever it
// printed is still returned.
std::string DumpCsv(const std::string& folder, const QStringList& options) {
    QProcess dump;
    dump.start(SONDEUR_DUMP, QStringList{"-r", "--csv", "--stream"} + options + QStringList{QString::fromStdString(folder)});
    EXPECT_TRUE(dump.waitForFinished(30000));
    return dump.readAllStandardOutput().toStdString();
}

// The row of a file, by its name in the first column.
int RowOf(LibraryView& view, const QString& name) {
    // The proxy is asked, not the model, so the number is the row as the table shows it. It holds
    // only until the next sort, filter or change of rows.
    for (int r = 0; r < view.Proxy().rowCount(); ++r)
        if (view.Proxy().index(r, 0).data().toString() == name) return r;
    // With -1 the proxy gives an invalid index, whose data is empty: Cell then returns "" for a
    // file that has no row, just as for an empty cell.
    return -1;
}

QString Cell(LibraryView& view, const QString& name, LibraryColumn c) {
    return view.Proxy().index(RowOf(view, name), kCol(c)).data().toString();
}

// A window shown with the table of `folder` in it, every row in.
struct TableWindow {
    // Declared before the window, which is given a pointer to these settings: members are
    // destroyed in reverse order, so the window goes while they still exist.
    TempSettings settings;
    std::unique_ptr<MainWindow> window;
    explicit TableWindow(const std::string& folder, const Preferences& prefs = {}) {
        window = std::make_unique<MainWindow>(&settings.qsettings);
        // Set before the folder is opened, so that the first table is already made under these
        // preferences; a later change makes the table again.
        window->SetPreferences(prefs);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->OpenFolder(QString::fromStdString(folder));
        // The ASSERT macros cannot be used in a constructor, so a timeout is recorded here and the
        // test goes on with the rows it has.
        EXPECT_TRUE(WaitForEnd(view()));
    }
    LibraryView& view() { return *window->Library(); }
    QString status() { return window->Status().Label()->text(); }
    // Making the row current is what opens its file in the panes. Asking for the row that is
    // already current changes nothing, so it does not open the file again.
    void show(const QString& name) { view().Table().setCurrentIndex(view().Proxy().index(RowOf(view(), name), 0)); }
};

TEST(LibraryUse, TheTableThePanesAndTheReportFollowOneCoverLimit) {
    TempDir dir;
    // The 700000 bytes of padding put this cover between the two limits: below the 16777216 of the
    // first half, above the default of the second, where the same file gets a problem.
    const std::string covered = dir.write("grande.mp3", CoveredTrack(PaddedJpeg(40, 30, 700000), "Grande"));
    dir.write("simple.mp3", TaggedFile("Simple"));
    Preferences large;
    large.pictureBytes = LargePictureBytes;
    TableWindow t(dir.path(), large);
    // The same file, one limit: no problem in the row, the panes or the report.
    EXPECT_EQ(Cell(t.view(), "grande.mp3", LibraryColumn::Problems), "");
    // The dump is another process and knows nothing of the window's preferences, so it is handed
    // the same limit on its command line. With different limits the problem columns would not
    // agree.
    EXPECT_EQ(t.view().ExportText(false), DumpCsv(dir.path(), {"--max-picture-bytes", "16777216"}));
    ModalWatcher boxes;
    t.window->OpenFile(covered);
    EXPECT_EQ(boxes.seen, 0);
    EXPECT_TRUE(t.window->Picture().isVisible());
    EXPECT_EQ(t.window->ReportText(false).find("au-delà de la limite"), std::string::npos);

    // Back to the designed limit: the table is made again under it.
    t.window->SetPreferences(Preferences{});
    // The phase was Done before the preferences changed, so this wait means something only because
    // SetPreferences restarts the runner before it returns.
    ASSERT_TRUE(WaitForEnd(t.view()));
    EXPECT_NE(Cell(t.view(), "grande.mp3", LibraryColumn::Problems), "");
    EXPECT_EQ(t.view().ExportText(false), DumpCsv(dir.path(), {}));
}

TEST(LibraryUse, SteppingThroughTheTableNeverRaisesABox) {
    TempDir dir;
    dir.write("a.mp3", TaggedFile("Un"));
    // Two bytes are too few for any audio frame, so opening this file always has something to
    // report; the box and the status line are compared on it further down.
    const std::string broken = dir.write("b.mp3", Bytes{1, 2});
    dir.write("c.wma", Bytes().fill(40, 0x30));
    dir.write("d.mp3", TaggedFile("Quatre"));
    TableWindow t(dir.path());  // boxes, as the designed window has them
    ModalWatcher boxes;
    t.view().Table().setFocus();
    t.show("a.mp3");
    t.window->Details().Open();
    t.view().Table().setFocus();
    std::vector<QString> lines, details;
    // Three steps down from a.mp3 show b.mp3, c.wma and d.mp3 in turn, so index 0 is the broken
    // file and index 2 the good one.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&t.view().Table(), Qt::Key_Down);
        lines.push_back(t.status());
        // "Détails" gives them first, whole.
        const QTreeWidgetItem* top = t.window->Details().Tree()->topLevelItem(0);
        // Without a filled "Messages" branch at the top, a null string is kept, which compares
        // equal to "" for the check on d.mp3.
        details.push_back(top && top->text(0) == "Messages" && top->childCount() > 0 ? top->child(0)->text(1) : QString());
    }
    EXPECT_EQ(boxes.seen, 0);
    EXPECT_EQ(t.window->Form().Caption, dir.path() + "/d.mp3");
    // A file opened one by one keeps the designed box, which said on the
    // status line what it says.
    t.window->OpenFile(broken);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // Only the start is compared, since the status line may carry more after the message, while
    // the details hold the message alone.
    EXPECT_TRUE(lines[0].startsWith(QString::fromStdString(boxes.texts[0]))) << lines[0].toStdString();
    EXPECT_EQ(details[0], QString::fromStdString(boxes.texts[0]));
    EXPECT_EQ(details[2], "");  // d.mp3 has nothing to say
}

TEST(PaneSearchKeys, TheMatchThatTheSearchSelectedGoesWithIt) {
    TempDir dir;
    const std::string file = dir.write("a.mp3", TaggedFile("Cherchable"));
    TempSettings settings;
    MainWindow window(&settings.qsettings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Without an active window there is no focus widget, and the keys below are sent to whichever
    // widget Ctrl+F gave the focus to.
    Activate(window);
    window.OpenFile(file);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "Cherch");
    Pane* pane = window.findChild<Pane*>("Memo1");
    ASSERT_TRUE(pane->textCursor().hasSelection());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    for (const char* name : {"Memo1", "Memo2", "Memo3"})
        EXPECT_FALSE(window.findChild<Pane*>(name)->textCursor().hasSelection()) << name;
    // A selection of the user's own stays.
    QTextCursor mine = pane->textCursor();
    // This moves the anchor to 0 too; the next call keeps it there and selects characters 0 to 2,
    // the "Tit" of "Titre". The cursor is a copy, so the pane sees the selection only once
    // setTextCursor hands it back.
    mine.setPosition(0);
    mine.setPosition(3, QTextCursor::KeepAnchor);
    pane->setTextCursor(mine);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(pane->textCursor().selectedText(), "Tit");
}

TEST(WindowDrops, ADragThatLeftWithoutDroppingLeavesTheNextDropWhole) {
    TempDir dir;
    const std::string file = dir.write("a.mp3", TaggedFile("Depose"));
    TempSettings settings;
    MainWindow window(&settings.qsettings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    // The events go to the native window, not to a widget, so that Qt itself finds the widget
    // under the point and keeps its own record of the drag, as with a real one. The handle exists
    // only once the window has been shown.
    QWindow* surface = window.windowHandle();
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &enter);
    QDragLeaveEvent leave;
    // The first drag ends here without a drop. The second must enter, move and drop as if the
    // first had not been, with nothing left over from it.
    QCoreApplication::sendEvent(surface, &leave);
    QDragEnterEvent again(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &again);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.Form().Caption == file; }, 5000));
}

TEST(LibraryUse, OnlyARowOpenedOnPurposeEntersTheRecentFiles) {
    TempDir dir;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) dir.write(name, TaggedFile(name));
    TableWindow t(dir.path());
    QTableView& table = t.view().Table();
    table.setFocus();
    t.show("a.mp3");
    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Down);
    // A single click is still stepping, like the arrows: it shows a.mp3, as the caption proves,
    // but leaves the recent files empty.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(t.view().Proxy().index(0, 0)).center());
    EXPECT_EQ(t.window->Form().Caption, dir.path() + "/a.mp3");
    EXPECT_TRUE(t.window->Recent().Paths().empty());
    QTest::keyClick(&table, Qt::Key_Down);
    // The current row is now b.mp3, already shown by the arrow; Return enters it in the list
    // although no other file is opened.
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(t.window->Recent().Paths(), std::vector<std::string>{dir.path() + "/b.mp3"});
    const QPoint c = table.visualRect(t.view().Proxy().index(2, 0)).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, c);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, c);
    // The newest comes first, and c.mp3 stands there once although it was clicked and then
    // double-clicked.
    EXPECT_EQ(t.window->Recent().Paths(), (std::vector<std::string>{dir.path() + "/c.mp3", dir.path() + "/b.mp3"}));
}

TEST(LibraryUse, TheKeyboardLeavesTheTableAndReachesTheFilterAndThePanes) {
    TempDir dir;
    for (const char* name : {"a.mp3", "b.mp3"}) dir.write(name, TaggedFile(name));
    TableWindow t(dir.path());
    Activate(*t.window);
    QTableView& table = t.view().Table();
    table.setFocus();
    t.show("a.mp3");
    // Tab and Ctrl+Tab neither move through the cells nor open the next file.
    QTest::keyClick(&table, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(table.currentIndex().row(), 0);
    QTest::keyClick(&table, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &table);
    EXPECT_EQ(t.window->Form().Caption, dir.path() + "/a.mp3");

    // Every part is on the way of Tab.
    std::set<QString> reached;
    // The name is taken before each Tab, so the widget that has the focus at the start counts too.
    // Thirty presses are a bound, not the length of the round: going round twice does no harm to a
    // set.
    for (int i = 0; i < 30; ++i) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        reached.insert(at->objectName());
        QTest::keyClick(at, Qt::Key_Tab);
    }
    for (const char* part : {"FiltreBibliotheque", "TableBibliotheque", "Memo1", "Memo2", "Memo3"})
        EXPECT_TRUE(reached.count(part)) << part;

    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)}) {
        // The focus returns to the table for each shortcut; otherwise the filter would still have
        // it from Ctrl+L and F6 would pass without doing anything.
        table.setFocus();
        QTest::keySequence(t.window.get(), keys);
        EXPECT_EQ(QApplication::focusWidget(), &t.view().Filter()) << keys.toString().toStdString();
    }
}

TEST(LibraryUse, ARowFollowsWhatItsFileIsWhenItIsShown) {
    TempDir dir;
    const std::string a = dir.write("a.mp3", TaggedFile("Avant"));
    const std::string b = dir.write("b.mp3", TaggedFile("Bien"));
    TableWindow t(dir.path());
    ModalWatcher boxes;
    t.show("a.mp3");
    ASSERT_EQ(t.window->Form().Caption, a);
    // Removed after the table was filled, so the row still describes the old file until the step
    // shows it.
    fs::remove(b);
    t.window->StepFile(+1);
    EXPECT_EQ(boxes.seen, 0);
    EXPECT_EQ(Cell(t.view(), "b.mp3", LibraryColumn::Health), "disparu");
    // A colour of its own is what greys the row; an ordinary row gives no foreground at all, which
    // the end of the test relies on.
    EXPECT_TRUE(t.view().Proxy().index(RowOf(t.view(), "b.mp3"), 0).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(t.status().startsWith(QString::fromStdString("Le fichier « " + b + " » n'existe plus."))) << t.status().toStdString();
    // Retagged, longer: its row reads it again when it is shown.
    dir.write("a.mp3", Bytes().fill(100, 0x55).raw(Id3v1Tag("Apres")));
    t.window->StepFile(-1);
    EXPECT_EQ(t.window->Form().Memo1.Lines().front(), "Titre: Apres");
    // The panes had the new title as soon as StepFile returned, but the row is read again in the
    // background and has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(t.view(), "a.mp3", LibraryColumn::Title) == "Apres"; }, 10000));
    // And a file back where it was is no longer greyed once shown.
    dir.write("b.mp3", TaggedFile("Revenu"));
    t.window->StepFile(+1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(t.view(), "b.mp3", LibraryColumn::Title) == "Revenu"; }, 10000));
    EXPECT_NE(Cell(t.view(), "b.mp3", LibraryColumn::Health), "disparu");
    EXPECT_FALSE(t.view().Proxy().index(RowOf(t.view(), "b.mp3"), 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(boxes.seen, 0);
}

TEST(LibraryUse, AMessageOfTheFileBeforeGoesWithTheNextFile) {
    TempDir dir;
    for (const char* name : {"a.mp3", "b.mp3"}) dir.write(name, TaggedFile(name));
    TableWindow t(dir.path());
    t.show("a.mp3");
    // a.mp3 is the first row, so the step back finds nothing, stays on the file and leaves the
    // message that the next step must clear.
    t.window->StepFile(-1);
    ASSERT_TRUE(t.status().startsWith("Pas de fichier précédent dans le tableau.")) << t.status().toStdString();
    t.window->StepFile(+1);
    EXPECT_EQ(t.window->Form().Caption, dir.path() + "/b.mp3");
    EXPECT_FALSE(t.status().contains("Pas de fichier")) << t.status().toStdString();
    // The same after the end of a list of dropped files.
    t.window->OpenFiles({dir.path() + "/a.mp3", dir.path() + "/b.mp3"}, ListOrigin::Drop);
    t.window->StepFile(-1);
    ASSERT_TRUE(t.status().contains("Pas de fichier précédent parmi les fichiers déposés.")) << t.status().toStdString();
    t.window->StepFile(+1);
    EXPECT_FALSE(t.status().contains("Pas de fichier")) << t.status().toStdString();
}

// Makes a finished record without any file on disk. The problems differ only in severity, so the
// health can come from nothing else.
batch::LibraryFile WithProblems(std::vector<Severity> severities) {
    batch::LibraryFile f;
    f.outcome = RunOutcome::Completed;
    for (Severity s : severities) f.facts.AddProblem("x", s, 0, "p");
    return f;
}

TEST(LibraryColumns, TheHealthIsTheWorstProblemAndSortsBySeverity) {
    LibraryModel model;
    LibraryProxy proxy;
    proxy.setSourceModel(&model);
    model.Reset("/m");
    struct Case {
        const char* name;
        batch::LibraryFile file;
        const char* health;
    };
    std::vector<Case> cases;
    // The worst problem stands in the middle, so taking the first or the last one would give
    // another health.
    cases.push_back({"erreur.mp3", WithProblems({Severity::Info, Severity::Error, Severity::Warning}), "abîmé"});
    cases.push_back({"rien.mp3", WithProblems({}), "sain"});
    cases.push_back({"avert.mp3", WithProblems({Severity::Warning, Severity::Info}), "à vérifier"});
    cases.push_back({"info.mp3", WithProblems({Severity::Info}), "remarques"});
    cases.push_back({"illisible.mp3", WithProblems({}), "illisible"});
    // Neither this file nor the next has a problem listed: the flags alone must outweigh the
    // "sain" that an empty list gives.
    cases.back().file.ok = false;
    cases.push_back({"parti.mp3", WithProblems({}), "disparu"});
    cases.back().file.vanished = true;
    std::vector<batch::LibraryFile> files;
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].file.path = std::string("/m/") + cases[i].name;
        cases[i].file.index = i;
        files.push_back(cases[i].file);
    }
    model.Append(files);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(model.index(static_cast<int>(i), kCol(LibraryColumn::Health)).data().toString(), cases[i].health)
            << cases[i].name;
    // Sorted as text, descending, "sain" would come before "illisible". The expected order
    // therefore shows that a rank is compared: gone, unreadable, then error, warning, info and
    // none.
    proxy.sort(kCol(LibraryColumn::Health), Qt::DescendingOrder);
    std::vector<QString> order;
    for (int r = 0; r < proxy.rowCount(); ++r) order.push_back(proxy.index(r, 0).data().toString());
    EXPECT_EQ(order, (std::vector<QString>{"parti.mp3", "illisible.mp3", "erreur.mp3", "avert.mp3", "info.mp3", "rien.mp3"}));
}

TEST(LibraryColumns, TheFileItsHealthAndItsProblemsFirstSizedToTheirCellsAndTheUsersKept) {
    TempDir dir;
    dir.write("a.mp3", TaggedFile("Un"));
    dir.write("un nom de fichier assez long pour une colonne.mp3", Bytes{1, 2});
    TempSettings settings;
    int fileWidth = 0;
    {
        // This view ends with the block, before the second is made over the same settings; what
        // the second one shows of the user's widths and order can only have come through them.
        LibraryView view(settings.qsettings, nullptr, 2);
        view.resize(1400, 400);
        view.show();
        QHeaderView* h = view.Table().horizontalHeader();
        EXPECT_EQ(h->logicalIndex(0), kCol(LibraryColumn::File));
        EXPECT_EQ(h->logicalIndex(1), kCol(LibraryColumn::Health));
        EXPECT_EQ(h->logicalIndex(2), kCol(LibraryColumn::Problems));
        view.Open(dir.path());
        ASSERT_TRUE(WaitForEnd(view));
        // Events still queued when the runner ends are handled first, so that the widths read
        // below are the settled ones.
        QCoreApplication::processEvents();
        // Each as wide as its cells, within its bound.
        const QFontMetrics m(view.Table().font());
        for (int c : {kCol(LibraryColumn::File), kCol(LibraryColumn::Health), kCol(LibraryColumn::Year)}) {
            EXPECT_LE(h->sectionSize(c), ColumnWidestFit(c)) << c;
            // The lower bound is the smaller of the text's width and the column's limit: a long
            // file name need only fill the limit, while a year must be shown whole.
            for (int r = 0; r < view.Proxy().rowCount(); ++r)
                EXPECT_GE(h->sectionSize(c), std::min(ColumnWidestFit(c), m.horizontalAdvance(view.Proxy().index(r, c).data().toString())))
                    << c;
        }
        EXPECT_LT(h->sectionSize(kCol(LibraryColumn::Year)), h->sectionSize(kCol(LibraryColumn::File)));
        fileWidth = h->sectionSize(kCol(LibraryColumn::File));
        h->resizeSection(kCol(LibraryColumn::Title), 333);
        // moveSection takes places on the screen, not column numbers, hence visualIndex. With
        // Album at place 0, File moves to place 1, as the second view must show.
        h->moveSection(h->visualIndex(kCol(LibraryColumn::Album)), 0);
    }
    LibraryView again(settings.qsettings, nullptr, 2);
    again.resize(1400, 400);
    again.show();
    again.Open(dir.path());
    ASSERT_TRUE(WaitForEnd(again));
    QCoreApplication::processEvents();
    QHeaderView* h = again.Table().horizontalHeader();
    EXPECT_EQ(h->sectionSize(kCol(LibraryColumn::Title)), 333);  // the user's, not fitted again
    EXPECT_EQ(h->logicalIndex(0), kCol(LibraryColumn::Album));
    EXPECT_EQ(h->logicalIndex(1), kCol(LibraryColumn::File));
    EXPECT_EQ(h->sectionSize(kCol(LibraryColumn::File)), fileWidth);  // fitted the same way
}

TEST(LibraryColumns, ThePanesKeepLinesToReadUnderATallTable) {
    TempDir dir;
    dir.write("a.mp3", TaggedFile("Un"));
    TableWindow t(dir.path());
    // At 420 pixels high the table and the panes compete for room, and the table must give way.
    t.window->resize(1000, 420);
    QCoreApplication::processEvents();
    Pane* pane = t.window->findChild<Pane*>("Memo1");
    ASSERT_NE(pane, nullptr);
    EXPECT_GE(pane->height(), kPaneLeastLines * pane->fontMetrics().lineSpacing());
    t.window->SetZoom(12);
    QCoreApplication::processEvents();
    // The zoom changes the font, so the line height is asked for again: the same number of lines
    // now needs more pixels.
    EXPECT_GE(pane->height(), kPaneLeastLines * pane->fontMetrics().lineSpacing());
}

TEST(LibraryLines, AnEmptyFolderAndAStoppedTableSayWhatTheyAre) {
    TempDir empty;
    // Neither an empty folder nor a text file counts as a file for the table, so the runner ends
    // with no rows.
    fs::create_directory(empty.path() + "/vide");
    empty.write("notes.txt", Bytes{1});
    TempSettings settings;
    LibraryView view(settings.qsettings, nullptr, 2);
    view.Open(empty.path());
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view.SummaryText(), "Aucun fichier MP1, MP2, MP3, WMA ou WMV dans ce dossier");

    TempDir many;
    for (int i = 0; i < 300; ++i) many.write("f" + std::to_string(i) + ".mp3", TaggedFile("x"));
    view.Open(many.path());
    // Stopped straight after opening, with 300 files so that the end is unlikely to come first.
    // The stop can fall while the folder is still being walked or while streams are read, hence
    // the two texts accepted below.
    view.Runner().Stop();
    ASSERT_TRUE(WaitForEnd(view));
    // Waited for apart from the phase, because the summary may change a moment after the runner
    // has stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.SummaryText().startsWith("Arrêté"); }, 10000));
    EXPECT_TRUE(view.SummaryText().startsWith("Arrêté avant la fin du parcours : ") ||
                view.SummaryText().startsWith("Arrêté : flux lu pour "))
        << view.SummaryText().toStdString();
    EXPECT_TRUE(view.SummaryText().contains(" fichier")) << view.SummaryText().toStdString();
}

}  // namespace

namespace {

TEST(SpreadsheetExport, ACellThatBeginsLikeAFormulaIsTakenAsText) {
    struct Case {
        const char* cell;
        const char* guarded;
    };
    const Case cases[] = {
        {"=1+2", "'=1+2"},      {"@SOMME(A1)", "'@SOMME(A1)"}, {"+33 6 12", "'+33 6 12"}, {"-Nom", "'-Nom"},
        {"\xE2\x88\x92x", "'\xE2\x88\x92x"}, {"\tTab", "'\tTab"}, {"\rCR", "'\rCR"},       {"-", "'-"},
        {"-6.5", "-6.5"},       {"+3", "+3"},                  {"-1e-05", "-1e-05"},      {"-1e", "'-1e"},
        {"Titre = 2", "Titre = 2"}, {"1-2", "1-2"},            {"", ""},
    };
    // An apostrophe goes before a leading =, @, +, -, Unicode minus, tab or carriage return,
    // unless the whole cell is a number: "-1e-05" stays, while "-1e", with no digits after its e,
    // is guarded. Signs further in, as in "1-2", do not count.
    for (const Case& c : cases) EXPECT_EQ(SpreadsheetCell(c.cell), c.guarded) << c.cell;

    // Through the CSV: quoted cells read whole, a line break kept inside its cell.
    EXPECT_EQ(SpreadsheetCsv("path,title\r\n/m/a.mp3,\"=1,2\"\r\n/m/b.mp3,\"a\r\nb\"\r\n/m/c.mp3,-6.5\r\n,\r\n"),
              "path,title\r\n/m/a.mp3,\"'=1,2\"\r\n/m/b.mp3,\"a\r\nb\"\r\n/m/c.mp3,-6.5\r\n,\r\n");
    // Quotes are written anew where a cell needs them: "=x" loses its own, having no comma, quote
    // or line break, while the cell with doubled quotes keeps them.
    EXPECT_EQ(SpreadsheetCsv("a,\"say \"\"hi\"\"\",\"=x\"\r\n"), "a,\"say \"\"hi\"\"\",'=x\r\n");
    // And through a copied row: tabs and line breaks inside a quoted cell.
    EXPECT_EQ(SpreadsheetRow({"=1", "a\rb", "x\ty", "dit \"oui\"", "simple"}),
              "'=1\t\"a\rb\"\t\"x\ty\"\t\"dit \"\"oui\"\"\"\tsimple\n");
}

// A text frame in ISO-8859-1 (its encoding byte 0).
Bytes TextFrame(const char* id, std::string_view text) { return Frame3(id, Bytes().text(std::string(1, '\0') + std::string(text))); }

TEST(SpreadsheetExport, TheWindowsExportAndCopyGuardWhatSondeurDumpGivesAsItIs) {
    TempDir dir;
    const Bytes tag = Id3v2Tag(3, Bytes()
                                      .raw(TextFrame("TIT2", "=1+2"))
                                      .raw(TextFrame("TPE1", "@chef"))
                                      .raw(TextFrame("TALB", "-A\rB")));
    // The frames after the tag give the file a stream to be read, like any other track in the
    // table.
    Bytes file = tag;
    for (int i = 0; i < 4; ++i) file.raw(MpegFrame(0xFFFB9064, 417));
    dir.write("formule.mp3", file);
    dir.write("sage.mp3", TaggedFile("Sage"));
    TempSettings settings;
    LibraryView view(settings.qsettings, nullptr, 2);
    view.Open(dir.path());
    ASSERT_TRUE(WaitForEnd(view));
    const std::string dump = DumpCsv(dir.path(), {});
    // Checked first because the export is compared with this text: the dump must hold the raw
    // values, or the guard would have nothing to add. The album is quoted for its carriage return.
    ASSERT_NE(dump.find(",=1+2,@chef,\"-A\rB\","), std::string::npos) << dump;  // the exact data
    const std::string exported = view.ExportText(false);
    EXPECT_NE(exported.find(",'=1+2,'@chef,\"'-A\rB\","), std::string::npos) << exported;
    // The guard is the only difference between the two. It adds three apostrophes, for the title,
    // artist and album of formule.mp3, and nothing in the row of sage.mp3, which makes the three
    // bytes counted below.
    EXPECT_EQ(exported, SpreadsheetCsv(dump));
    // The rows but the guarded cells, byte for byte.
    EXPECT_EQ(exported.size(), dump.size() + 3);

    view.Table().selectRow(RowOf(view, "formule.mp3"));
    const QString copied = view.SelectedRowsText();
    EXPECT_TRUE(copied.contains("\t'=1+2\t'@chef\t\"'-A\rB\"\t")) << copied.toStdString();
    // The break inside the album is a carriage return, so the single line feed is the one that
    // ends the row: one row was copied, with no heading line.
    EXPECT_EQ(copied.count('\n'), 1);
}

}  // namespace
