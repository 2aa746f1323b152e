// "Détails": the facts of the file shown as a French tree, in a window of its
// own, kept as it was for a refused file, copied node by node.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "gui/details/DetailsTree.h"
#include "gui/details/DetailsWindow.h"
#include "gui/window/MainWindow.h"
#include "gui/picture/PictureWindow.h"
#include "gui/window/StreamStatus.h"
#include "support/Fixtures.h"
#include "support/Mp3Builder.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;

namespace {

// An ISO-8859-1 text frame of ID3v2.3.
Bytes TextFrame(std::string_view id, const std::string& text) {
    // The zero byte is built by length, since a plain "\0" literal would convert to an empty
    // string. It counts in the frame's size: "Premier titre" has 13 letters and blanks and gives
    // 14.
    return Frame3(id, Bytes().text(std::string(1, '\0') + text));  // ISO-8859-1, then the text
}

// An ID3v2.3 tag, then 20 frames of MPEG-1 Layer III at 128 kbit/s.
Bytes TaggedMp3(const Bytes& frames) {
    Bytes file = Id3v2Tag(3, frames);
    // 417 is the length of such a frame without padding: 144 × 128000 / 44100 = 417.96, rounded
    // down.
    for (int i = 0; i < 20; ++i) file.raw(MpegFrame(0xFFFB9064, 417));
    return file;
}

// The child of that label, its parent opened as the user would.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& label) {
    // This leaves the parent open, so checks on what is open at first must come before a call to
    // Child on that node. The first child whose label matches exactly is returned, or null.
    parent->setExpanded(true);
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == label) return parent->child(i);
    return nullptr;
}

QStringList TopLabels(QTreeWidget* tree) {
    QStringList labels;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) labels << tree->topLevelItem(i)->text(0);
    return labels;
}

// Unlike Child, it opens nothing, so it can be used to look at a node's state.
QTreeWidgetItem* Top(QTreeWidget* tree, const QString& label) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == label) return tree->topLevelItem(i);
    return nullptr;
}

// The whole tree as the user would copy it, branch after branch.
QString Whole(DetailsWindow& details) {
    // The branches are joined with nothing between them, since a branch's text already ends with a
    // line break.
    QString out;
    for (int i = 0; i < details.Tree()->topLevelItemCount(); ++i) out += details.BranchText(details.Tree()->topLevelItem(i));
    return out;
}

// Holds a main window on settings of its own, shown before the test starts; the details window is
// reached through it. The settings are declared before the window because the window is built from
// their address and must be destroyed first.
class Details : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    DetailsWindow& details() { return window.Details(); }
    QTreeWidget* tree() { return details().Tree(); }
    // Reads the second column of a child under a top node. "(absent)" tells a missing row from one
    // whose value is empty, and a missing row fails a comparison instead of crashing. Looking a
    // value up opens the top node.
    QString value(const QString& top, const QString& label) {
        QTreeWidgetItem* t = Top(tree(), top);
        QTreeWidgetItem* c = t ? Child(t, label) : nullptr;
        return c ? c->text(1) : QString("(absent)");
    }
    // Opens the file and waits for its stream walk.
    bool openAndWalk(const std::string& path) {
        QSignalSpy shown(&window.Status(), &StreamStatus::Shown);
        window.OpenFile(path);
        // wait() returns true for a signal that arrives while it runs, for at most ten seconds, so
        // the end of the walk has to come through the event loop after OpenFile has returned.
        return shown.wait(10000);
    }

    TempDir dir;
    TempSettings settings;
    MainWindow window{&settings.qsettings};
};

TEST_F(Details, ShowsTheFileAsAFrenchTreeAndTheWalkJoinsIt) {
    // Opened before the file, so that the tree is on screen when the facts come and when the walk
    // adds its own.
    details().Open();
    // A comment of two lines: one line in the tree, both when copied.
    const Bytes comment = Frame3("COMM", Bytes().text(std::string("\0fra\0", 5) + "ligne 1\nligne 2"));
    // The order of the frames matters: the positions checked below follow from it. The comment's
    // bytes are the encoding, the language "fra" and an empty description, then the text; their
    // length is given because they contain zeros.
    const std::string path = dir.write(
        "tagged.mp3",
        TaggedMp3(Bytes().raw(TextFrame("TIT2", "Premier titre")).raw(TextFrame("TPE1", "Un artiste")).raw(comment)));
    ASSERT_TRUE(openAndWalk(path));

    const QStringList top = TopLabels(tree());
    ASSERT_GE(top.size(), 3);
    EXPECT_EQ(top.front(), "Résumé");
    EXPECT_TRUE(top.contains("ID3v2"));
    EXPECT_TRUE(top.contains("Flux"));  // the walk's facts, once it ended
    // The summary comes first and the problems last, with the structures of the file between them.
    EXPECT_EQ(top.back(), "Problèmes");
    EXPECT_EQ(details().windowTitle(), "Détails — tagged.mp3");
    // The summary open at first, the structures closed.
    EXPECT_TRUE(Top(tree(), "Résumé")->isExpanded());
    // Checked before the lookups below, which open these nodes themselves.
    EXPECT_FALSE(Top(tree(), "ID3v2")->isExpanded());

    EXPECT_EQ(value("Résumé", "Titre"), "Premier titre");
    EXPECT_EQ(value("Résumé", "Artiste"), "Un artiste");
    // The tag has no album, and the row stays with a dash instead of disappearing.
    EXPECT_EQ(value("Résumé", "Album"), "—");
    EXPECT_TRUE(value("Résumé", "Étiquettes").contains("ID3v2.3"));
    // 20 frames of 1152 samples at 44100 Hz, counted by the walk.
    EXPECT_EQ(value("Résumé", "Durée"), "0,522 s, d'après les trames comptées");

    QTreeWidgetItem* id3 = Top(tree(), "ID3v2");
    EXPECT_TRUE(id3->text(1).startsWith("version 2.3.0"));
    QTreeWidgetItem* title = Child(id3, "TIT2");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(1), "Premier titre");
    EXPECT_EQ(Child(title, "Position")->text(1), "0xA (10)");  // the first frame, just past the header
    // 13 characters and the encoding byte; the frame's own header is not counted.
    EXPECT_EQ(Child(title, "Taille")->text(1), "14");
    QTreeWidgetItem* artist = Child(id3, "TPE1");
    ASSERT_TRUE(artist);
    // The first frame starts at 10 and takes a header of 10 bytes and a body of 14, so the second
    // starts at 34, or 0x22.
    EXPECT_EQ(Child(artist, "Position")->text(1), "0x22 (34)");
    EXPECT_EQ(Child(id3, "Désynchronisation")->text(1), "non");
    QTreeWidgetItem* comm = Child(id3, "COMM");
    ASSERT_TRUE(comm);
    EXPECT_EQ(comm->text(1), "ligne 1 ↵ ligne 2");
    // The arrow is for display alone: the copied text has the real line break again.
    EXPECT_EQ(details().NodeText(comm), "COMM : ligne 1\nligne 2");
    EXPECT_EQ(value("Résumé", "Commentaire"), "ligne 1 ↵ ligne 2");
}

TEST_F(Details, ARefusedOrUnopenedFileLeavesItAsItWasAndTheNextFileReplacesIt) {
    const std::string first = dir.write("first.mp3", TaggedMp3(TextFrame("TIT2", "Premier")));
    ASSERT_TRUE(openAndWalk(first));
    // Built only once shown: the hidden window only keeps the facts.
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    details().Open();
    const QString before = Whole(details());
    // Makes sure the text kept for comparison really describes the first file, or two empty trees
    // would compare equal later.
    ASSERT_TRUE(before.contains("Titre : Premier\n"));

    {
        // The refused files that exist hold sound tagged audio under wrong names, so a tree that
        // took them in would show their titles. The three refusals give one box each.
        ModalWatcher watcher;
        window.OpenFile(dir.write("notes.txt", TaggedMp3(TextFrame("TIT2", "Refusé"))));
        window.OpenFile(dir.path() + "/absent.mp3");
        // No digit after ".MP": refused before the file is read, the panes and caption stay.
        window.OpenFile(dir.write("film.mpg", TaggedMp3(TextFrame("TIT2", "Vidéo"))));
        EXPECT_EQ(watcher.seen, 3);
    }
    EXPECT_EQ(Whole(details()).toStdString(), before.toStdString());
    EXPECT_EQ(details().windowTitle(), "Détails — first.mp3");

    // A file without an ID3v2 tag: its tree must lose that branch and the artist row, showing that
    // nothing of the first file is left behind.
    ASSERT_TRUE(openAndWalk(dir.write("second.mp3", TaggedFile("Second"))));
    EXPECT_EQ(details().windowTitle(), "Détails — second.mp3");
    EXPECT_FALSE(TopLabels(tree()).contains("ID3v2"));
    EXPECT_EQ(value("Résumé", "Artiste"), "—");
    EXPECT_FALSE(Whole(details()).contains("Premier"));
}

TEST_F(Details, CopiesANodeOrItsBranchAndKeepsOpenBranchesFromFileToFile) {
    details().Open();
    ASSERT_TRUE(openAndWalk(dir.write("a.mp3", TaggedMp3(TextFrame("TIT2", "Le titre")))));
    QTreeWidgetItem* title = Child(Top(tree(), "Résumé"), "Titre");
    // The copy shortcut works on the current item. It gives label and value on one line, without a
    // line break at the end, unlike the copy of a branch.
    tree()->setCurrentItem(title);
    QTest::keyClick(tree(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Titre : Le titre");

    QTreeWidgetItem* frame = Child(Top(tree(), "ID3v2"), "TIT2");
    tree()->setCurrentItem(frame);
    details().findChild<QAction*>("CopierBranche")->trigger();
    const QString branch = QApplication::clipboard()->text();
    // Children are indented by two blanks under their node. The size is 9: the 8 characters of "Le
    // titre" and the encoding byte.
    EXPECT_TRUE(branch.startsWith("TIT2 : Le titre\n  Position : 0xA (10)\n  Taille : 9\n  Drapeaux : 0x0 (0)\n"
                                  "  Nature : texte\n"))
        << branch.toStdString();
    EXPECT_TRUE(branch.endsWith("\n")) << branch.toStdString();

    // The user opened the frame: it stays open in the next file's tree.
    frame->setExpanded(true);
    ASSERT_TRUE(openAndWalk(dir.write("b.mp3", TaggedMp3(TextFrame("TIT2", "Autre")))));
    // Looked up again, since the items of the previous file's tree may be gone. Child opens the
    // ID3v2 node but not the frame it returns, so the check below sees a state that was carried
    // over.
    QTreeWidgetItem* again = Child(Top(tree(), "ID3v2"), "TIT2");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isExpanded());
}

TEST_F(Details, OpensFromTheMenuAndBothWindowsKeysHidesByEscapeAndRemembersItsPlace) {
    QAction* open = window.findChild<QAction*>("Details");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    // The windows share the main window's actions, so a shortcut works whichever of them has the
    // keyboard.
    EXPECT_TRUE(window.Picture().actions().contains(open));
    EXPECT_TRUE(details().actions().contains(window.findChild<QAction*>("Ouvrir1")));
    // Beside the main window, not over its panes, where the screen has room.
    window.move(0, 0);
    // At the left edge and at its least width, the main window leaves the most room on its right.
    window.resize(kMinimumWidth, window.height());
    open->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&details()));
    EXPECT_FALSE(details().frameGeometry().intersects(window.geometry()));
    details().move(40, 30);
    QTest::keyClick(tree(), Qt::Key_Escape);
    EXPECT_FALSE(details().isVisible());

    // Left open when the window closed: open again at the next start, where it was.
    open->trigger();
    window.close();
    // The first window is closed but still alive, as a member of the fixture; the second one reads
    // what it stored on closing.
    MainWindow next{&settings.qsettings};
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_TRUE(next.Details().isVisible());
    // The place is the one set by hand before the Escape, so hiding and reopening did not move it.
    EXPECT_EQ(next.Details().pos(), QPoint(40, 30));
}

// The renderings, on facts made by hand.
TEST(DetailsTree, RendersOffsetsBooleansNullsUnknownKeysAndProblemsInFrench) {
    FileFacts facts;
    // The set mixes keys that have a French label, such as "offset", with others that have none,
    // such as "data_offset" and "ratio"; the latter must appear under their own names.
    Fact& mpeg = facts.Structure("mpeg");
    mpeg.Set("offset", int64_t{500});
    mpeg.Set("data_offset", int64_t{0x10000});
    mpeg.Set("flags", int64_t{0x40});
    mpeg.SetBool("crc", true);
    mpeg.SetBool("copyright", false);
    mpeg.SetNull("emphasis");
    mpeg.SetReal("ratio", 0.25);
    mpeg.SetText("channel_mode", "joint_stereo");
    // A structure with no known name keeps both its name and its text, where "joint_stereo" above
    // is translated.
    facts.Structure("novelty").SetText("what", "as it is");
    Fact& apes = facts.fields.AddArray("ape");
    // Two tags in one array get numbered labels, "1 sur 2" and "2 sur 2"; the versions differ so
    // that the two can be told apart.
    for (int version : {2000, 1000}) {
        Fact& tag = apes.PushObject();
        tag.Set("version", version);
        Fact& item = tag.AddArray("items").PushObject();
        item.SetText("key", "Cover Art (Front)");
        item.SetText("kind", "binary");
        Fact& data = item.AddObject("data");
        data.Set("offset", int64_t{300});
        data.Set("size", int64_t{1234});
    }
    facts.AddProblem("id3v2_frame_past_end", Severity::Error, 0x1F4, "la trame dépasse la fin du tag");
    facts.AddProblem("stream_truncated_last_frame", Severity::Warning, std::nullopt, "dernière trame tronquée");
    // 3725.5 s is 1 h, 2 min and 5.5 s, which passes through each unit of the duration's text.
    facts.summary.durationS = 3725.5;
    facts.summary.durationSource = "xing";
    // Chapter times are in milliseconds: 61000 is 1:01,000 and 3725500 is 1:02:05,500, with the
    // hours shown once they are reached. The second chapter has no title, so its line ends after
    // the times, without the dot.
    facts.summary.chapters = {{0, 61000, "Ouverture"}, {61000, 3725500, std::nullopt}};

    const std::vector<DetailsNode> tree = DetailsTreeOf(facts);
    std::vector<std::string> labels;
    for (const DetailsNode& n : tree) labels.push_back(n.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Résumé", "MPEG", "novelty", "APE (1 sur 2)", "APE (2 sur 2)", "Chapitres",
                                                "Problèmes"}));

    // Offsets and flags are given in hexadecimal, then in decimal; 0x1F4 is 500. Booleans become
    // "oui" or "non", a null a dash, and a real number takes a comma.
    EXPECT_EQ(BranchText(tree[1]), "MPEG\n"
                                   "  Position : 0x1F4 (500)\n"
                                   "  data_offset : 0x10000 (65536)\n"
                                   "  Drapeaux : 0x40 (64)\n"
                                   "  crc : oui\n"
                                   "  Copyright : non\n"
                                   "  Accentuation : —\n"
                                   "  ratio : 0,25\n"
                                   "  Mode des canaux : stéréo jointe\n");
    EXPECT_EQ(BranchText(tree[2]), "novelty\n  what : as it is\n");
    // The item is labelled by its "key", which then has no row of its own, and the data node sums
    // up its size and offset before listing them.
    EXPECT_EQ(BranchText(tree[4]), "APE (2 sur 2) : version 1000, 1 élément\n"
                                   "  Version : 1000\n"
                                   "  Éléments : 1 élément\n"
                                   "    Cover Art (Front)\n"
                                   "      Nature : binaire\n"
                                   "      Données : 1 234 octets à 0x12C (300)\n"
                                   "        Position : 0x12C (300)\n"
                                   "        Taille : 1234\n");
    EXPECT_EQ(NodeLine(tree[5]), "Chapitres : 2 chapitres");
    EXPECT_EQ(NodeLine(tree[5].children[0]), "1 : 0:00,000 – 1:01,000 · Ouverture");
    EXPECT_EQ(NodeLine(tree[5].children[1]), "2 : 1:01,000 – 1:02:05,500");
    // A problem with an offset repeats it at the end of its line; one without leaves that out and
    // shows a dash as its position.
    EXPECT_EQ(BranchText(tree[6]), "Problèmes : 2 problèmes\n"
                                   "  Erreur : la trame dépasse la fin du tag (à 0x1F4 (500))\n"
                                   "    Code : id3v2_frame_past_end\n"
                                   "    Position : 0x1F4 (500)\n"
                                   "    Message : la trame dépasse la fin du tag\n"
                                   "  Avertissement : dernière trame tronquée\n"
                                   "    Code : stream_truncated_last_frame\n"
                                   "    Position : —\n"
                                   "    Message : dernière trame tronquée\n");
    std::string durée;
    // Found by its label, so that rows can be added to the summary without breaking the test.
    for (const DetailsNode& n : tree[0].children)
        if (n.label == "Durée") durée = n.value;
    EXPECT_EQ(durée, "1 h 02 min 05,500 s, d'après l'en-tête Xing");
}

TEST(DetailsTree, AHugeListShowsItsFirstTenThousandItemsAndSaysHowManyMore) {
    FileFacts facts;
    Fact& tag = facts.fields.AddArray("id3v2").PushObject();
    Fact& frames = tag.AddArray("frames");
    // Two more than the limit, the smallest number here that gives the plural "2 autres".
    for (int i = 0; i < 10002; ++i) frames.PushObject().SetText("id", "TIT2");
    const std::vector<DetailsNode> tree = DetailsTreeOf(facts);
    ASSERT_EQ(tree[1].label, "ID3v2");
    // 10000 frames and one closing line that counts the rest. The frames hang directly from the
    // tag, with no node for the list, so index 9999 is the last real frame.
    ASSERT_EQ(tree[1].children.size(), 10001u);
    EXPECT_EQ(tree[1].children[9999].label, "TIT2");
    EXPECT_EQ(NodeLine(tree[1].children.back()), "… : 2 autres, que donne le rapport (Ctrl+Maj+C, sondeur-dump --json)");
}

TEST(DetailsTree, DurationsRoundToTheMillisecondAcrossEachUnit) {
    // Rounding has to come before the split into units: 59.9996 s becomes 60.000 and so "1 min
    // 00,000 s", where splitting first would give "60,000 s". Minutes and hours appear once they
    // are reached, and a negative duration keeps its sign.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0,000 s"},          {0.5224, "0,522 s"},     {59.9996, "1 min 00,000 s"},
        {61, "1 min 01,000 s"},  {3600, "1 h 00 min 00,000 s"}, {-2.5, "-2,500 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

}  // namespace
