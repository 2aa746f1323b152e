// The library view's sound: decoded only when asked for, by a third pass on
// every file of the table, its columns and problems as sondeur-dump --decode
// gives them.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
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
#include "gui/window/StreamStatus.h"
#include "support/Fixtures.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;
namespace fs = std::filesystem;

namespace {

// Damaged inside its audio data, a transcode, a band-limited master; beside
// them, a file no decoder reaches.
const char* const kSoundFiles[] = {"damaged.mp3", "noise-128-320.mp3", "master-fir-320.mp3"};

// Gives each test its own four-file folder, three copied from the test data and one written on the
// spot. The counts of 4 below rest on it.
struct SoundFolder {
    TempDir dir;
    SoundFolder() {
        for (const char* name : kSoundFiles)
            fs::copy_file(std::string(SONDEUR_TEST_DATA) + "/sound/" + name, dir.path() + "/" + name);
        // Two bytes cannot hold even the four of an MPEG frame header. The file still gets its
        // row, and it is the one the status line counts as impossible to decode.
        dir.write("illisible.mp3", Bytes{1, 2});
    }
};

// Runs the event loop until the phase is reached, and gives false after 60 s. It is met at once if
// the runner is already in that phase, so the callers make sure a new pass has begun before they
// wait for Done again.
bool WaitFor(LibraryView& view, LibraryRunner::Phase phase) {
    return QTest::qWaitFor([&] { return view.Runner().CurrentPhase() == phase; }, 60000);
}

// Runs the command-line tool to its end and returns its standard output alone. A tool that does
// not start or overruns 60 s fails the test; its exit code is not looked at.
QByteArray Dump(const QStringList& arguments) {
    QProcess dump;
    dump.start(SONDEUR_DUMP, arguments);
    EXPECT_TRUE(dump.waitForFinished(60000));
    return dump.readAllStandardOutput();
}

// Compares the last part of each path and gives the model's row, or -1 when no file has that name.
// The number is for the model, not for the sorted proxy.
int RowNamed(const LibraryModel& model, const std::string& name) {
    for (size_t r = 0; r < model.Size(); ++r)
        if (fs::path(model.File(static_cast<int>(r)).path).filename() == name) return static_cast<int>(r);
    return -1;
}

// Reads the text as the table displays it, so the tests compare the formatting too, not just the
// value behind it.
QString Cell(const LibraryModel& model, int row, LibraryColumn c) {
    return model.index(row, static_cast<int>(c)).data().toString();
}

// Either trace counts: the row's mark that the sound pass went over it, or a decoded part in its
// summary.
bool AnyDecoded(const LibraryModel& model) {
    for (size_t r = 0; r < model.Size(); ++r)
        if (model.File(static_cast<int>(r)).sounded || model.File(static_cast<int>(r)).facts.summary.decoded) return true;
    return false;
}

// Follows one view from the first two passes through the sound pass, comparing it at each stage
// with what the command-line tool says of the same files.
TEST(LibrarySound, NothingIsDecodedUntilAskedThenTheThirdPassFillsTheColumnsAsSondeurDumpDecodes) {
    SoundFolder folder;
    TempSettings settings;
    LibraryView view(settings.qsettings, nullptr, 3);
    QHeaderView* header = view.Table().horizontalHeader();
    view.Open(folder.dir.path());
    ASSERT_TRUE(WaitFor(view, LibraryRunner::Phase::Done));
    ASSERT_EQ(view.Model().Size(), 4u);

    // The two passes decode nothing: the sound's columns hidden and empty, the export as without --decode.
    EXPECT_FALSE(AnyDecoded(view.Model()));
    // Both are checked, since a hidden column could still hold text.
    for (LibraryColumn c : kSoundColumns) {
        EXPECT_TRUE(header->isSectionHidden(static_cast<int>(c)));
        for (int r = 0; r < view.Model().rowCount(); ++r) EXPECT_TRUE(Cell(view.Model(), r, c).isEmpty());
    }
    const std::string folderPath = folder.dir.path();
    // The whole text must match, so the order of the rows and the set of columns are compared
    // along with the values.
    EXPECT_EQ(view.ExportText(false), Dump({"-r", "--csv", "--stream", QString::fromStdString(folderPath)}).toStdString());
    ASSERT_TRUE(view.SoundButton().isEnabled());

    // Made after the first passes have ended, so that it counts the sound pass's signal alone.
    QSignalSpy finished(&view.Runner(), &LibraryRunner::Finished);
    QTest::mouseClick(&view.SoundButton(), Qt::LeftButton);
    // The phase has to change within the click itself. Otherwise the wait below would be met by
    // the Done left from the earlier passes.
    EXPECT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Sound);
    EXPECT_TRUE(view.StopButton().isEnabled());
    EXPECT_FALSE(view.SoundButton().isEnabled());
    // Six characters are the fixed start of the text; what follows moves with the pass.
    EXPECT_EQ(view.ProgressText().left(6).toStdString(), "Son : ");
    ASSERT_TRUE(WaitFor(view, LibraryRunner::Phase::Done));
    EXPECT_EQ(finished.count(), 1);
    // The two-byte file counts as done too, though it yields no sound.
    EXPECT_EQ(view.Runner().Done(), 4u);
    for (LibraryColumn c : kSoundColumns) EXPECT_FALSE(header->isSectionHidden(static_cast<int>(c)));

    // Each row against the report of its file alone.
    for (const char* name : kSoundFiles) {
        SCOPED_TRACE(name);
        const int row = RowNamed(view.Model(), name);
        // Stops here on -1, before the row is used to reach into the model.
        ASSERT_GE(row, 0);
        const QJsonObject report =
            QJsonDocument::fromJson(Dump({"--decode", "--json", QString::fromStdString(folderPath + "/" + name)})).object();
        const QJsonObject summary = report["summary"].toObject();
        // A missing key would read as 0 in the next comparison and hide the real cause, so its
        // presence is required first.
        ASSERT_TRUE(summary.contains("decoded_samples"));
        EXPECT_EQ(Cell(view.Model(), row, LibraryColumn::Decoded),
                  GroupedNumber(summary["decoded_samples"].toInteger()));
        // No ceiling found is an explicit null in the report and an empty cell in the table, not 0
        // Hz.
        EXPECT_EQ(Cell(view.Model(), row, LibraryColumn::Ceiling),
                  summary["ceiling_hz"].isNull() ? QString() : GroupedNumber(summary["ceiling_hz"].toInteger()) + " Hz");
        EXPECT_EQ(Cell(view.Model(), row, LibraryColumn::Transcode), summary["transcode"].toString());
        // The decoder's problems among the row's, and its health the worst of them.
        QStringList codes, rowCodes;
        // Starts at -1 for no problem at all; info is 0, warning 1, anything else 2. A file with
        // an info and a warning ends at max(0, 1) = 1, which picks Warning from the array below.
        int worst = -1;
        for (const auto p : report["problems"].toArray()) {
            codes << p.toObject()["code"].toString();
            const QString s = p.toObject()["severity"].toString();
            worst = std::max(worst, s == "info" ? 0 : s == "warning" ? 1 : 2);
        }
        const batch::LibraryFile& f = view.Model().File(row);
        for (const Problem& p : f.facts.problems) rowCodes << QString::fromStdString(p.code);
        // Lists are compared, so the order and any repeated code must agree as well.
        EXPECT_EQ(rowCodes, codes);
        const RowHealth health[] = {RowHealth::Info, RowHealth::Warning, RowHealth::Error};
        EXPECT_EQ(RowHealthOf(f), worst < 0 ? RowHealth::Ok : health[worst]);
    }
    // What sets the three apart is in the table.
    EXPECT_NE(view.Model().File(RowNamed(view.Model(), "damaged.mp3")).facts.problems.size(), 0u);
    EXPECT_EQ(Cell(view.Model(), RowNamed(view.Model(), "noise-128-320.mp3"), LibraryColumn::Transcode), "probable");
    EXPECT_NE(Cell(view.Model(), RowNamed(view.Model(), "master-fir-320.mp3"), LibraryColumn::Transcode), "probable");

    // The export carries the sound's columns, as the report of the decoded folder does.
    EXPECT_EQ(view.ExportText(false), Dump({"-r", "--csv", "--decode", QString::fromStdString(folderPath)}).toStdString());
    EXPECT_NE(view.ExportText(true).find("\"ceiling_hz\":"), std::string::npos);

    // Shown once asked for, and kept so.
    LibraryView again(settings.qsettings);
    // The first view is still alive here, so the columns' state must already be in the settings by
    // now, not written when that view is destroyed.
    for (LibraryColumn c : kSoundColumns) EXPECT_FALSE(again.Table().horizontalHeader()->isSectionHidden(static_cast<int>(c)));
}

// Stops a sound pass just after its start and checks that the table stays as the first two passes
// left it.
TEST(LibrarySound, StoppedAtOnceItDecodesNothingAndSaysSo) {
    SoundFolder folder;
    TempSettings settings;
    LibraryView view(settings.qsettings, nullptr, 2);
    view.Open(folder.dir.path());
    ASSERT_TRUE(WaitFor(view, LibraryRunner::Phase::Done));
    const std::string before = view.ExportText(false);
    QSignalSpy finished(&view.Runner(), &LibraryRunner::Finished);
    // Not while the passes run.
    view.AnalyseSound();
    ASSERT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Sound);
    // A second start is refused while one is running; the single Finished awaited below belongs to
    // the first.
    EXPECT_FALSE(view.Runner().StartSound());
    QTest::mouseClick(&view.StopButton(), Qt::LeftButton);
    EXPECT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Stopped);
    EXPECT_EQ(view.Runner().StoppedIn(), LibraryRunner::Phase::Sound);
    // The phase says Stopped at once, but the signal may come later. The rows are compared only
    // after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
    EXPECT_FALSE(AnyDecoded(view.Model()));
    EXPECT_EQ(view.ExportText(false), before);
    EXPECT_EQ(view.ProgressText().toStdString(), "Arrêté");
    // The first 30 characters end just after the count of 0, which is the part that matters here.
    EXPECT_EQ(view.SummaryText().left(30).toStdString(), "Arrêté : son analysé pour 0 su");
    // And it may be asked again.
    EXPECT_TRUE(view.SoundButton().isEnabled());
    view.AnalyseSound();
    ASSERT_TRUE(WaitFor(view, LibraryRunner::Phase::Done));
    // The damaged file still gets a decoded summary: errors in its audio do not make it a failure.
    EXPECT_TRUE(view.Model().File(RowNamed(view.Model(), "damaged.mp3")).facts.summary.decoded.has_value());
}

// What the reports of the folder's files, decoded one by one, say of them:
// the end of the window's pass is to say as much.
QString SoundPassLineOfReports(const std::string& folder) {
    // Each file falls in just one of decoded, failed or rest; probable, possible and damaged are
    // counted among the decoded. The test folder gives 3 + 1 + 0 = 4.
    int decoded = 0, probable = 0, possible = 0, damaged = 0, failed = 0, rest = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const QJsonObject report =
            QJsonDocument::fromJson(Dump({"--decode", "--json", QString::fromStdString(entry.path().string())})).object();
        const QJsonObject summary = report["summary"].toObject();
        if (!summary.contains("decoded_samples")) {
            ++rest;
            continue;
        }
        QStringList codes;
        for (const auto p : report["problems"].toArray()) codes << p.toObject()["code"].toString();
        // Looked at before the file is counted as decoded, because a report can carry
        // decoded_samples and still say that decoding failed.
        if (codes.contains("decode_failed")) {
            ++failed;
            continue;
        }
        ++decoded;
        // A comparison adds 1 when true and 0 when false.
        probable += summary["transcode"].toString() == "probable";
        possible += summary["transcode"].toString() == "possible";
        damaged += codes.contains("decode_error");
    }
    // French keeps the singular for 0 as well as 1: 0 gives "0 fichier décodé", 3 gives "3
    // fichiers décodés".
    const auto counted = [](int n, const char* one, const char* many) {
        return QString::number(n) + " " + (n < 2 ? one : many);
    };
    QString line = "Son de la bibliothèque analysé : " + counted(decoded, "fichier décodé", "fichiers décodés");
    // A part whose count is 0 is left out, while the decoded count stays even at 0. The order is
    // fixed, since the test compares the whole line.
    if (probable) line += " · " + counted(probable, "transcodage probable", "transcodages probables");
    if (possible) line += " · " + counted(possible, "transcodage possible", "transcodages possibles");
    if (damaged) line += " · " + QString::number(damaged) + " avec des erreurs de décodage";
    if (failed) line += " · " + counted(failed, "impossible à décoder", "impossibles à décoder");
    if (rest) line += " · " + counted(rest, "non lu", "non lus");
    return line;
}

class LibrarySoundMenu : public ::testing::Test {
protected:
    // A key reaches a menu item's shortcut only in an active window, hence the two waits. If an
    // assertion fails here, the test's body is not run, so the tests use both actions without
    // checking them.
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        analyse = window.findChild<QAction*>("AnalyserSonBibliothequeMenu");
        stop = window.findChild<QAction*>("ArreterBibliothequeMenu");
        ASSERT_TRUE(analyse && stop);
    }
    // The folder opened, its two passes left to end.
    LibraryView& Opened() {
        window.OpenFolder(QString::fromStdString(folder.dir.path()));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return a reference.
        EXPECT_TRUE(window.Library());
        EXPECT_TRUE(WaitFor(*window.Library(), LibraryRunner::Phase::Done));
        return *window.Library();
    }
    SoundFolder folder;
    TempSettings settings;
    // Declared after the folder and the settings, so it is destroyed before them: a pass still
    // running at the end of a test keeps its files until the window is gone.
    MainWindow window{&settings.qsettings};
    QAction* analyse = nullptr;
    QAction* stop = nullptr;
};

TEST_F(LibrarySoundMenu, BesideTheFilesOwnAnalysisWithAKeyAndOnlyWhileALibraryIsShown) {
    QMenu* file = window.findChild<QMenu*>("MenuFichier");
    ASSERT_TRUE(file);
    const QList<QAction*> items = file->actions();
    const qsizetype own = items.indexOf(window.findChild<QAction*>("AnalyserSon"));
    ASSERT_GE(own, 0);
    // Guards the two lookups that follow, which read the places just after the file's own item.
    ASSERT_LT(own + 2, items.size());
    EXPECT_EQ(items[own + 1], analyse);
    EXPECT_EQ(items[own + 2], stop);
    EXPECT_EQ(analyse->text(), "Analyser le son de la &bibliothèque");
    EXPECT_EQ(analyse->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    EXPECT_EQ(stop->text(), "Arrêter l'anal&yse de la bibliothèque");
    // No library yet, nothing to stop.
    EXPECT_FALSE(analyse->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    // Asked for with no library, it does nothing and must not create one.
    window.AnalyseLibrarySound();
    EXPECT_FALSE(window.Library());

    window.OpenFolder(QString::fromStdString(folder.dir.path()));
    ASSERT_TRUE(window.Library());
    LibraryView& view = *window.Library();
    // Not while the table is being made.
    EXPECT_FALSE(analyse->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    ASSERT_TRUE(WaitFor(view, LibraryRunner::Phase::Done));
    EXPECT_TRUE(analyse->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    // Its panel closed, the library is not shown: the item waits for it.
    auto* dock = qobject_cast<QDockWidget*>(view.parentWidget());
    ASSERT_TRUE(dock);
    // Closing only hides the panel; the view and its finished table are used again below.
    dock->close();
    EXPECT_FALSE(analyse->isEnabled());
    // The key of a disabled item does nothing, so the phase stays Done.
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Done);
    window.OpenFolder(QString::fromStdString(folder.dir.path()));
    // Uses the reference taken before the panel was closed, so the window has to keep the same
    // view when a folder is opened again.
    ASSERT_TRUE(WaitFor(view, LibraryRunner::Phase::Done));
    EXPECT_TRUE(analyse->isEnabled());
}

TEST_F(LibrarySoundMenu, TheKeyDecodesTheTableInTheBackgroundAndTheWindowSaysWhatItFound) {
    LibraryView& view = Opened();
    QSignalSpy finished(&view.Runner(), &LibraryRunner::Finished);
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Sound);
    EXPECT_FALSE(analyse->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(view.ProgressText().left(6).toStdString(), "Son : ");
    for (LibraryColumn c : kSoundColumns) EXPECT_FALSE(view.Table().horizontalHeader()->isSectionHidden(static_cast<int>(c)));
    // Where they can be seen fill, though they lie past the table's other columns.
    const int viewport = view.Table().viewport()->width();
    // Without this the next check would prove nothing, as every column would fit without
    // scrolling.
    ASSERT_GT(view.Table().horizontalHeader()->length(), viewport);
    for (LibraryColumn c : kSoundColumns) {
        // Measured from the viewport's left edge, and negative for a column scrolled out to the
        // left. In a viewport of 600, a column 80 wide passes at 520 and fails at 521.
        const int at = view.Table().columnViewportPosition(static_cast<int>(c));
        EXPECT_TRUE(at >= 0 && at + view.Table().columnWidth(static_cast<int>(c)) <= viewport)
            << static_cast<int>(c) << " at " << at << " of " << viewport;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 60000));
    ASSERT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Done);
    EXPECT_EQ(view.ProgressText().toStdString(), "Son analysé");
    // Built from separate runs of the tool, one for each file. Only sums go into it, so the order
    // in which the folder is listed does not matter.
    const QString expected = SoundPassLineOfReports(folder.dir.path());
    EXPECT_EQ(window.Status().Label()->text(), expected);
    // The files are of four kinds: the line tells each of them.
    EXPECT_TRUE(expected.contains("3 fichiers décodés · 1 transcodage probable") &&
                expected.contains("1 avec des erreurs de décodage") && expected.endsWith(" · 1 impossible à décoder"))
        << expected.toStdString();
    EXPECT_TRUE(analyse->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
}

TEST_F(LibrarySoundMenu, StoppedFromTheMenuItDecodesNothingAndMayBeAskedAgain) {
    LibraryView& view = Opened();
    const std::string before = view.ExportText(false);
    QSignalSpy finished(&view.Runner(), &LibraryRunner::Finished);
    analyse->trigger();
    ASSERT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Sound);
    stop->trigger();
    EXPECT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Stopped);
    EXPECT_EQ(view.Runner().StoppedIn(), LibraryRunner::Phase::Sound);
    EXPECT_FALSE(stop->isEnabled());
    // At least one, not exactly one: a second signal is then caught by the exact count after the
    // pause, instead of making this wait run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 1; }, 60000));
    // Said once, whatever the thread's last wake and the window's look raced to.
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(view.ExportText(false), before);
    // The line announcing an analysed library is for a pass that reached its end, not for a
    // stopped one.
    EXPECT_FALSE(window.Status().Label()->text().startsWith("Son de la bibliothèque analysé"));
    EXPECT_TRUE(analyse->isEnabled());
    analyse->trigger();
    // The test ends with this pass under way, so the window is also torn down while the runner is
    // at work.
    EXPECT_EQ(view.Runner().CurrentPhase(), LibraryRunner::Phase::Sound);
}

}  // namespace
