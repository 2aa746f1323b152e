#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Fixtures.h"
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
        a.form.Label1.Caption = "avant";
        a.open(path);
        if (!c.message) {
            EXPECT_TRUE(a.host.messages.empty()) << c.name;
            EXPECT_EQ(a.form.ExpectedLayerBits, c.layerBits) << c.name;
            EXPECT_EQ(a.form.Caption, path);
            EXPECT_EQ(a.memo1().at(0), "Titre: Titre") << c.name;
        } else {
            std::string expected = c.message;
            if (expected.back() == ' ') expected += path;
            EXPECT_EQ(a.host.messages, std::vector<std::string>{expected}) << c.name;
            EXPECT_EQ(a.form.Caption, "Version 11.6") << c.name;
            EXPECT_TRUE(a.memo1().empty()) << c.name;
            // Captions are set before the digit is even looked at.
            EXPECT_EQ(a.form.Label1.Caption, "Tag ID3 v1") << c.name;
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
    mkfifo((dir.path() + "/tube.mp3").c_str(), 0600);

    for (std::string bad : {dir.path() + "/absent.mp3", dir.path() + "/dossier.mp3", dir.path() + "/tube.mp3",
                            std::string(getuid() == 0 ? "" : unreadable)}) {
        if (bad.empty()) continue;  // root reads everything
        Analysis a;
        a.open(good);
        a.open(bad);
        EXPECT_EQ(a.host.messages, std::vector<std::string>{"Fichier " + bad + "inaccessible!"});
        EXPECT_EQ(a.form.Caption, good);
        EXPECT_EQ(a.memo1().at(0), "Titre: Titre");
        EXPECT_EQ(a.form.LastOutcome, RunOutcome::Unopened);
    }
}

TEST(Dispatch, TwoByteFileReportsTheErrorAndKeepsOtherPanes) {
    TempDir dir;
    Analysis a;
    a.open(dir.write("a.mp3", TaggedFile()));
    a.form.Memo2.Add("ancien v2");
    a.form.Memo3.Add("ancien audio");
    const std::vector<std::string> audioBefore = a.memo3();
    a.open(dir.write("b.mp3", Bytes{0xFF, 0xFB}));
    ASSERT_EQ(a.host.errors.size(), 1u);
    EXPECT_EQ(a.form.LastOutcome, RunOutcome::Failed);
    EXPECT_TRUE(a.memo2().empty());
    EXPECT_EQ(a.memo3(), audioBefore);
    EXPECT_FALSE(a.form.InputFile.IsOpen());
}

TEST(Layout, ResizeRule) {
    RecordingHost host{DateForms::French};
    TForm1 form(host);
    struct Case { int width, m, left2, left3; };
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

TEST(Memo, AddedTextsSplitIntoLines) {
    TMemo m;
    m.Add("a\r\nb\rc\nd");
    m.Add("");
    m.Add("____________________\r\n");
    EXPECT_EQ(m.Lines(), (std::vector<std::string>{"a", "b", "c", "d", "", "____________________", ""}));
    m.SetText("seul");
    EXPECT_EQ(m.Lines(), std::vector<std::string>{"seul"});
}

}  // namespace
