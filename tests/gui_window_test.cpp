/*
 * Drives a shown main window as a user or the platform would, and checks that its widgets agree
 * with the form model behind it. Tests reach the window by three ways: they write into the model
 * through Form() and call Sync(), they open a file by path, or they send drop and key events. The
 * results are then read back from the panes, the title, the picture window and the clipboard. A
 * modal box holds up the call that raised it, so a ModalWatcher has to exist before that call; its
 * callback looks at the window while the box still stands.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <map>

#include "gui/window/DroppedFiles.h"
#include "gui/window/MainWindow.h"
#include "gui/window/Pane.h"
#include "gui/picture/PictureWindow.h"
#include "support/Fixtures.h"
#include "support/Mp3Builder.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;

namespace {

// Each test gets a window of its own, already on screen, with fresh settings and an empty
// directory. The widgets are found by object name, so a renamed Memo or Label makes the helpers
// return null.
class Window : public ::testing::Test {
protected:
    // The wait matters because drops, focus and frame positions need a real surface. A failed
    // ASSERT here keeps the test's body from running.
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QPlainTextEdit* memo(int i) { return window.findChild<QPlainTextEdit*>(QString("Memo%1").arg(i)); }
    QLabel* label(int i) { return window.findChild<QLabel*>(QString("Label%1").arg(i)); }
    QString paneText(int i) { return memo(i)->toPlainText(); }

    // A drop as the platform delivers it: enter, move and drop on the
    // window's surface, over the middle pane, which passes it on.
    bool drop(QMimeData* data) {
        QWindow* surface = window.windowHandle();
        // The events carry window coordinates, so a point just inside Memo2 is mapped to the
        // window first.
        const QPointF at = memo(2)->mapTo(&window, QPoint(20, 20));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // Qt's window surface looks for the widget under the pointer on enter and sends the later
        // drop to the one it found. A drop without its enter would reach no widget.
        QCoreApplication::sendEvent(surface, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &dropped);
        // Lets work that the drop put off to the event loop run before the caller looks at the
        // panes.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The answer is that of the drop alone; whether the enter and the move were accepted is
        // not reported.
        return dropped.isAccepted();
    }

    // The order of these members counts. The window keeps a pointer into the settings, and members
    // are destroyed last to first, so the window goes before the settings and the directory.
    TempDir dir;
    TempSettings settings;  // a first run
    MainWindow window{&settings.qsettings};
};

// Pins the start-up geometry, captions and menu bar of a first run, for which the settings hold no
// saved place.
TEST_F(Window, ShowsTheDesignedWindow) {
    EXPECT_EQ(window.windowTitle(), "Version 11.6");
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(274, 79));
    EXPECT_EQ(window.size(), QSize(660, 284));
    const char* captions[] = {"Tag ID3 v1", "Tag ID3 v2", "Audio MP3"};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(label(i)->text(), captions[i - 1]);
        EXPECT_EQ(label(i)->geometry().top(), 3);
        EXPECT_EQ(label(i)->height(), 13);
        EXPECT_TRUE(label(i)->alignment() & Qt::AlignHCenter);
        EXPECT_TRUE(memo(i)->isReadOnly());
        EXPECT_EQ(memo(i)->geometry().top(), 20);
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence the + 1 to
        // get the edge.
        EXPECT_EQ(memo(i)->geometry().bottom() + 1, window.centralWidget()->height() - kPaneBottomGap);
        EXPECT_EQ(memo(i)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(memo(i)->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(memo(i)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    // "Ouvrir" first, an item of its own that a click runs; the menus follow it.
    auto actions = window.menuBar()->actions();
    // An ASSERT, since the lines below index the list.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "&Ouvrir");
    EXPECT_EQ(actions[0]->iconText(), "Ouvrir");
    EXPECT_EQ(actions[0]->menu(), nullptr);
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(actions[1]->text(), "&Fichier");
    EXPECT_EQ(actions[2]->text(), "Affic&hage");
    EXPECT_EQ(actions[3]->text(), "&Aide");
    EXPECT_FALSE(window.Picture().isVisible());
}

// A letter underlined in a menu reaches its item at once only when no other
// item of the menu has it: two items with the same letter each want Entrée.
TEST_F(Window, NoTwoItemsOfAMenuShareTheirLetter) {
    // Gives the letter after the first single '&', in lower case: "Affic&hage" gives 'h'. A
    // doubled '&&' is a literal ampersand and is stepped over whole, and a text with no marked
    // letter gives a null QChar.
    const auto letterOf = [](const QString& text) -> QChar {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&') continue;
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
        return {};
    };
    QList<QMenu*> menus = window.findChildren<QMenu*>();
    // Without this floor the loop over the menus would pass on an empty list.
    ASSERT_GE(menus.size(), 3);
    // The letters of the menu bar's own items too.
    std::map<QChar, QString> bar;
    for (QAction* a : window.menuBar()->actions()) {
        const QChar c = letterOf(a->text());
        if (c.isNull()) continue;
        // emplace leaves an existing entry alone and returns it, so on a clash "at" names the item
        // that took the letter first.
        const auto [at, alone] = bar.emplace(c, a->text());
        EXPECT_TRUE(alone) << a->text().toStdString() << " ~ " << at->second.toStdString();
    }
    for (QMenu* menu : menus) {
        // A new map for each menu: the same letter in two different menus is no clash.
        std::map<QChar, QString> seen;
        for (QAction* a : menu->actions()) {
            const QChar c = letterOf(a->text());
            if (c.isNull()) continue;
            const auto [at, alone] = seen.emplace(c, a->text());
            EXPECT_TRUE(alone) << menu->title().toStdString() << ": « " << a->text().toStdString() << " » ~ « "
                               << at->second.toStdString() << " »";
        }
    }
}

// The three panes share the width equally after 54 pixels of margins: 4 at the left, 8 between
// panes and 34 at the right. For 660 that is 606 / 3 = 202, with lefts at 4, 4 + 202 + 8 = 214 and
// 214 + 202 + 8 = 424; for 900 it is 846 / 3 = 282.
TEST_F(Window, ResizeRuleLaysOutThePanesAndTheirHeightsFollow) {
    struct Case { int width, height, m, left2, left3; };
    for (const Case& c : {Case{660, 284, 202, 214, 424}, Case{900, 400, 282, 294, 584}}) {
        window.resize(c.width, c.height);
        QCoreApplication::processEvents();
        const int lefts[] = {4, c.left2, c.left3};
        for (int i = 1; i <= 3; ++i) {
            // The height is not in the table because it depends on the menu bar, whose height
            // changes with the style and font. It is what remains below the pane's top at 20 and
            // above the bottom gap.
            const int height = window.centralWidget()->height() - 20 - kPaneBottomGap;
            EXPECT_EQ(memo(i)->geometry(), QRect(lefts[i - 1], 20, c.m, height)) << c.width << " " << i;
            EXPECT_EQ(window.centralWidget()->height(), c.height - window.menuBar()->height());
            EXPECT_EQ(label(i)->geometry(), QRect(lefts[i - 1], 3, c.m, 13)) << c.width << " " << i;
        }
    }
}

TEST_F(Window, DropOfThreeFilesAnalysesTheFirstOnly) {
    const std::string first = dir.write("un.mp3", TaggedFile("Premier"));
    const std::string second = dir.write("deux.mp3", TaggedFile("Second"));
    const std::string third = dir.write("trois.mp3", TaggedFile("Troisieme"));
    // Put in place before the drop, so that an unexpected box is counted and fails the test.
    ModalWatcher boxes;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(QString::fromStdString(second)),
                   QUrl::fromLocalFile(QString::fromStdString(third))});
    EXPECT_TRUE(drop(data));
    // The drop events only point at the data, so it stays the test's own and may go once drop()
    // has returned.
    delete data;
    EXPECT_EQ(boxes.seen, 0);
    EXPECT_EQ(window.windowTitle().toStdString(), first);
    // A field with no value still has its line, so the empty artist is part of the expected text.
    EXPECT_TRUE(paneText(1).startsWith("Titre: Premier\nArtiste: \n")) << paneText(1).toStdString();
    EXPECT_EQ(window.Form().Caption, first);
}

TEST_F(Window, DroppedUrisKeepBlanksAndAccentsAndSkipOtherSchemes) {
    const std::string utf8 = dir.write("mon fichier été.mp3", TaggedFile("Encode"));
    // The name holds the single byte E9, which is not valid UTF-8. The path must therefore travel
    // as bytes from the URI to the model; a detour through QString would lose it.
    const std::string latin1 = dir.write("caf\xE9.mp3", TaggedFile("Latin"));
    // As file managers write text/uri-list: percent-encoded bytes.
    const std::string base = "file://" + dir.path() + "/";
    // An empty "opened" means that nothing in the list may be opened.
    struct Case { std::string uris; std::string opened; };
    // An empty host or "localhost" means this machine, while "serveur" does not. In the third case
    // the two foreign schemes are passed over and the first local file is opened.
    const Case cases[] = {
        {base + "mon%20fichier%20%C3%A9t%C3%A9.mp3\r\n", utf8},
        {"file://localhost" + dir.path() + "/caf%E9.mp3\r\n", latin1},
        {"https://example.org/a.mp3\r\nsmb://serveur/b.mp3\r\n" + base + "mon%20fichier%20%C3%A9t%C3%A9.mp3\r\n", utf8},
        {"https://example.org/a.mp3\r\n", ""},
        {"file://serveur/partage/a.mp3\r\n", ""},
    };
    for (const Case& c : cases) {
        // A marker put back before each case: if it is still there after the drop, no file was
        // opened.
        window.Form().Caption = "avant";
        window.Sync();
        ModalWatcher boxes;
        QMimeData data;
        data.setData("text/uri-list", QByteArray::fromStdString(c.uris));
        const bool accepted = drop(&data);
        EXPECT_EQ(boxes.seen, 0) << c.uris;
        EXPECT_EQ(accepted, !c.opened.empty()) << c.uris;
        // Compared in the model, whose caption is a byte string, because the Latin-1 path would
        // not survive in the window's title.
        EXPECT_EQ(window.Form().Caption, c.opened.empty() ? "avant" : c.opened) << c.uris;
    }
}

TEST_F(Window, MessageBoxStandsOverTheLinesWrittenBeforeIt) {
    // Lines in the model that the panes have not been given yet.
    window.Form().Memo1.Add("ligne un");
    window.Form().Memo3.Add("ligne trois");
    window.Form().Label2.Caption = "Nouveau titre";
    QString pane1, pane3, caption2;
    bool modal = false, mainBlocked = false;
    // The values are taken while the box is up. Read after it closed, they could not show that the
    // panes were filled before the box appeared.
    ModalWatcher boxes([&](QWidget* box) {
        pane1 = paneText(1);
        pane3 = paneText(3);
        caption2 = label(2)->text();
        modal = box->isModal();
        mainBlocked = !window.isActiveWindow() || QApplication::activeModalWidget() == box;
    });
    // No Sync() comes before this call: showing the message has to bring the panes up to date
    // itself.
    window.Host().ShowMessage("Fichier différent de MP1, 2 ou 3");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Fichier différent de MP1, 2 ou 3"});
    EXPECT_EQ(pane1, "ligne un");
    EXPECT_EQ(pane3, "ligne trois");
    EXPECT_EQ(caption2, "Nouveau titre");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(mainBlocked);
}

TEST_F(Window, FailedAnalysisReportsTheErrorOverItsLinesAndStaysReady) {
    const std::string good = dir.write("bon.mp3", TaggedFile("Bon"));
    // Two bytes are too few to analyse, but the .mp3 name gets the file past the refusal, so the
    // analysis itself fails.
    const std::string tiny = dir.write("court.mp3", Bytes{0xFF, 0xFB});
    QString caption, pane1, pane2;
    std::string model1;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ModalWatcher boxes([&](QWidget* box) {
        caption = window.windowTitle();
        pane1 = paneText(1);
        pane2 = paneText(2);
        model1 = window.Form().Memo1.Text();
        icon = static_cast<QMessageBox*>(box)->icon();
    });
    window.OpenFile(good);
    // Stands for a leftover of the file before, so that the empty Memo2 checked below proves a
    // clearing.
    window.Form().Memo2.Add("ancien v2");
    window.Sync();
    window.OpenFile(tiny);
    ASSERT_EQ(boxes.seen, 1);
    EXPECT_FALSE(boxes.texts[0].empty());
    EXPECT_EQ(icon, QMessageBox::Critical);
    // The new caption and the cleared Memo2 show under the report, and
    // Memo1 as the analysis left it when it failed.
    EXPECT_EQ(caption.toStdString(), tiny);
    EXPECT_EQ(pane2, "");
    // Compared with the model as it was at that moment, so the test does not depend on how far the
    // analysis got.
    EXPECT_EQ(pane1.toStdString(), model1);
    window.OpenFile(good);
    // Still one box: the good file opens after the failure without a new report.
    EXPECT_EQ(boxes.seen, 1);
    EXPECT_EQ(window.windowTitle().toStdString(), good);
}

// Of the seven files written, the .txt and the .ogg must be missing from the list, and the other
// five must be there whatever the case of their extension.
TEST_F(Window, OpenDialogListsEveryLetterCaseAndOpensTheChosenFile) {
    for (const char* name : {"a.mp3", "X.MP3", "y.Mp2", "z.WMA", "v.wmv", "n.txt", "o.ogg"})
        dir.write(name, TaggedFile(name));
    QStringList listed, filters, buttons;
    ModalWatcher dialogs([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons()) buttons << b->text().remove('&');
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        dialog->setDirectory(QString::fromStdString(dir.path()));
        const QModelIndex root = model->index(QString::fromStdString(dir.path()));
        // QFileSystemModel reads directories in the background, so the rows arrive some time after
        // setDirectory. The short wait that follows leaves time for the remaining ones.
        QTRY_VERIFY_WITH_TIMEOUT(model->rowCount(root) > 0, 5000);
        QTest::qWait(100);
        auto* proxyView = dialog->findChild<QAbstractItemView*>("listView");
        ASSERT_NE(proxyView, nullptr);
        // The rows are counted through the view's own model and root, since the name filter
        // applies there and an index of the file system model may not belong to it.
        const QModelIndex viewRoot = proxyView->rootIndex();
        for (int r = 0; r < proxyView->model()->rowCount(viewRoot); ++r)
            listed << proxyView->model()->index(r, 0, viewRoot).data().toString();
        // As a user would: the name typed in, then Enter.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->clear();
        QTest::keyClicks(name, "X.MP3");
        QTest::keyClick(name, Qt::Key_Return);
    });
    window.activateWindow();
    // A shortcut fires only in the active window, so Ctrl+O sent earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Returns only when the dialog has closed; the watcher's callback runs inside this call and
    // fills the lists checked below.
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    // The sort goes by character code, which puts "X.MP3" before "a.mp3".
    listed.sort();
    EXPECT_EQ(filters, (QStringList{kOpenFilter, kAllFilesFilter}));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Annuler", "Ouvrir"}));
    EXPECT_EQ(listed, (QStringList{"X.MP3", "a.mp3", "v.wmv", "y.Mp2", "z.WMA"}));
    // One modal window in all: the dialog, and no error box from opening the chosen file.
    EXPECT_EQ(dialogs.seen, 1) << (dialogs.texts.empty() ? "" : dialogs.texts.back());
    EXPECT_EQ(window.Form().Caption, dir.path() + "/X.MP3");
    EXPECT_TRUE(paneText(1).startsWith("Titre: X.MP3"));
}

TEST_F(Window, PanesSpeakFrenchAndCopy) {
    window.Form().Memo1.Add("Titre: Chanson d'été");
    window.Sync();
    // createStandardContextMenu hands the menu over to its caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(memo(1)->createStandardContextMenu());
    QStringList texts;
    // An item's text may carry its shortcut after a tab and a '&' before its letter; both are
    // taken off before comparing.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text().section('\t', 0, 0).remove('&');
    EXPECT_TRUE(texts.contains("Copier")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Tout sélectionner")) << texts.join('|').toStdString();
    memo(1)->selectAll();
    memo(1)->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Titre: Chanson d'été");
    // Never shown: it only serves to read the translated text of a standard button.
    QMessageBox box(QMessageBox::NoIcon, "", "", QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Annuler");
}

TEST_F(Window, LongLinesStayWholeForTheUserAndForCopying) {
    // A line of megabytes is shown as paragraphs of a few kilobytes, cut
    // between characters; the pane still reads and copies as the model's.
    std::string longLine;
    // Mixed widths keep the character boundaries off any fixed step, so a cut at a plain byte
    // count would tend to fall inside an "é".
    for (int i = 0; i < 5000; ++i) longLine += i % 7 ? "é" : "a";  // 2- and 1-byte characters
    TMemo& model = window.Form().Memo3;
    model.Add("avant");
    model.Add(longLine);
    // Exactly at the limit, this line must stay one paragraph; the selection further down counts
    // on that.
    model.Add(std::string(Pane::kParagraphBytes, 'x'));
    model.Add("après");
    window.Sync();
    auto* pane = static_cast<Pane*>(memo(3));
    // Four lines went in, so more than four blocks proves that the long one was cut.
    EXPECT_GT(pane->document()->blockCount(), 4);
    // Text() joins the pieces again, while toPlainText() would show a line break at each cut.
    EXPECT_EQ(pane->Text().toStdString(), model.Text());
    // Half of an "é" would decode to the replacement character, so its absence shows that no cut
    // fell inside one.
    EXPECT_FALSE(pane->toPlainText().contains(QChar::ReplacementCharacter));
    pane->selectAll();
    pane->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), model.Text());
    // A selection from the long line's last three characters to the first
    // two of the last line.
    const QTextBlock xs = pane->document()->lastBlock().previous();
    QTextCursor cursor = pane->textCursor();
    // One step back from the start of the x line is the end of the long line, and three more reach
    // its last three characters. They are numbers 4997 to 4999; 4998 is a multiple of 7, so they
    // read "éaé".
    cursor.setPosition(xs.position() - 1 - 3);
    cursor.setPosition(xs.next().position() + 2, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    pane->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "éaé\n" + std::string(Pane::kParagraphBytes, 'x') + "\nap");
}

TEST_F(Window, PictureWindowShowsThePictureScaledFromTheTopLeft) {
    TBitmap bitmap;  // two pixels: red, then blue
    bitmap.Width = 2;
    bitmap.Height = 1;
    bitmap.Rgb = {255, 0, 0, 0, 0, 255};
    // These calls change the model only; the real window follows at Sync().
    window.Form().Form2.SetPicture(bitmap);
    window.Form().Form2.Show();
    // Its designed place, where the main window does not lie under it.
    window.move(500, 400);
    window.Sync();
    PictureWindow& picture = window.Picture();
    ASSERT_TRUE(picture.isVisible());
    EXPECT_EQ(picture.windowTitle(), "Image");
    EXPECT_EQ(picture.frameGeometry().topLeft(), QPoint(182, 122));
    EXPECT_EQ(picture.size(), QSize(252, 228));
    EXPECT_FALSE(picture.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                          Qt::WindowSystemMenuHint));

    struct Case { QSize size; QPoint red, blue, empty; };
    // The scale is the smaller of width / 2 and height / 1, so the picture keeps its proportions:
    // 252 x 228 gives 126, 100 x 300 gives 50 and 400 x 50 gives 50. Red fills the left half and
    // blue the right, and each "empty" point lies just outside the scaled picture, below it or to
    // its right.
    const Case cases[] = {
        {{252, 228}, {20, 20}, {200, 100}, {20, 140}},  // 252 x 126
        {{100, 300}, {10, 10}, {90, 40}, {50, 60}},      // 100 x 50
        {{400, 50}, {20, 25}, {80, 25}, {150, 25}},      // 100 x 50 from the left
    };
    for (const Case& c : cases) {
        picture.resize(c.size);
        QCoreApplication::processEvents();
        const QImage shot = picture.grab().toImage();
        EXPECT_EQ(shot.pixelColor(c.red), QColor(255, 0, 0)) << c.size.width();
        EXPECT_EQ(shot.pixelColor(c.blue), QColor(0, 0, 255)) << c.size.width();
        const QColor empty = shot.pixelColor(c.empty);
        // The background's own colour is left open, since it depends on the palette; it just must
        // not be the picture's.
        EXPECT_TRUE(empty != QColor(255, 0, 0) && empty != QColor(0, 0, 255)) << c.size.width();
    }

    window.Form().Form2.Hide();
    window.Sync();
    EXPECT_FALSE(picture.isVisible());
}

TEST_F(Window, CoverOfTheSampleShowsAndTheNextFileHidesIt) {
    ModalWatcher boxes;
    window.OpenFile(SONDEUR_SAMPLES "/sample.mp3");
    ASSERT_EQ(boxes.seen, 0) << boxes.texts.front();
    PictureWindow& picture = window.Picture();
    ASSERT_TRUE(picture.isVisible());
    const TBitmap& cover = window.Form().Form2.Image1.Picture;
    EXPECT_EQ(picture.Image().size(), QSize(cover.Width, cover.Height));
    EXPECT_FALSE(picture.Image().isNull());
    // Tags but no cover: the picture window has to close by itself.
    window.OpenFile(dir.write("sans.mp3", TaggedFile("Sans pochette")));
    EXPECT_FALSE(picture.isVisible());
}

TEST_F(Window, NothingOfTheLastFileShows) {
    ModalWatcher boxes;
    window.OpenFile(SONDEUR_SAMPLES "/sample.mp3");
    PictureWindow& picture = window.Picture();
    ASSERT_TRUE(picture.isVisible());
    const QString title = window.windowTitle(), left = paneText(1), middle = paneText(2);

    // Refused: the window as it was, picture included.
    window.OpenFile(dir.write("x.mp4", TaggedFile("Refus")));
    EXPECT_EQ(window.windowTitle(), title);
    EXPECT_EQ(paneText(1), left);
    EXPECT_EQ(paneText(2), middle);
    EXPECT_TRUE(picture.isVisible());
    EXPECT_FALSE(picture.Image().isNull());

    // A cover that does not decode: the window shows, empty.
    std::vector<uint8_t> broken{0xFF, 0xD8, 0xFF, 0xE0, 0, 16};
    Bytes file = Id3v2Tag(3, Frame3("APIC", ApicBody("image/jpeg", "", broken)));
    const std::string covered = dir.write("casse.mp3", file.zeros(16).raw(TaggedFile("Casse")));
    window.OpenFile(covered);
    EXPECT_EQ(window.windowTitle().toStdString(), covered);
    EXPECT_TRUE(picture.isVisible());
    // An empty image, and not the sample's cover left over from before.
    EXPECT_TRUE(picture.Image().isNull());
    EXPECT_TRUE(paneText(1).startsWith("Titre: Casse"));

    // A failure at once: nothing of the file before in any pane.
    const std::string tiny = dir.write("court.mp3", Bytes{0xFF, 0xFB});
    window.OpenFile(tiny);
    EXPECT_EQ(window.windowTitle().toStdString(), tiny);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(paneText(i), "") << i;
    EXPECT_FALSE(picture.isVisible());
    // The cover that did not decode raised no box of its own.
    EXPECT_EQ(boxes.texts.size(), 2u);  // the refusal and the error report
}

TEST(PictureImage, BitmapsThatDoNotHoldTheirPixelsGiveNoImage) {
    TBitmap short_;
    short_.Width = 4;
    short_.Height = 4;
    // One byte short of the 4 x 4 x 3 = 48 that the size calls for. The push_back below supplies
    // the 48th, and the same bitmap then converts.
    short_.Rgb.assign(4 * 4 * 3 - 1, 0);
    EXPECT_TRUE(ToQImage(short_).isNull());
    short_.Rgb.push_back(0);
    EXPECT_EQ(ToQImage(short_).size(), QSize(4, 4));
    EXPECT_TRUE(ToQImage(TBitmap{}).isNull());
}

}  // namespace
