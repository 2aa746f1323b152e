/*
 * Runs the form on small files built byte by byte in a temporary directory, then compares
 * captions, memos, picture window, host messages and outcome with what is expected. Several tests
 * open a good file first and a second one in the same form: a file that opens must replace
 * everything the first left, and one that is refused or cannot be opened must leave it all in
 * place. The closing tests use the form's layout and the memo alone, with no file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

#include "support/AsfBuilder.h"
#include "support/Fixtures.h"
#include "support/Images.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

// A small file with an ID3v1 tag, for the extensions the dispatcher takes.
Bytes TaggedFile() { return Bytes().zeros(64).raw(Id3v1Tag("Titre")); }

TEST(Dispatch, ExtensionsSetTheLayerOrAreRefused) {
    struct Case { const char* name; int layerBits; const char* message; };
    const Case cases[] = {
        {"x.mp3", 2, nullptr}, {"x.MP3", 2, nullptr}, {"x.Mp3", 2, nullptr}, {"x.mp2", 4, nullptr},
        {"x.mp1", 6, nullptr}, {"x.mp3x", 2, nullptr},
        {"x.mpg", 0, "Type de fichier incorrect "}, {"x.mpeg", 0, "Type de fichier incorrect "},
        {"x.mp", 0, "Type de fichier incorrect "},
        {"x.mp4", -1, "Fichier différent de MP1, 2 ou 3"}, {"x.mp0", -1, "Fichier différent de MP1, 2 ou 3"},
        {"x.ogg", -1, "Fichier différent de MP1, 2 ou 3"}, {"x", -1, "Fichier différent de MP1, 2 ou 3"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.write(c.name, TaggedFile());
        Analysis a;
        // A marker that no analysis writes, so finding it again proves the label was not touched.
        a.form.Label1.Caption = "avant";
        a.open(path);
        if (!c.message) {
            EXPECT_TRUE(a.host.messages.empty()) << c.name;
            EXPECT_EQ(a.form.ExpectedLayerBits, c.layerBits) << c.name;
            EXPECT_EQ(a.form.Caption, path);
            EXPECT_EQ(a.memo1().at(0), "Titre: Titre") << c.name;
        } else {
            std::string expected = c.message;
            // The message that ends in a space is completed by the path; the other one stands as
            // it is.
            if (expected.back() == ' ') expected += path;
            EXPECT_EQ(a.host.messages, std::vector<std::string>{expected}) << c.name;
            EXPECT_EQ(a.form.Caption, "Version 11.6") << c.name;
            EXPECT_TRUE(a.memo1().empty()) << c.name;
            // A refused file leaves the captions as they were.
            EXPECT_EQ(a.form.Label1.Caption, "avant") << c.name;
            EXPECT_EQ(a.form.Label3.Caption, "Audio MP3") << c.name;
        }
    }
}

TEST(Dispatch, UnopenableFilesKeepTheWindowAsItWas) {
    TempDir dir;
    std::string good = dir.write("bon.mp3", TaggedFile());
    std::string unreadable = dir.write("secret.mp3", TaggedFile());
    chmod(unreadable.c_str(), 0);
    mkdir((dir.path() + "/dossier.mp3").c_str(), 0700);
    // Opening a FIFO for reading normally blocks until a writer comes, so a form that tried it
    // that way would hang here instead of reporting.
    mkfifo((dir.path() + "/tube.mp3").c_str(), 0600);

    for (std::string bad : {dir.path() + "/absent.mp3", dir.path() + "/dossier.mp3", dir.path() + "/tube.mp3",
                            std::string(getuid() == 0 ? "" : unreadable)}) {
        if (bad.empty()) continue;  // root reads everything
        Analysis a;
        a.open(good);
        a.open(bad);
        // Comparing the whole list also shows that the good file opened before added no message.
        // The path and the word after it are joined without a space.
        EXPECT_EQ(a.host.messages, std::vector<std::string>{"Fichier " + bad + "inaccessible!"});
        EXPECT_EQ(a.form.Caption, good);
        EXPECT_EQ(a.memo1().at(0), "Titre: Titre");
        // The outcome tells of the last attempt, even though the window still shows the earlier
        // file.
        EXPECT_EQ(a.form.LastOutcome, RunOutcome::Unopened);
    }
}

TEST(Dispatch, TwoByteFileReportsTheErrorAndShowsNothingOfTheLastFile) {
    TempDir dir;
    Analysis a;
    a.open(dir.write("a.mp3", TaggedFile()));
    // Without these two checks, the empty panes below could simply never have been filled.
    ASSERT_FALSE(a.memo1().empty());
    ASSERT_FALSE(a.memo3().empty());
    // The start of a frame header, which needs four bytes. The file does open, so the caption
    // changes to its path, but the analysis then fails and must still close its input.
    const std::string b = dir.write("b.mp3", Bytes{0xFF, 0xFB});
    a.open(b);
    ASSERT_EQ(a.host.errors.size(), 1u);
    EXPECT_EQ(a.form.LastOutcome, RunOutcome::Failed);
    EXPECT_EQ(a.form.Caption, b);
    EXPECT_TRUE(a.memo1().empty());
    EXPECT_TRUE(a.memo2().empty());
    EXPECT_TRUE(a.memo3().empty());
    EXPECT_FALSE(a.form.InputFile.IsOpen());
}

// An ID3v2.3 tag of APIC frames (JPEG bodies) and a title, then an ID3v1 tag.
Bytes CoveredFile(const std::vector<std::vector<uint8_t>>& jpegs) {
    Bytes frames;
    for (const auto& picture : jpegs) frames.raw(Frame3("APIC", ApicBody("image/jpeg", "", picture)));
    frames.raw(Frame3("TIT2", Bytes{0}.text("T2")));
    return Id3v2Tag(3, frames).zeros(16).raw(TaggedFile());
}

// What the window shows, messages aside.
auto Shown(const Analysis& a) {
    const TForm1& f = a.form;
    return std::make_tuple(f.Caption, f.Label1.Caption, f.Label2.Caption, f.Label3.Caption, a.memo1(), a.memo2(),
                           a.memo3(), f.Form2.Visible, f.Form2.Image1.Picture.Width, f.Form2.Image1.Picture.Height);
}

TEST(Dispatch, NothingOfTheLastFile) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(8, 4, SolidRgb(8, 4, 255, 0, 0));
    std::vector<uint8_t> broken = jpeg;
    broken.resize(40);  // the signature, then too little to decode
    TempDir dir;
    const std::string first = dir.write("premier.mp3", CoveredFile({jpeg}));
    // Width 8 has two sources: the picture kept from the first file when the second does not open,
    // or the second file's own good cover. Zero means that no picture remains.
    struct Case { const char* what; std::string path; bool opens; bool pictureShown; int32_t width; };
    const Case cases[] = {
        {"refused", dir.write("x.mp4", TaggedFile()), false, true, 8},
        {"refused before the digit", dir.write("x.mpg", TaggedFile()), false, true, 8},
        {"cannot be opened", dir.path() + "/absent.mp3", false, true, 8},
        {"fails in its ID3v2 tag",
         dir.write("court.mp3", Id3v2Tag(3, Bytes().text("TIT2").be32(500))), true, false, 0},
        {"an undecodable cover: the window empty", dir.write("casse.mp3", CoveredFile({broken})), true, true, 0},
        {"a good cover, then an undecodable one", dir.write("deux.mp3", CoveredFile({jpeg, broken})), true, true, 8},
        {"an ASF file that fails at once", dir.write("court.wma", Bytes().fill(15, 0x30)), true, false, 0},
    };
    for (const Case& c : cases) {
        // The reference run: the same path in a form that has seen no other file, so anything left
        // over from the first file shows as a difference.
        Analysis alone;
        alone.open(c.path);
        Analysis a;
        a.open(first);
        ASSERT_TRUE(a.form.Form2.Visible);
        // Taken before the second opening, which may change the window.
        const auto before = Shown(a);
        a.open(c.path);
        // A file that opens shows what it shows in a fresh window; one that
        // does not leaves the window as it was.
        EXPECT_EQ(Shown(a), c.opens ? Shown(alone) : before) << c.what;
        EXPECT_EQ(a.form.Form2.Visible, c.pictureShown) << c.what;
        EXPECT_EQ(a.form.Form2.Image1.Picture.Width, c.width) << c.what;
    }
}

TEST(Layout, ResizeRule) {
    RecordingHost host{DateForms::French};
    TForm1 form(host);
    struct Case { int width, m, left2, left3; };
    // Each pane takes a third of the width less 54: (660 - 54) / 3 = 202. Lefts start at 4 and
    // advance by a pane and a gap of 8: 4 + 202 + 8 = 214, then 214 + 202 + 8 = 424.
    for (const Case& c : {Case{660, 202, 214, 424}, Case{900, 282, 294, 584}}) {
        form.Width = c.width;
        form.FormResize();
        EXPECT_EQ(form.Memo1.Left, 4);
        EXPECT_EQ(form.Memo1.Width, c.m);
        EXPECT_EQ(form.Memo2.Left, c.left2);
        EXPECT_EQ(form.Memo3.Left, c.left3);
        EXPECT_EQ(form.Memo3.Width, c.m);
        EXPECT_EQ(form.Label2.Left, c.left2);
        EXPECT_EQ(form.Label3.Left, c.left3);
        EXPECT_EQ(form.Label1.Width, c.m);
    }
    EXPECT_EQ(form.WorkDir.back(), '/');
}

// CRLF is one break, and a lone CR or LF is one too. An empty text adds an empty line, and a text
// that ends in a break leaves an empty line after it, hence seven lines from three additions.
// SetText replaces them all.
TEST(Memo, AddedTextsSplitIntoLines) {
    TMemo m;
    m.Add("a\r\nb\rc\nd");
    m.Add("");
    m.Add("____________________\r\n");
    EXPECT_EQ(m.Lines(), (std::vector<std::string>{"a", "b", "c", "d", "", "____________________", ""}));
    m.SetText("seul");
    EXPECT_EQ(m.Lines(), std::vector<std::string>{"seul"});
}

// A pane that a run does not show keeps no line, whatever is added, and
// still counts each addition; one that it shows keeps each as it came.
TEST(Memo, APaneNotKeptDropsItsLinesAndCountsTheAdditions) {
    const std::string longLine(40, 'x');
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept" : "not kept");
        TMemo m;
        m.Kept = kept;
        const unsigned before = m.Revision();
        m.Add(longLine);
        m.Add("Tag version \"03\"");
        m.Add("a\nb");
        // The revision counts calls, not lines: the last text makes two lines but adds one, so
        // both kinds of pane advance by 3.
        EXPECT_EQ(m.Revision(), before + 3);
        EXPECT_EQ(m.Lines(), kept ? (std::vector<std::string>{longLine, "Tag version \"03\"", "a", "b"})
                                  : std::vector<std::string>{});
    }
}

}  // namespace
