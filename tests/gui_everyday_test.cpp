// The window as a tool kept open all day: scrolling, the keyboard, the whole
// report, stepping through files, what it remembers, its status line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <QWindow>
#include <csignal>
#include <filesystem>

#include "gui/window/About.h"
#include "gui/window/FolderSteps.h"
#include "gui/window/MainWindow.h"
#include "gui/window/Pane.h"
#include "gui/picture/PictureWindow.h"
#include "gui/window/RecentFiles.h"
#include "gui/window/StreamStatus.h"
#include "support/Fixtures.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;

namespace {

// What sondeur-dump prints, byte for byte.
std::string Dump(const QStringList& arguments) {
    // A run that outlasts the 30 seconds fails the test but does not stop it: the function still
    // returns whatever was printed by then, so a comparison made by the caller may fail as well.
    QProcess dump;
    dump.start(SONDEUR_DUMP, arguments);
    EXPECT_TRUE(dump.waitForFinished(30000));
    return dump.readAllStandardOutput().toStdString();
}

std::string ReadText(const std::string& path) {
    // The bytes go into the string unchanged, with no decoding or line-end conversion, so a
    // comparison with Dump() is exact to the byte.
    const auto bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Opens the file and waits until its stream line is known.
void OpenAndWait(MainWindow& window, const std::string& path) {
    // The spy has to exist before the file is opened, and its wait() counts only a signal that
    // arrives while it waits. The helper therefore relies on the stream line coming through the
    // event loop after OpenFile() has returned. The ASSERT below leaves only this function: on a
    // timeout the calling test runs on.
    QSignalSpy shown(&window.Status(), &StreamStatus::Shown);
    window.OpenFile(path);
    ASSERT_TRUE(shown.wait(10000)) << path;
}

// Each test gets a fresh window with its own temporary folder and its own settings, so neither
// recent files nor window geometry pass from one test to the next. Tests drive the window by keys,
// events or direct calls, then read the result back through the small accessors here.
class Everyday : public ::testing::Test {
protected:
    void SetUp() override {
        // Focus, shortcuts and isVisible() mean something only for a window that is really on
        // screen, hence the wait for its exposure before a test body starts.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Panes are found by object name, so memo(1) is the widget called "Memo1". findChild() gives
    // null for an unknown name, and the tests use the result unchecked.
    Pane* memo(int i) { return window.findChild<Pane*>(QString("Memo%1").arg(i)); }
    QAction* action(const char* name) { return window.findChild<QAction*>(name); }
    QString status() { return window.Status().Label()->text(); }
    std::string caption() { return window.Form().Caption; }
    void openAndWait(const std::string& path) { OpenAndWait(window, path); }
    void activate(QWidget& w) { Activate(w); }

    TempDir dir;
    TempSettings settings;
    // Declared last because members are destroyed in reverse order: the window goes first, while
    // the settings it points to and the folder of its files still exist.
    MainWindow window{&settings.qsettings};
};

TEST_F(Everyday, APaneShowsItsScrollBarOnlyWhenItsTextDoesNotFit) {
    // The third case has no space to break at. Unless the pane also wraps inside a word, its 3000
    // letters would bring up the horizontal bar that the loop forbids.
    struct Case { const char* what; std::vector<std::string> lines; bool scrolls; };
    const Case cases[] = {
        {"three lines", {"Titre: un", "Artiste: deux", "Album: trois"}, false},
        {"two hundred lines", std::vector<std::string>(200, "Valeur: quelque chose"), true},
        {"one long word, wrapped", {std::string(3000, 'x')}, true},
    };
    for (const Case& c : cases) {
        window.Form().Memo1.Clear();
        for (const auto& line : c.lines) window.Form().Memo1.Add(line);
        // The lines were added to the form, not to the widget; Sync() carries them over. The
        // events processed next let the layout settle, since a scroll bar's visibility is decided
        // there.
        window.Sync();
        QCoreApplication::processEvents();
        EXPECT_EQ(memo(1)->verticalScrollBar()->isVisible(), c.scrolls) << c.what;
        EXPECT_FALSE(memo(1)->horizontalScrollBar()->isVisible()) << c.what;
        // The last line can be brought into view.
        memo(1)->verticalScrollBar()->setValue(memo(1)->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        // cursorRect() is relative to the viewport, so a top of at least 0 and a bottom within the
        // viewport's height mean that the last line is wholly in view once the bar is at its
        // maximum.
        QTextCursor end(memo(1)->document());
        end.movePosition(QTextCursor::End);
        const QRect shown = memo(1)->cursorRect(end);
        EXPECT_GE(shown.top(), 0) << c.what;
        EXPECT_LE(shown.bottom(), memo(1)->viewport()->height()) << c.what;
    }
}

TEST_F(Everyday, KeyboardReachesTheMenusAndThePanes) {
    activate(window);
    // Alt+O runs "Ouvrir" by its mnemonic.
    int dialogs = 0;
    {
        // The comparison adds 1 for the expected dialog and 0 for another one, so the count is 1
        // only if "OpenDialog1" opened exactly once. The braces end the watch before the menu part
        // of the test.
        ModalWatcher watch([&](QWidget* w) { dialogs += w->objectName() == "OpenDialog1"; });
        QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    }
    EXPECT_EQ(dialogs, 1);
    // F10 opens the menus.
    activate(window);
    QTest::keyClick(&window, Qt::Key_F10);
    // The popup is asked for right after the key press, with no waiting: F10 has to open the first
    // menu within the handling of the key itself.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), "MenuFichier");
    // An open popup takes the keyboard, so it is closed before the Tab keys are tried.
    static_cast<QMenu*>(popup)->close();
    // Tab goes from pane to pane.
    memo(1)->setFocus();
    QTest::keyClick(memo(1), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), memo(2));
    QTest::keyClick(memo(2), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), memo(3));
    EXPECT_EQ(window.minimumSize(), QSize(kMinimumWidth, kMinimumHeight));
    // A step before any file says what to do.
    window.StepFile(+1);
    EXPECT_EQ(status(), "Aucun fichier ouvert : ouvrez-en un d'abord (Ctrl+O).");
}

TEST_F(Everyday, OuvrirStillRunsOnAClick) {
    int dialogs = 0;
    ModalWatcher watch([&](QWidget* w) { dialogs += w->objectName() == "OpenDialog1"; });
    QAction* ouvrir = action("Ouvrir1");
    // actionGeometry() is in the menu bar's own coordinates, the same that mouseClick() expects
    // for that widget, so the centre needs no mapping.
    QTest::mouseClick(window.menuBar(), Qt::LeftButton, {}, window.menuBar()->actionGeometry(ouvrir).center());
    EXPECT_EQ(dialogs, 1);
}

TEST_F(Everyday, ShortcutsWorkFromThePictureWindowAndEscapeHidesIt) {
    {
        ModalWatcher boxes;
        window.OpenFile(dir.write("un.mp3", TaggedFile("Un")));
    }
    // One pixel with its three colour bytes is the smallest picture that can be shown. It replaces
    // whatever the opened file gave, so the test does not depend on a cover in that file.
    TBitmap bitmap;
    bitmap.Width = 1;
    bitmap.Height = 1;
    bitmap.Rgb = {1, 2, 3};
    window.Form().Form2.SetPicture(bitmap);
    window.Form().Form2.Show();
    window.Sync();
    PictureWindow& picture = window.Picture();
    ASSERT_TRUE(picture.isVisible());
    // Shortcuts go to the active window. Making the picture window active is what shows that the
    // keys work from there and not just from the main window.
    activate(picture);

    struct Case { Qt::Key key; Qt::KeyboardModifiers modifiers; const char* opens; };
    const Case cases[] = {
        {Qt::Key_O, Qt::ControlModifier, "OpenDialog1"},
        {Qt::Key_F1, Qt::NoModifier, "About"},
        {Qt::Key_S, Qt::ControlModifier, "SaveDialog"},
    };
    for (const Case& c : cases) {
        // Every dialog name is collected, not just the expected one, so a key that opened two
        // dialogs, or opened another one first, fails the comparison with a one-element list.
        std::vector<QString> opened;
        {
            ModalWatcher watch([&](QWidget* w) { opened.push_back(w->objectName()); });
            QTest::keyClick(&picture, c.key, c.modifiers);
        }
        EXPECT_EQ(opened, std::vector<QString>{c.opens}) << c.opens;
        // The dialog took the activation; without this the next key of the table might not reach
        // the picture window's shortcuts.
        activate(picture);
    }
    // Emptied first, so that the text found afterwards can only come from this key press.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&picture, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), window.ReportText(false));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Fichier : "));
    // Alt+→ at the end of the folder says so on the status line, before the
    // line of the file shown.
    QTest::keyClick(&picture, Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(status().startsWith("Pas de fichier suivant dans ce dossier. · Durée exacte : ")) << status().toStdString();

    QTest::keyClick(&picture, Qt::Key_Escape);
    EXPECT_FALSE(picture.isVisible());
    // With the picture window hidden, the main window is made active again so that Ctrl+Q is tried
    // from there.
    activate(window);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Everyday, CopiedAndSavedReportsAreWhatTheReportCommandPrints) {
    const std::string tiny = dir.write("court.mp3", Bytes{0xFF, 0xFB});  // fails: an error report
    for (const std::string& file : {std::string(SONDEUR_SAMPLES "/sample.mp3"), std::string(SONDEUR_SAMPLES "/sample.wma"),
                                    std::string(SONDEUR_TEST_DATA "/stream/junk.mp3"), tiny}) {
        SCOPED_TRACE(file);
        // One after another in the same window: nothing of the file before
        // is in the report of the next.
        ModalWatcher boxes;
        // The wait matters because the expected text is made with "--stream": a report taken
        // earlier would lack the stream's part. It holds for the two-byte file too, whose stream
        // line must be announced although the file fails.
        openAndWait(file);
        const QString path = QString::fromStdString(file);
        const std::string text = Dump({"--stream", path});
        ASSERT_FALSE(text.empty());
        window.CopyReport();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
        // An empty string from SaveReport() means success; otherwise it returns the message that
        // explains the failure.
        EXPECT_EQ(window.SaveReport(dir.path() + "/rapport.txt"), "");
        EXPECT_EQ(ReadText(dir.path() + "/rapport.txt"), text);
        // JSON by the extension, whatever its letter case.
        EXPECT_EQ(window.SaveReport(dir.path() + "/rapport.JSON"), "");
        EXPECT_EQ(ReadText(dir.path() + "/rapport.JSON"), Dump({"--json", "--stream", path}));
    }
}

// The entries of the context menu that the widget opens, which is closed again.
QStringList ContextMenuOf(QWidget* widget) {
    QStringList entries;
    // A menu run by exec() keeps sendEvent() from returning until it closes, so the entries have
    // to be read from inside that nested loop. The timer, started before the event is sent, does
    // this and then closes the menu.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The menu may not be up at the first tick; the timer repeats every 5 ms, so the next tick
        // tries again.
        if (!menu) return;
        // Qt may put the shortcut after a tab and mark the mnemonic with "&". Both are dropped, so
        // "&Copier\tCtrl+C" becomes "Copier" and the tests compare plain words.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) entries << a->text().section('\t', 0, 0).remove('&');
        menu->close();
    });
    closer.start();
    // The event carries the same point twice, in the widget's coordinates and in the screen's, as
    // a real one would.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(widget, &event);
    return entries;
}

TEST_F(Everyday, TheContextMenusOfferTheReportAndTheCover) {
    ModalWatcher boxes;
    window.OpenFile(SONDEUR_SAMPLES "/sample.mp3");
    const QStringList pane = ContextMenuOf(memo(2));
    EXPECT_TRUE(pane.contains("Copier")) << pane.join('|').toStdString();
    // Only the last two entries are fixed. Those before them come from the text widget's own menu
    // and may vary, which is why "Copier" is merely looked for.
    EXPECT_EQ(pane.mid(pane.size() - 2), QStringList({"Copier le rapport", "Enregistrer le rapport…"}))
        << pane.join('|').toStdString();
    EXPECT_EQ(ContextMenuOf(&window.Picture()), QStringList{"Enregistrer l'image…"});
}

TEST_F(Everyday, BeforeItsStreamIsKnownTheReportIsThatOfThePlainCommand) {
    ModalWatcher boxes;
    window.OpenFile(SONDEUR_SAMPLES "/sample.mp3");
    // How fast the stream is walked depends on the machine. If it is already known, the report
    // rightly holds more than the plain command prints, and there is nothing left to compare.
    if (window.Status().Known()) GTEST_SKIP() << "the walk ended before the report was read";
    EXPECT_EQ(window.ReportText(false), Dump({SONDEUR_SAMPLES "/sample.mp3"}));
}

TEST_F(Everyday, TheSavedCoverIsTheReportCommandsPicture) {
    ModalWatcher boxes;
    EXPECT_FALSE(action("EnregistrerImage")->isEnabled());
    window.OpenFile(SONDEUR_SAMPLES "/sample.mp3");
    ASSERT_TRUE(action("EnregistrerImage")->isEnabled());
    // The picture window holds the same QAction object as the main window, so its enabled state is
    // shared and cannot differ between the two.
    ASSERT_TRUE(window.Picture().actions().contains(action("EnregistrerImage")));
    EXPECT_EQ(window.SavePicture(dir.path() + "/pochette.png"), "");
    // Run for the file it writes; the printed text is ignored. If it wrote nothing, the comparison
    // with "attendue.png" below would fail.
    Dump({"--save-picture", QString::fromStdString(dir.path() + "/attendue.png"), SONDEUR_SAMPLES "/sample.mp3"});
    const auto saved = ReadWholeFile(dir.path() + "/pochette.png");
    // Two empty files would be equal too, so the size is checked on its own.
    EXPECT_GT(saved.size(), 8u);
    EXPECT_EQ(saved, ReadWholeFile(dir.path() + "/attendue.png"));
    struct stat s {};
    ASSERT_EQ(::stat((dir.path() + "/pochette.png").c_str(), &s), 0);
    // umask() can be read only by setting it, so it is set to 0 for a moment and put back on the
    // next line. With a mask of 022 the picture must have 0666 & ~022 = 0644; a file left with the
    // 0600 of a private temporary file would fail.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(s.st_mode & 0777, 0666 & ~mask);
}

TEST_F(Everyday, AFailedSaveSaysWhyAndLeavesEverythingAsItWas) {
    ModalWatcher boxes;
    openAndWait(SONDEUR_SAMPLES "/sample.mp3");
    // Boxes from the opening are forgotten, so the list compared at the end holds those of the
    // four saves alone.
    boxes.texts.clear();
    const std::string old = "ancien rapport";
    const std::string kept = dir.write("rapport.txt", std::vector<uint8_t>(old.begin(), old.end()));
    // A disk that fills up: no file may grow past a few bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // The copy keeps the hard limit and lowers just the soft one, which an unprivileged process
    // may raise again afterwards.
    rlimit small = before;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string full = window.SaveReport(kept);
    const std::string fullPicture = window.SavePicture(dir.path() + "/pochette.png");
    // The limit holds for the whole process, the test's own output to a file included, so it is
    // lifted before anything is checked. That is why the messages are stored first and compared
    // later.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    const std::string missing = window.SaveReport(dir.path() + "/nulle part/rapport.txt");
    // /proc accepts no new file even from root, whereas a folder merely made read-only would not
    // stop a test run as root.
    const std::string noNewFiles = window.SaveReport("/proc/rapport.txt");

    EXPECT_EQ(full, "Le rapport n'a pas pu être enregistré dans « " + kept + " » : le fichier serait trop grand.");
    EXPECT_EQ(fullPicture, "L'image n'a pas pu être enregistrée dans « " + dir.path() +
                               "/pochette.png » : le fichier serait trop grand.");
    EXPECT_EQ(missing, "Le rapport n'a pas pu être enregistré dans « " + dir.path() +
                           "/nulle part/rapport.txt » : le dossier n'existe pas.");
    EXPECT_EQ(noNewFiles,
              "Le rapport n'a pas pu être enregistré dans « /proc/rapport.txt » : le dossier n'accepte pas de nouveaux fichiers.");
    // Each message is both returned and shown in a box, once per failed save and in the order of
    // the calls.
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{full, fullPicture, missing, noNewFiles}));
    // The earlier report survives the failed save whole, so the new text cannot have been written
    // straight over it.
    EXPECT_EQ(ReadText(kept), "ancien rapport");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"rapport.txt"});  // nothing half-written left
    EXPECT_EQ(caption(), SONDEUR_SAMPLES "/sample.mp3");
}

TEST(FolderOrder, SortsAsAFrenchReaderWouldWithNumbersByValue) {
    // Byte order would fail here in several ways: "10" before "2", "Zorro" before "b", "Été" after
    // all the plain letters. "caf\xE9" is not valid UTF-8, yet it must neither be lost nor
    // altered, and has to sort as "café", between "c" and "ecole".
    std::vector<std::string> names = {"b.mp3", "A.mp3", "Été.mp3", "10 x.mp3", "2 x.mp3", "c.MP3",
                                      "ecole.mp3", "Zorro.mp3", "zèbre.mp3", "caf\xE9.mp3"};
    SortAsFolder(names);
    EXPECT_EQ(names, (std::vector<std::string>{"2 x.mp3", "10 x.mp3", "A.mp3", "b.mp3", "c.MP3", "caf\xE9.mp3",
                                               "ecole.mp3", "Été.mp3", "zèbre.mp3", "Zorro.mp3"}));
}

TEST_F(Everyday, AltArrowsStepThroughTheFolderInItsOrder) {
    // Written in the order the steps must follow: 1, 2 and 10 by value, then letters whatever
    // their case or accent. The mixed extensions check that upper case and the WMA family count as
    // files to step to.
    const std::vector<std::string> order = {"01 Début.mp3", "2 suite.MP3", "10 fin.mp2", "b.wma", "Été.mp3", "zèbre.WMV"};
    for (const auto& name : order) {
        // The lower-cased suffix picks the sample to copy, so "zèbre.WMV" is filled from
        // "sample.wmv".
        const std::string kind = QFileInfo(QString::fromStdString(name)).suffix().toLower().toStdString();
        if (kind == "wma" || kind == "wmv")
            std::filesystem::copy_file(SONDEUR_SAMPLES "/sample." + kind, dir.path() + "/" + name);
        else
            dir.write(name, TaggedFile("x"));
    }
    // Neighbours that must be passed over. The text and the image hold the same bytes as the
    // songs, so the name decides, and a folder is no song even when its name ends in ".mp3".
    dir.write("notes.txt", TaggedFile("x"));
    dir.write("image.jpg", TaggedFile("x"));
    std::filesystem::create_directory(dir.path() + "/dossier.mp3");
    ModalWatcher boxes;
    window.OpenFile(dir.path() + "/" + order[0]);
    activate(window);
    std::vector<std::string> seen = {caption()};
    for (size_t i = 1; i < order.size(); ++i) {
        activate(window);  // the cover's window may have come in front
        QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
        seen.push_back(caption());
    }
    activate(window);
    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);  // the end: the window stays
    EXPECT_EQ(caption(), dir.path() + "/" + order.back());
    EXPECT_TRUE(status().startsWith("Pas de fichier suivant dans ce dossier. · fichier 6 sur 6 · ")) << status().toStdString();
    std::vector<std::string> expected;
    for (const auto& name : order) expected.push_back(dir.path() + "/" + name);
    EXPECT_EQ(seen, expected);
    // The refused step at the end must not have moved the place: from the sixth file, one step
    // back is the fifth, at index 6 - 2 = 4.
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(caption(), expected[order.size() - 2]);
    // The file shown vanished: its place in the order still counts.
    std::filesystem::remove(expected[order.size() - 2]);
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(caption(), expected[order.size() - 3]);
    // The streamed text is evaluated only when the check fails, that is when a box was seen;
    // front() is therefore not called on the empty list.
    EXPECT_EQ(boxes.seen, 0) << boxes.texts.front();
}

TEST_F(Everyday, StepsIntoAFolderThatWentAwaySayWhyAndKeepTheWindow) {
    // A folder apart from the fixture's own, since the test removes it whole.
    TempDir album;
    const std::string first = album.write("un.mp3", TaggedFile("Un"));
    ModalWatcher boxes;
    window.OpenFile(first);
    std::filesystem::remove_all(album.path());
    window.StepFile(+1);
    // The list holds exactly one box: a single step into the lost folder complains once.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Le dossier « " + album.path() +
                                                    " » ne peut pas être lu : le dossier n'existe pas."});
    EXPECT_EQ(caption(), first);
    EXPECT_TRUE(memo(1)->Text().startsWith("Titre: Un"));
}

TEST_F(Everyday, DroppedFilesBecomeTheListThatTheStepsWalk) {
    const std::vector<std::string> files = {dir.write("c.mp3", TaggedFile("C")), dir.write("a.mp3", TaggedFile("A")),
                                            dir.write("b.mp3", TaggedFile("B"))};
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
    // The list becomes c, the web address, a, b. The address must be left out without disturbing
    // the rest, hence the "3 fichiers" in the status line and a.mp3 as the second.
    urls.insert(1, QUrl("https://example.org/x.mp3"));
    data->setUrls(urls);
    // The events below are sent to the native window, so the point is mapped from the pane to the
    // window. Going through the window handle lets Qt find the widget under the pointer, as in a
    // real drag over a pane.
    const QPoint at = memo(2)->mapTo(&window, QPoint(20, 20));
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(status(), "Déposez pour ouvrir « c.mp3 » puis parcourir les 3 fichiers (Alt+→)");
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &dropped);
    QCoreApplication::processEvents();
    delete data;

    ModalWatcher boxes;
    EXPECT_EQ(caption(), files[0]);  // the first, as a single drop opens it
    EXPECT_TRUE(status().startsWith("fichier 1 sur 3 · ")) << status().toStdString();
    window.StepFile(+1);
    EXPECT_EQ(caption(), files[1]);  // the order of the drop, not of the folder
    EXPECT_TRUE(status().startsWith("fichier 2 sur 3 · ")) << status().toStdString();
    // The third of the list disappears while the second is shown. The step takes it off the list
    // and stays where it was, so "2 sur 3" turns into "2 sur 2".
    std::filesystem::remove(files[2]);
    window.StepFile(+1);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Le fichier « " + files[2] +
                                                    " » n'existe plus : il est retiré de la liste des fichiers déposés."});
    EXPECT_EQ(caption(), files[1]);
    EXPECT_TRUE(status().startsWith("fichier 2 sur 2 · ")) << status().toStdString();
    window.StepFile(-1);
    EXPECT_EQ(caption(), files[0]);
    // Opening a file ends the list.
    window.OpenFile(files[1]);
    EXPECT_FALSE(status().startsWith("fichier")) << status().toStdString();
}

TEST_F(Everyday, TheListPlaceIsThatOfTheFileShownAfterARefusedOne) {
    const std::vector<std::string> files = {dir.write("a.mp3", TaggedFile("A")), dir.write("b.ogg", TaggedFile("B")),
                                            dir.write("c.mp3", TaggedFile("C"))};
    ModalWatcher boxes;
    // The refused file comes first, so nothing of the list is on show yet, but the list is kept:
    // the next step goes to its second entry, and the count still includes the refused one.
    window.OpenFiles({files[1], files[0], files[2]});
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Fichier différent de MP1, 2 ou 3"});
    EXPECT_FALSE(status().startsWith("fichier")) << status().toStdString();  // none of the list is shown
    window.StepFile(+1);
    EXPECT_EQ(caption(), files[0]);
    EXPECT_TRUE(status().startsWith("fichier 2 sur 3 · ")) << status().toStdString();

    window.OpenFiles(files);
    // The place the steps have reached and the place of the file shown part here. The walk is now
    // at the second entry while the window and the status line stay at the first, so the next step
    // goes to the third instead of trying the refused file again.
    window.StepFile(+1);  // refused: the window still shows the first
    EXPECT_EQ(caption(), files[0]);
    EXPECT_TRUE(status().startsWith("fichier 1 sur 3 · ")) << status().toStdString();
    window.StepFile(+1);  // the steps go on past the refused one
    EXPECT_EQ(caption(), files[2]);
    EXPECT_TRUE(status().startsWith("fichier 3 sur 3 · ")) << status().toStdString();
}

// ".mpg" has no digit after ".MP": refused before it is read, the file
// leaves the window and its report as they were, whatever name it has.
TEST_F(Everyday, AFileRefusedByItsExtensionsDigitLeavesTheReportAsItWas) {
    const std::string first = dir.write("a.mp3", TaggedFile("A"));
    const std::string other = dir.write("b.mpg", TaggedFile("B"));
    ModalWatcher boxes;
    // Waiting for the stream line makes the later comparisons sound: arriving after the first
    // copy, it would change both the report and the status line by itself.
    openAndWait(first);
    window.CopyReport();
    const QString report = QGuiApplication::clipboard()->text();
    const QString line = status();
    window.OpenFile(other);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Type de fichier incorrect " + other});
    EXPECT_EQ(caption(), first);
    window.CopyReport();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), report);
    EXPECT_EQ(status(), line);
}

TEST_F(Everyday, WhileABoxOfTheNextFileIsUpTheStatusLineSaysNothingOfThePreviousOne) {
    const std::string first = dir.write("a.mp3", TaggedFile("A"));
    const std::string twoBytes = dir.write("b.mp3", std::vector<uint8_t>{0xFF, 0xFB});
    const std::string refused = dir.write("c.ogg", TaggedFile("C"));
    // Set up before the opening for the same reason as in OpenAndWait(), which cannot be used here
    // because the files are opened as a list.
    QSignalSpy shown(&window.Status(), &StreamStatus::Shown);
    window.OpenFiles({first, refused});
    ASSERT_TRUE(shown.wait(10000));
    const QString before = status();
    ASSERT_TRUE(before.startsWith("fichier 1 sur 2 · Durée exacte : ")) << before.toStdString();
    std::vector<std::string> atTheBox;
    // The status line is read at the moment each box is up. Reading it after the calls would miss
    // what the user sees behind the box.
    ModalWatcher boxes([&](QWidget*) { atTheBox.push_back(status().toStdString()); });
    window.StepFile(+1);  // refused: the window, status line included, stays as it was
    window.OpenFile(twoBytes);  // opens, then fails: its box comes over emptied panes
    // Checked with ASSERT because the two entries read next exist only if both boxes came.
    ASSERT_EQ(boxes.seen, 2);
    EXPECT_EQ(atTheBox[0], before.toStdString());
    EXPECT_EQ(atTheBox[1], "");
    EXPECT_EQ(caption(), twoBytes);
}

TEST_F(Everyday, ADragIsShownAsAcceptedOrRefused) {
    EXPECT_EQ(status(), kStartHint);
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/x.mp3")});
    const QPoint at = memo(1)->mapTo(&window, QPoint(10, 10));
    QDragEnterEvent refused(at, Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(status(), "Dépôt refusé : ce ne sont pas des fichiers de cet ordinateur.");

    QMimeData local;
    // This file is never created: during the drag, a local address is enough for acceptance and
    // for the hint that names it.
    local.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.path() + "/un.mp3"))});
    QDragEnterEvent accepted(at, Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_EQ(status(), "Déposez pour ouvrir « un.mp3 »");
    QDragLeaveEvent leave;
    // Leaving without a drop must bring back the text that stood there before the drag, not leave
    // the line empty.
    QCoreApplication::sendEvent(window.windowHandle(), &leave);
    EXPECT_EQ(status(), kStartHint);
}

TEST_F(Everyday, TheStatusLineIsCutWithItsWholeTextInTheTooltip) {
    window.resize(kMinimumWidth, 284);
    QCoreApplication::processEvents();
    StatusLabel* line = window.Status().Label();
    // Four repeats make the text far longer than the narrowest window can show, so cutting it is
    // certain.
    const QString longText = QString("fichier 1 sur 3 · ") + QString("Durée exacte : 3 min 25,432 s · ").repeated(4);
    window.Status().ShowNotice(longText, true);
    EXPECT_TRUE(line->Elided());
    EXPECT_EQ(line->toolTip(), longText);
    EXPECT_LE(line->geometry().right(), window.centralWidget()->width());
    // What is painted ends with the ellipsis, inside the line.
    const QImage painted = line->grab().toImage();
    EXPECT_EQ(painted.width(), line->width());
    // A short notice in the same label has to undo the cut state left by the long one.
    window.Status().ShowNotice("court", true);
    EXPECT_FALSE(line->Elided());
}

TEST(RecentFilesKept, AcrossARestartNewestFirstAndMissingOnesGreyed) {
    TempDir dir;
    TempSettings settings;
    std::vector<std::string> files;
    // Twelve files against the ten entries expected below, so the oldest must fall out.
    for (int i = 0; i < 12; ++i) files.push_back(dir.write("f" + std::to_string(i) + ".mp3", TaggedFile("x")));
    {
        ModalWatcher boxes;
        MainWindow window(&settings.qsettings);
        window.show();
        for (const auto& f : files) window.OpenFile(f);
        window.OpenFile(files[5]);  // again: it comes first, once
        window.OpenFile(dir.path() + "/absent.mp3");  // never opened: not kept
        window.move(120, 90);
        window.resize(700, 320);
        window.close();
    }
    std::filesystem::remove(files[10]);
    // A second settings object and a second window on the same INI file stand for the restart; the
    // first window is already closed and destroyed.
    QSettings reread(QString::fromStdString(settings.file), QSettings::IniFormat);
    MainWindow window(&reread);
    // After f0 to f11 the newest is f11; opening f5 again moves it to the front without a second
    // entry. Ten places then hold 5, 11, 10, 9, 8, 7, 6, 4, 3, 2, and f1 and f0 are dropped.
    const std::vector<std::string> expected = {files[5], files[11], files[10], files[9], files[8],
                                               files[7], files[6], files[4], files[3], files[2]};
    EXPECT_EQ(window.Recent().Paths(), expected);
    EXPECT_EQ(window.size(), QSize(700, 320));
    // A menu sends this signal when it is about to open. Sending it by hand brings the entries up
    // to date without a popup on screen.
    emit window.RecentMenu().aboutToShow();
    const QList<QAction*> entries = window.RecentMenu().actions();
    ASSERT_GE(entries.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // The file name is cut out of the path: for ".../f11.mp3", two characters after the last
        // "/f" starts "11.mp3", and the "f" is put back in front. The entry need only contain it.
        EXPECT_TRUE(entries[i]->text().contains(QString::fromStdString("f" + expected[i].substr(expected[i].rfind("/f") + 2))))
            << entries[i]->text().toStdString();
        // Index 2 is f10, the file removed above. It stays in the list but cannot be chosen.
        EXPECT_EQ(entries[i]->isEnabled(), i != 2) << i;
    }
    ModalWatcher boxes;
    // Choosing an entry opens its file, which also moves it from second place to first.
    entries[1]->trigger();
    EXPECT_EQ(window.Form().Caption, files[11]);
    EXPECT_EQ(window.Recent().Paths().front(), files[11]);
}

TEST(RecentFilesKept, ARelativePathWithTheFolderItWasRelativeTo) {
    TempSettings settings;
    RecentFiles recent(settings.qsettings);
    recent.Add("chanson.mp3");
    // The ".." is kept as written. Folding "album/.." away could name another file if "album" were
    // a symbolic link.
    recent.Add("album/../autre.mp3");
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(recent.Paths(), (std::vector<std::string>{here + "/album/../autre.mp3", here + "/chanson.mp3"}));
}

TEST(About, SaysWhatTheProgramIsAndWhatItIsMadeWith) {
    const QString text = AboutText();
    EXPECT_TRUE(text.startsWith("Sondeur 11.6\n\n"));
    for (const char* part : {"MP3", "WMA", "Qt", "LGPL", "libpng", "libjpeg", "zlib", "stb_image", "nlohmann/json", "MIT"})
        EXPECT_TRUE(text.contains(part)) << part;
    // Its own licence, before those of the libraries.
    const qsizetype own = text.indexOf("GPL), version 3 ou toute version ultérieure");
    // indexOf() gives -1 for a missing text, and -1 would pass the comparison below, so it is
    // ruled out first.
    EXPECT_NE(own, -1);
    EXPECT_LT(own, text.indexOf("Bibliothèques utilisées"));
}

TEST_F(Everyday, TheFileDialogSpeaksFrenchWhateverTheLocale) {
    // 2048 bytes are exactly 2 × 1024, which gives the "2,00 Kio" expected below, with a French
    // decimal comma.
    dir.write("chanson.mp3", Bytes().zeros(2048));
    std::filesystem::create_directory(dir.path() + "/album");
    QStringList row, folderType;
    QList<bool> fits;
    // This runs while the dialog is open and fills the lists declared above. An ASSERT in here
    // leaves only the lambda; the check on the row's size after the call is what then stops the
    // test.
    ModalWatcher dialogs([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* files = dialog->findChild<QFileSystemModel*>();
        dialog->setDirectory(QString::fromStdString(dir.path()));
        // The file system model reads folders in the background. Two rows, the song and the
        // "album" folder, mean that the listing is complete.
        QTRY_VERIFY_WITH_TIMEOUT(files->rowCount(files->index(QString::fromStdString(dir.path()))) == 2, 5000);
        QTest::qWait(100);
        auto* details = dialog->findChild<QAbstractItemView*>("treeView");
        ASSERT_NE(details, nullptr);
        // The rows are read from the view's own model, not from the file system model found above,
        // so the texts compared are those that the user sees.
        QAbstractItemModel* shown = details->model();
        auto* header = qobject_cast<QTreeView*>(details)->header();
        for (int r = 0; r < shown->rowCount(details->rootIndex()); ++r) {
            const QModelIndex name = shown->index(r, 0, details->rootIndex());
            if (name.data().toString() == "chanson.mp3")
                for (int c = 1; c < 4; ++c) {
                    row << shown->index(r, c, details->rootIndex()).data().toString();
                    // Shown whole, not cut by "…".
                    fits << (header->sectionSize(c) > details->fontMetrics().horizontalAdvance(row.back()));
                }
            if (name.data().toString() == "album") folderType << shown->index(r, 2, details->rootIndex()).data().toString();
        }
    });
    // Returns only when the dialog is closed, so the lists are filled by the next line.
    window.Button1Click();
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[0], "2,00 Kio");
    EXPECT_EQ(row[1], "Fichier mp3");
    const QString date = QLocale(QLocale::French, QLocale::France)
                             .toString(QFileInfo(QString::fromStdString(dir.path() + "/chanson.mp3")).lastModified(),
                                       QLocale::ShortFormat);
    EXPECT_EQ(row[2], date);
    // The expected date comes from Qt's French locale, so equality alone would accept whatever
    // that locale yields. The pattern also fixes the form: two-digit day and month, four-digit
    // year, then the time.
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$").match(row[2]).hasMatch()) << row[2].toStdString();
    EXPECT_EQ(folderType, QStringList{"Dossier"});
    EXPECT_EQ(fits, (QList<bool>{true, true, true}));
}

}  // namespace
