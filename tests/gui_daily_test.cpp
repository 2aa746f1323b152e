// The window used day after day: its preferences, the picture window's place
// and its return, geometry on a small screen, wrapping, the dialogs, drops,
// the lists and the small keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>
#include <filesystem>

#include "gui/window/DroppedFiles.h"
#include "gui/library/LibraryModel.h"
#include "gui/library/LibraryView.h"
#include "gui/window/MainWindow.h"
#include "gui/window/Pane.h"
#include "gui/window/PaneSearch.h"
#include "gui/picture/PictureWindow.h"
#include "gui/window/RecentFiles.h"
#include "gui/window/StreamStatus.h"
#include "gui/common/WindowGeometry.h"
#include "support/Images.h"
#include "support/Mp3Builder.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;

namespace {

// Above the default limit, which the message gives as 500Ko, yet accepted under LargePictureBytes
// and UnboundedPictureBytes, so the same cover serves to test both refusal and display.
constexpr size_t kCoverBytes = 1500000;

// Takes the first screen 800 pixels wide and returns null when there is none, so the caller has to
// check before using it.
QScreen* SmallScreen() {
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().width() == 800) return s;
    return nullptr;
}

// Gives a test its own folder, its own settings and a main window already on screen. The helpers
// look widgets up by object name in the current window, so pointers got from them die with it at a
// Restart.
class Daily : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(&settings.qsettings);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // A window on the same settings, as after a restart.
    void Restart() {
        // Closing comes before destroying because the close is what stores the geometry in the
        // settings. The sync then writes pending values out before the second window reads them.
        window->close();
        window.reset();
        settings.qsettings.sync();
        window = std::make_unique<MainWindow>(&settings.qsettings);
        window->show();
        // A failed ASSERT returns from Restart alone; the test that called it would go on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Null when no action bears that name, and callers use the result unchecked, so renaming an
    // action in the window crashes these tests rather than failing them.
    QAction* action(const char* name) { return window->findChild<QAction*>(name); }
    // Panes are numbered from 1, as in Memo1 to Memo3.
    Pane* memo(int i) { return window->findChild<Pane*>(QString("Memo%1").arg(i)); }
    QString status() { return window->Status().Label()->text(); }
    std::string caption() { return window->Form().Caption; }
    // An album of covered tracks, named for their order.
    std::vector<std::string> Album(int tracks, size_t coverBytes) {
        // Track i is named "0i piste.mp3", titled "Ti" and has a cover 30 + i pixels wide, so
        // track 2 is "02 piste.mp3" with a picture 32 wide: a test can tell from the picture which
        // file it came from. The zero is a literal, so name order matches track order up to nine
        // tracks; a tenth, "010 piste.mp3", would sort before "02".
        std::vector<std::string> paths;
        for (int i = 1; i <= tracks; ++i)
            paths.push_back(dir.write("0" + std::to_string(i) + " piste.mp3",
                                      CoveredTrack(PaddedJpeg(30 + i, 20, coverBytes), "T" + std::to_string(i))));
        return paths;
    }

    // Members are destroyed in reverse order: the window goes first, then the settings it was
    // given a pointer to, then the folder. Keep the window last.
    TempDir dir;
    TempSettings settings;
    std::unique_ptr<MainWindow> window;
};

TEST_F(Daily, LargeCoversFollowThePreferencesKeptAcrossARestart) {
    const std::vector<std::string> album = Album(3, kCoverBytes);
    {
        // The designed limit and box by default.
        ModalWatcher boxes;
        // This watcher lives in its own block so that it is gone before the next one takes charge
        // of the preferences dialog.
        window->OpenFile(album[0]);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Image trop grosse > 500Ko"});
        EXPECT_FALSE(window->Picture().isVisible());
    }
    // Set through the dialog, as a user would.
    {
        // The callback gets the open dialog and plays the user. A failed ASSERT inside it leaves
        // the lambda alone, before the accept.
        ModalWatcher dialogs([](QWidget* modal) {
            auto* sizes = modal->findChild<QComboBox*>("TaillePochettes");
            ASSERT_NE(sizes, nullptr);
            EXPECT_EQ(sizes->count(), 3);
            // The second of the three choices, which must come back as LargePictureBytes after the
            // restart.
            sizes->setCurrentIndex(1);
            modal->findChild<QCheckBox*>("MessagesLigneEtat")->setChecked(true);
            static_cast<QDialog*>(modal)->accept();
        });
        action("Preferences")->trigger();
    }
    // Reading the preferences from a new window shows that they went through the settings and not
    // just through the memory of the old one.
    Restart();
    EXPECT_EQ(window->Prefs().pictureBytes, LargePictureBytes);
    EXPECT_TRUE(window->Prefs().messagesInStatusLine);
    ModalWatcher boxes;
    window->OpenFile(album[0]);
    // album[i] is track i + 1, hence the width 30 + i + 1: album[1] must show a picture 32 wide. A
    // picture left over from the previous file would have the wrong width.
    for (size_t i = 1; i < album.size(); ++i) {
        window->StepFile(+1);
        EXPECT_EQ(caption(), album[i]);
        EXPECT_EQ(window->Picture().Image().width(), 30 + int(i) + 1);
        EXPECT_TRUE(window->Picture().isVisible());
        EXPECT_TRUE(memo(2)->Text().contains("Type de image : image/jpeg")) << memo(2)->Text().toStdString();
    }
    // The same cover that raised a box under the default limit now raises none.
    EXPECT_EQ(boxes.seen, 0);
}

TEST(PreferencesFile, HandEditedLimitsBroughtBackToSoundOnes) {
    struct Case { const char* stored; int32_t limit; };
    // The values are strings, as they are in a settings file edited by hand. A sound limit such as
    // 1000 is kept; zero, a negative number and a word fall back to MaxPictureBytes; 99999999999,
    // too large for an int32_t, becomes UnboundedPictureBytes.
    const Case cases[] = {
        {"16777216", LargePictureBytes}, {"1000", 1000},  {"0", MaxPictureBytes},
        {"-5", MaxPictureBytes},         {"beaucoup", MaxPictureBytes}, {"99999999999", UnboundedPictureBytes},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, so that no stored value reaches the next one.
        TempSettings settings;
        settings.qsettings.setValue("preferences/taille-pochettes", c.stored);
        EXPECT_EQ(Preferences::Load(settings.qsettings).pictureBytes, c.limit) << c.stored;
    }
}

TEST_F(Daily, MessagesInTheStatusLineStopNothing) {
    Preferences prefs;
    prefs.messagesInStatusLine = true;
    // The picture limit stays at its default here, so the album's covers are still too large and
    // their message has to go somewhere.
    window->SetPreferences(prefs);
    const std::vector<std::string> album = Album(2, kCoverBytes);
    const std::string refused = dir.write("notes.ogg", TaggedFile("x"));
    ModalWatcher boxes;
    window->OpenFile(album[0]);
    // The message goes before the usual status text, separated by a dot, and closes the tooltip on
    // a line of its own.
    EXPECT_TRUE(status().startsWith("Image trop grosse > 500Ko · ")) << status().toStdString();
    EXPECT_TRUE(window->Status().Label()->toolTip().endsWith("\nImage trop grosse > 500Ko"));
    // The report keeps what the boxes would have said.
    EXPECT_NE(window->ReportText(false).find("Image trop grosse > 500Ko"), std::string::npos);
    // A refused cover does not stop the walk through the folder: the next file opens as usual.
    window->StepFile(+1);
    EXPECT_EQ(caption(), album[1]);
    window->OpenFile(refused);  // refused: said on the line, the window as it was
    // An exact match, unlike the check on the cover: a refused file leaves nothing else on the
    // line.
    EXPECT_EQ(status(), "Fichier différent de MP1, 2 ou 3");
    EXPECT_EQ(caption(), album[1]);
    // A step that cannot be made says why on the line too.
    const std::string gone = dir.write("parti.mp3", TaggedFile("p"));
    // The second file must still exist when the list is made and be gone when the step reaches it,
    // hence the removal between the two calls.
    window->OpenFiles({album[0], gone}, ListOrigin::Drop);
    std::filesystem::remove(gone);
    window->StepFile(+1);
    EXPECT_TRUE(status().startsWith(QString::fromStdString("Le fichier « " + gone + " » n'existe plus"))) << status().toStdString();
    EXPECT_EQ(boxes.seen, 0);
}

// PlaceBeside works on rectangles alone, so the screens here are plain numbers and the test needs
// no window.
TEST(PicturePlace, BesideTheMainWindowWhereTheScreenHasRoom) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(260, 262);
    const QPoint designed(182, 122);
    struct Case { const char* what; QRect main; QRect expected; };
    // The places are tried in order: designed, left, right, below, then a corner. With the main
    // window at x = 274, the left gives 274 - 8 - 260 = 6, which fits. At x = 100 it would be
    // -168, so the picture goes right, to 776. With a window 1400 wide the right would end at
    // 1768, past 1600, so it goes below, to 79 + 318 + 8 = 405. On the 800 x 600 screen the top is
    // 413, which leaves 600 - 413 = 187 of the 262 pixels of height.
    const Case cases[] = {
        {"away from it: the designed place", QRect(500, 400, 668, 318), QRect(designed, size)},
        {"over it: to its left, near its place", QRect(274, 79, 668, 318), QRect(274 - 8 - 260, 79, 260, 262)},
        {"no room left: to its right", QRect(100, 79, 668, 318), QRect(100 + 668 + 8, 79, 260, 262)},
        {"no room beside: below", QRect(100, 79, 1400, 318), QRect(100, 79 + 318 + 8, 260, 262)},
        // An 800 x 600 screen whose width the main window fills: smaller, below it.
        {"short room: smaller below", QRect(0, 99, 800, 306), QRect(0, 413, 260, 187)},
        // No room beside it: over its least used corner, that of the first pane's bottom.
        {"no room anywhere: its bottom left corner, above the status line", QRect(0, 0, 1600, 1000),
         QRect(0, 1000 - kStatusLineRoom - 262, 260, 262)},
        {"a small screen filled: smaller in that corner", QRect(0, 0, 600, 300),
         QRect(0, 300 - kStatusLineRoom - 138, 200, 138)},
    };
    for (const Case& c : cases) {
        // The width of the main window selects the screen of the case: 800 stands for the 800 x
        // 600 one, 600 for a screen the window fills exactly, and the rest use the 1600 x 1000
        // one. A new case with either width gets that screen too.
        const QRect available = c.main.width() == 800 ? QRect(0, 0, 800, 600) : c.main.width() == 600 ? c.main : screen;
        EXPECT_EQ(PlaceBeside(c.main, size, designed, available), c.expected) << c.what;
    }
}

TEST_F(Daily, ThePictureWindowSaysWhatItShowsNeverHidesThePanesAndComesBack) {
    Preferences prefs;
    // Without this the cover would be refused and the picture window would stay hidden.
    prefs.pictureBytes = UnboundedPictureBytes;
    window->SetPreferences(prefs);
    const std::string track = Album(1, kCoverBytes).front();
    // The main window has to be active beforehand, or the later check that it kept the keyboard
    // would prove nothing.
    Activate(*window);
    window->OpenFile(track);
    PictureWindow& picture = window->Picture();
    ASSERT_TRUE(picture.isVisible());
    EXPECT_EQ(picture.windowTitle(), "Image");
    // The blank between groups of digits depends on Qt's locale data, so the expected text is
    // built with QLocale instead of being typed.
    const QString bytes = QLocale(QLocale::French, QLocale::France).toString(1500000);  // with its thin blanks
    EXPECT_EQ(picture.toolTip(), "« 01 piste.mp3 » : 31 × 20, " + bytes + " octets");
    // Frames are compared, title bars included, so that not even a border covers the panes.
    EXPECT_FALSE(picture.frameGeometry().intersects(window->frameGeometry()));
    // Activation comes through the event loop; checking at once would miss a picture window that
    // takes the focus a moment later.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), window.get());  // the keys stay with the panes

    QTest::keyClick(window.get(), Qt::Key_Escape);  // from the main window too
    EXPECT_FALSE(picture.isVisible());
    // Brings the hidden picture back without opening the file again.
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(picture.isVisible());

    // Shift+F10 opens its context menu.
    Activate(picture);
    QStringList entries;
    // Armed before the key is pressed, because a menu that runs its own event loop would hold
    // keyClick until it closes. The timer then fires inside that loop, reads the entries and
    // closes the menu. If no menu shows, the list stays empty and the comparison below fails.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) entries << a->text();
            menu->close();
        }
    });
    QTest::keyClick(&picture, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(entries, QStringList{"Enregistrer l'&image…"});

    // Where the user puts it, it opens again after a restart.
    picture.move(900, 600);
    picture.resize(300, 280);
    // Lets the move and the resize take effect. The position is then read back rather than
    // assumed, since the window system may adjust it.
    QCoreApplication::processEvents();
    const QPoint placed = picture.pos();
    Restart();
    // No file has been opened since the restart, so place and size can come from the settings
    // alone.
    window->Picture().ShowAgain();
    EXPECT_EQ(window->Picture().pos(), placed);
    EXPECT_EQ(window->Picture().size(), QSize(300, 280));
}

TEST(Geometry, ClampedInsideTheAvailableArea) {
    // A screen that starts at x = 1600, as one to the right of another does, which catches a clamp
    // that takes the left edge for zero. Its right edge is 2400, so a frame 668 wide asked for at
    // 2100 moves to 2400 - 668 = 1732. A frame of 1400 x 900 is cut down to the full 800 x 600.
    const QRect screen(1600, 0, 800, 600);
    struct Case { QRect frame, expected; };
    const Case cases[] = {
        {{1700, 50, 400, 300}, {1700, 50, 400, 300}},   // inside: untouched
        {{2100, 79, 668, 318}, {1732, 79, 668, 318}},   // past the right edge
        {{1500, -40, 1400, 900}, {1600, 0, 800, 600}},  // larger than the screen
    };
    for (const Case& c : cases) EXPECT_EQ(ClampedTo(c.frame, screen), c.expected);
}

TEST_F(Daily, AGeometryKeptOnALargeScreenOpensWholeOnASmallOneAndIsNotOverwritten) {
    QScreen* small = SmallScreen();
    ASSERT_NE(small, nullptr) << "the tests' second screen";
    // The window starts on the small screen but runs past its edge: 300 + 1200 is far more than
    // 800.
    window->move(small->geometry().left() + 300, 100);
    window->resize(1200, 900);  // a user's size, larger than that screen
    QCoreApplication::processEvents();
    window->close();
    // Closing is what stored this rectangle. The assertion after it makes sure the oversized
    // geometry was kept as the user left it, or the restart would have nothing to shrink.
    const QRect kept = settings.qsettings.value("fenetre/geometrie-cadre").toRect();
    ASSERT_EQ(kept, QRect(small->geometry().left() + 300, 100, 1200, 900));

    Restart();
    QTest::qWait(400);  // until the window has settled
    // The whole frame has to be inside the available area, which leaves out panels and docks.
    EXPECT_TRUE(small->availableGeometry().contains(window->frameGeometry())) << window->frameGeometry().x();
    // As large as it fits, less the guess of a frame made before it showed.
    EXPECT_GT(window->frameGeometry().width(), small->availableGeometry().width() - 40);
    EXPECT_GT(window->frameGeometry().height(), small->availableGeometry().height() - 40);
    window->close();  // the user did nothing: the kept geometry stays
    // The shrunken frame was the window's own doing, so saving it would lose the user's size for
    // good on the large screen.
    EXPECT_EQ(settings.qsettings.value("fenetre/geometrie-cadre").toRect(), kept);
}

// Where the pane breaks each line it shows.
QStringList ShownLines(Pane* pane) {
    // Goes through the text blocks and, within them, through the lines their layouts made; line
    // positions count from the start of the block. A block not laid out yet has no lines, so
    // process events after a resize before calling this.
    QStringList lines;
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next())
        for (int i = 0; i < b.layout()->lineCount(); ++i)
            lines << b.text().mid(b.layout()->lineAt(i).textStart(), b.layout()->lineAt(i).textLength());
    return lines;
}

TEST_F(Daily, LongValuesWrapBetweenWordsAndCopyAsTheyAre) {
    const std::string value = "TIT2 : Les éèêàùç de la forêt enchantée, première partie « éè » / « êàùç » n°6 et la suite";
    // The text goes into the form's memo first and reaches the pane on Sync.
    window->Form().Memo2.Clear();
    window->Form().Memo2.Add(value);
    window->Sync();
    // Several widths make the breaks fall at different words, so that the quotes, the slash and
    // the accented words come near the edge in turn.
    for (int width : {450, 520, 600, 700, 800, 900}) {
        window->resize(width, 284);
        QCoreApplication::processEvents();
        const QStringList lines = ShownLines(memo(2));
        // With a single line the loop below would check nothing and pass.
        ASSERT_GT(lines.size(), 1) << width;
        for (int i = 1; i < lines.size(); ++i) {
            SCOPED_TRACE(std::to_string(width) + ": " + lines[i].toStdString());
            EXPECT_FALSE(lines[i].startsWith(' '));
            EXPECT_FALSE(lines[i].startsWith(QString::fromUtf8("»")));  // a mark stays with its word
            EXPECT_FALSE(lines[i - 1].endsWith(QString::fromUtf8("« ")));
            // A break at a space leaves that space at the end of the upper line, so letters on
            // both sides mean that a word was cut.
            EXPECT_FALSE(lines[i - 1].back().isLetter() && lines[i].front().isLetter());  // no word cut that fits
        }
    }
    // Wrapping must stay a matter of display: neither the text nor the copy may gain a line break.
    EXPECT_EQ(memo(2)->Text().toStdString(), value);
    memo(2)->selectAll();
    memo(2)->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), value);

    // A value longer than a paragraph of the pane goes on between words too.
    std::string lyrics = "USLT : ";
    while (lyrics.size() < 3 * Pane::kParagraphBytes) lyrics += "paroles éèêàùç « refrain » ";
    window->Form().Memo2.Clear();
    window->Form().Memo2.Add(lyrics);
    window->Sync();
    QCoreApplication::processEvents();
    // At least three blocks, so that the loop compares two boundaries or more.
    ASSERT_GT(memo(2)->document()->blockCount(), 2);
    // Starts at the second block, since each one is checked against the block before it. The space
    // at a cut stays at the end of the upper block.
    for (QTextBlock b = memo(2)->document()->begin().next(); b.isValid(); b = b.next()) {
        EXPECT_FALSE(b.text().startsWith(' ')) << b.blockNumber();
        EXPECT_TRUE(b.previous().text().endsWith(' ')) << b.blockNumber();
    }
    // The value comes back as one piece, with no line break where the blocks meet.
    EXPECT_EQ(memo(2)->Text().toStdString(), lyrics);
}

TEST_F(Daily, TheOpenDialogTakesSeveralFilesAndKeepsItsFolder) {
    const std::vector<std::string> album = Album(3, 100);
    QStringList filters;
    {
    ModalWatcher dialogs([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        dialog->setDirectory(QString::fromStdString(dir.path()));
        // Several names are given as quoted strings in one text, the form a user would type in the
        // name field.
        dialog->selectFile("\"02 piste.mp3\" \"03 piste.mp3\"");
        // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call is
        // virtual and still reaches the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    action("OuvrirMenu")->trigger();
    }
    EXPECT_EQ(filters, (QStringList{kOpenFilter, kAllFilesFilter}));
    EXPECT_EQ(caption(), album[1]);
    // The folder holds three tracks, so "sur 2" shows that the walk follows the chosen files and
    // not the folder.
    EXPECT_TRUE(status().startsWith("fichier 1 sur 2 · ")) << status().toStdString();
    window->StepFile(+1);
    // The first step reaches 03, the last chosen file. The second has nowhere to go: it says so
    // and neither goes round nor moves on to the rest of the folder.
    window->StepFile(+1);
    EXPECT_TRUE(status().startsWith("Pas de fichier suivant parmi les fichiers choisis. · fichier 2 sur 2 · "))
        << status().toStdString();
    // After a restart the dialog opens where it was left.
    Restart();
    QString opened;
    ModalWatcher again([&](QWidget* modal) { opened = qobject_cast<QFileDialog*>(modal)->directory().absolutePath(); });
    window->Button1Click();
    // canonical() resolves symbolic links, since the temporary folder may be reached through one.
    EXPECT_EQ(opened.toStdString(), std::filesystem::canonical(dir.path()).string());
}

TEST_F(Daily, TheSaveDialogKeepsItsFolderAndFormat) {
    window->OpenFile(dir.write("a.mp3", TaggedFile("a")));
    // A folder other than that of the opened file, so that finding it again after the restart
    // proves it was remembered.
    TempDir elsewhere;
    {
        ModalWatcher first([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->selectedNameFilter(), "Rapport texte (*.txt)");
            dialog->setDirectory(QString::fromStdString(elsewhere.path()));
            dialog->selectNameFilter("Rapport JSON (*.json)");
            // Qt emits this signal when the user picks a filter, not when code selects one, so the
            // test emits it itself.
            emit dialog->filterSelected("Rapport JSON (*.json)");
            // Given without an extension: the chosen format has to add ".json".
            dialog->selectFile("rapport");
            static_cast<QDialog*>(dialog)->accept();
        });
        window->SaveReportAs();
    }
    EXPECT_TRUE(std::filesystem::exists(elsewhere.path() + "/rapport.json"));
    Restart();
    window->OpenFile(dir.path() + "/a.mp3");
    QString folder, filter, name;
    {
        ModalWatcher second([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            folder = dialog->directory().absolutePath();
            filter = dialog->selectedNameFilter();
            // "fileNameEdit" is the name field of Qt's own file dialog; a native one has no such
            // child.
            name = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        });
        window->SaveReportAs();
    }
    EXPECT_EQ(folder.toStdString(), std::filesystem::canonical(elsewhere.path()).string());
    EXPECT_EQ(filter, "Rapport JSON (*.json)");
    // The folder and the format are remembered, but the name comes from the file open now.
    EXPECT_EQ(name, "a.json");
}

TEST(DropPlan, AnnouncesOnlyWhatWillOpenAndNamesWhatWillNot) {
    TempDir dir;
    const std::string a = dir.write("a.mp3", TaggedFile("a")), b = dir.write("b.ogg", TaggedFile("b"));
    const std::string c = dir.write("c.txt", TaggedFile("c"));
    std::filesystem::create_directory(dir.path() + "/Album");
    // The trailing slash is how this path says it is a folder; LastName drops it for the notice.
    const std::string album = dir.path() + "/Album/";
    struct Case { std::vector<std::string> paths; bool accepted; std::string notice; };
    // One file that can be opened is enough to accept the drop, wherever it stands in the list. A
    // folder opens when it comes alone; next to such a file it is named among the refused.
    const Case cases[] = {
        {{b}, false, "Dépôt refusé : « b.ogg » n'est pas un fichier MP1, MP2, MP3, WMA ou WMV."},
        {{b, c}, false, "Dépôt refusé : « b.ogg », « c.txt » ne sont pas des fichiers MP1, MP2, MP3, WMA ou WMV."},
        {{album}, true, "Déposez pour ouvrir le dossier « Album » dans la bibliothèque"},
        {{b, a}, true, "Déposez pour ouvrir « a.mp3 » · refusé : « b.ogg »"},
        {{a, album}, true, "Déposez pour ouvrir « a.mp3 » · refusé : « Album »"},
    };
    for (const Case& k : cases) {
        const DropPlan plan = PlanDrop(k.paths);
        EXPECT_EQ(plan.Accepted(), k.accepted) << k.notice;
        EXPECT_EQ(DropNotice(plan, true, false), k.notice);
    }
    EXPECT_EQ(LastName("/x/Album/"), "Album");
    // The root has nothing before its slash, so it is its own name rather than an empty one.
    EXPECT_EQ(LastName("/"), "/");
}

TEST_F(Daily, ADroppedFolderGoesToTheLibraryView) {
    std::filesystem::create_directory(dir.path() + "/Album");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.path() + "/Album/"))});
    // The events go to the native window, so the point inside the first pane is given in window
    // coordinates.
    const QPoint at = memo(1)->mapTo(window.get(), QPoint(10, 10));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent to the window handle so that Qt finds the widget under the point itself, as in a real
    // drag. The enter event has to come before the drop, which Qt hands to the widget that
    // accepted the drag.
    QCoreApplication::sendEvent(window->windowHandle(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &dropped);
    QCoreApplication::processEvents();
    // The library view is null until a folder is opened, and it may come after the drop returns,
    // hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Library() != nullptr; }, 5000));
    EXPECT_EQ(window->Library()->Model().Root(), dir.path() + "/Album/");
    // The caption still shows no path: the folder opened no file in the main window.
    EXPECT_EQ(caption(), "Version 11.6");
}

TEST_F(Daily, StepsNeitherEnterTheRecentFilesNorLoseTheirPlace) {
    const std::vector<std::string> album = Album(4, 100);
    const std::string chosen = dir.write("choisi.mp3", TaggedFile("c"));
    ModalWatcher boxes;
    window->OpenFile(chosen);
    window->OpenFile(album[0]);
    // Three steps lead from 01 to 04. The name choisi.mp3 sorts after the digits, so the fourth
    // place out of five is the last track.
    for (int i = 0; i < 3; ++i) window->StepFile(+1);
    EXPECT_EQ(caption(), album[3]);
    EXPECT_TRUE(status().startsWith("fichier 4 sur 5 · ")) << status().toStdString();  // choisi.mp3 is there too
    // Latest first, with just the two files opened by choice; the three reached by steps are
    // absent.
    EXPECT_EQ(window->Recent().Paths(), (std::vector<std::string>{album[0], chosen}));
    // F5 opens the shown file again, in its place.
    window->Form().Memo1.Clear();
    window->Sync();
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_TRUE(memo(1)->Text().startsWith("Titre: T4")) << memo(1)->Text().toStdString();
    EXPECT_TRUE(status().startsWith("fichier 4 sur 5 · ")) << status().toStdString();
    EXPECT_EQ(window->Recent().Paths().size(), 2u);
}

// With no file open there is no folder to step through and nothing to open again.
TEST_F(Daily, PreviousAndNextWaitForAFile) {
    EXPECT_FALSE(action("FichierPrecedent")->isEnabled());
    EXPECT_FALSE(action("FichierSuivant")->isEnabled());
    EXPECT_FALSE(action("Rouvrir")->isEnabled());
    window->OpenFile(dir.write("a.mp3", TaggedFile("a")));
    EXPECT_TRUE(action("FichierPrecedent")->isEnabled());
    EXPECT_TRUE(action("FichierSuivant")->isEnabled());
    EXPECT_TRUE(action("Rouvrir")->isEnabled());
}

TEST_F(Daily, CtrlFSearchesThePanesAndEscapeClosesIt) {
    // Three matches in three different cases, one in each pane; "rien" makes the last one fall on
    // the second line of its pane.
    window->Form().Memo1.Add("Titre: Bleu");
    window->Form().Memo2.Add("TIT2 : bleu clair");
    window->Form().Memo3.Add("rien");
    window->Form().Memo3.Add("Encore du BLEU");
    window->Sync();
    Activate(*window);
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    PaneSearch& search = window->Search();
    ASSERT_TRUE(search.isVisible());
    // Measured with the search bar open, so the check at the end shows that closing it takes no
    // height from the panes.
    const int paneHeight = memo(1)->height();
    QTest::keyClicks(search.Field(), "bleu");
    EXPECT_EQ(search.Count(), 3);
    // Matches count from 0 across the panes, and typing alone selects the first.
    EXPECT_EQ(search.Current(), 0);
    EXPECT_EQ(memo(1)->extraSelections().size(), 1);
    EXPECT_EQ(memo(3)->extraSelections().size(), 1);
    QTest::keyClick(search.Field(), Qt::Key_Return);
    EXPECT_EQ(search.Current(), 1);
    EXPECT_EQ(memo(2)->textCursor().selectedText(), "bleu");
    // Two steps back from match 1: to 0, then round to 2.
    QTest::keyClick(search.Field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(search.Field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(search.Current(), 2);  // round from the first to the last
    QTest::keyClick(search.Field(), Qt::Key_Escape);
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(memo(1)->extraSelections().isEmpty());
    EXPECT_GE(memo(1)->height(), paneHeight);
}

TEST_F(Daily, TheZoomIsKeptAcrossARestart) {
    // Read before any zoom on fresh settings, so it is the designed size to which the later steps
    // are compared.
    const int designed = memo(1)->font().pointSize();
    Activate(*window);
    QTest::keyClick(window.get(), Qt::Key_Plus, Qt::ControlModifier);
    // The equal key zooms in as well, since on many keyboards plus shares that key and needs
    // Shift.
    QTest::keyClick(window.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(memo(2)->font().pointSize(), designed + 2);
    QTest::keyClick(window.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(memo(3)->font().pointSize(), designed + 1);
    Restart();
    EXPECT_EQ(memo(1)->font().pointSize(), designed + 1);
    EXPECT_EQ(window->findChild<QLabel*>("Label1")->font().pointSize(), designed);  // the captions stay
    Activate(*window);
    QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(memo(1)->font().pointSize(), designed);
}

TEST(SettingsFile, ThatCannotBeWrittenIsSaidOnce) {
    // A folder where the file should be: no one can write it, root included.
    TempDir dir;
    const std::string file = dir.path() + "/sondeur.ini";
    std::filesystem::create_directory(file);
    // The path names a folder, so the settings can be changed in memory but not written to disk.
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    std::vector<std::string> said;
    {
        // Declared before the window and so destroyed after it: a box raised while the window goes
        // away would be counted too.
        ModalWatcher boxes;
        MainWindow window(&settings);
        window.SetZoom(2);
        Preferences prefs;
        prefs.messagesInStatusLine = true;
        window.SetPreferences(prefs);
        window.close();
        // The zoom, the preferences and the two closes give several occasions to find the settings
        // unwritable, yet a single message is expected.
        window.close();
        said = boxes.texts;
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Les réglages ne peuvent pas être enregistrés"), std::string::npos);
}

}  // namespace
