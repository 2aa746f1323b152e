// The ID3v2 frame lister: versions, sizes, genres, pictures and the end of
// the walk, on tags built from bytes and on files written by real taggers.
#include <gtest/gtest.h>

#include "io/ReadField.h"
#include "support/Fixtures.h"
#include "support/Images.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Lines = std::vector<std::string>;

Bytes Tag(uint8_t version, const Bytes& frames, uint32_t tagSize = 0) { return Id3v2Tag(version, frames, tagSize); }

// The tag, some padding, and 128 bytes without an ID3v1 tag after it.
struct Listed : AnalysedBytes {
    explicit Listed(const Bytes& tag, size_t padding = 16) : AnalysedBytes(Id3v2File(tag, padding)) {}
};

TEST(Id3v2, Versions) {
    struct Case { const char* name; Bytes file; Lines lines; int64_t audioSearchStart; };
    const std::string long256(256, 'x');
    const std::string long257(257, 'y');
    const Case cases[] = {
        {"v3, the size of 2587", Tag(3, Frame3("TIT2", Bytes{0}.text("Hello")), 2587),
         {"Tag version \"03\"", "Longueur Tag : 000A1B(2587,d)", "TIT2 : Hello", "Fin des tags trouvée : 30"}, 26},
        {"v2, a size of 00 01 00", Tag(2, Frame2("TT2", Bytes().text(long256)).raw(Frame2("TP1", Bytes{0, 'X'}))),
         {"Tag version \"02\"", "Longueur Tag : 00010E(270,d)", "TT2 : " + long256, "TP1 : X",
          "Fin des tags trouvée : 283"},
         280},
        {"v4, a synchsafe size of 00 00 02 01", Tag(4, Frame4("TIT2", Bytes().text(long257)).raw(Frame4("TPE1", Bytes{3, 'Y', 0}))),
         {"Tag version \"04\"", "Longueur Tag : 000118(280,d)", "TIT2 : " + long257, "TPE1 : Y",
          "Fin des tags trouvée : 294"},
         290},
        // A size byte with its top bit set still counts whole: 1 x 128 + 0x83.
        {"v4, a size byte above 7F", Tag(4, Bytes().text("TIT2").raw({0, 0, 1, 0x83}).be16(0).fill(0x103, 'z')),
         {"Tag version \"04\"", "Longueur Tag : 00010D(269,d)", "TIT2 : " + std::string(0x103, 'z'),
          "Fin des tags trouvée : 283"},
         279},
        {"padding alone", Tag(3, Bytes().zeros(20)),
         {"Tag version \"03\"", "Longueur Tag : 000014(20,d)", " : ", "Fin des tags trouvée : 24"}, 20},
        {"version 5", Tag(5, Frame3("TIT2", Bytes{0}.text("Hello"))),
         {"Version tag inconnu", "Fin des tags trouvée : 10"}, 0},
        {"no tag", Bytes().text("ID2").zeros(20), {"Pas de tag ID3v2"}, 0},
        // Only the identifiers after the first are tested.
        {"a first frame of lower case", Tag(3, Frame3("tit2", Bytes{0}.text("a")).raw(Frame3("TPE1", Bytes{0}.text("b")))),
         {"Tag version \"03\"", "Longueur Tag : 000018(24,d)", "tit2 : a", "TPE1 : b", "Fin des tags trouvée : 38"}, 34},
    };
    for (const Case& c : cases) {
        Listed l(c.file);
        EXPECT_EQ(l.a.memo2(), c.lines) << c.name;
        EXPECT_EQ(l.a.form.AudioSearchStart, c.audioSearchStart) << c.name;
        EXPECT_TRUE(l.a.host.errors.empty()) << c.name;
        EXPECT_EQ(l.a.memo1(), Lines{"Pas de tag ID3v1"}) << c.name;
    }
}

TEST(Id3v2, Genres) {
    struct Case { const char* content; const char* shown; };
    const Case cases[] = {
        {"(17)", "(17) -- Rock"},   {"Rock", "Rock"},           {"(RX)", "(RX)"},
        {"(0)", "(0) -- Blues"},    {"(191)", "(191) -- Psybient"}, {"(192)", "(192)"},
        {"(-1)", "(-1)"},           {"(17", "(17"},             {"()", "()"},
        {"(99999999999)", "(99999999999)"}, {"(17)Rock", "(17)Rock -- Rock"}, {"(+8)", "(+8) -- Jazz"},
        {"( 17)", "( 17)"},         {"", ""},
    };
    for (const Case& c : cases) {
        Listed v3(Tag(3, Frame3("TCON", Bytes{0}.text(c.content))));
        EXPECT_EQ(v3.a.memo2().at(2), std::string("TCON : ") + c.shown) << c.content;
        Listed v2(Tag(2, Frame2("TCO", Bytes{0}.text(c.content))));
        EXPECT_EQ(v2.a.memo2().at(2), std::string("TCO : ") + c.shown) << c.content;
    }
    // Other frames are never named.
    Listed title(Tag(3, Frame3("TIT2", Bytes{0}.text("(17)"))));
    EXPECT_EQ(title.a.memo2().at(2), "TIT2 : (17)");
}

TEST(Id3v2, TwoPicturesAndOneOk) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(8, 4, SolidRgb(8, 4, 255, 0, 0));
    PngSpec s;
    s.width = 3, s.height = 2, s.rows.assign(18, 7);
    const std::vector<uint8_t> png = EncodePng(s);
    const Bytes first = ApicBody("image/jpeg", "Cover", jpeg);
    const Bytes second = ApicBody("image/png", "", png);
    const Bytes frames = Frame3("APIC", first).raw(Frame3("TIT2", Bytes{0}.text("T"))).raw(Frame3("APIC", second));
    const int64_t end = 10 + static_cast<int64_t>(frames.size());
    Listed l(Tag(3, frames));
    EXPECT_EQ(l.a.host.messages, Lines{"OK"});
    EXPECT_EQ(l.a.memo2(), (Lines{"Tag version \"03\"",
                                  "Longueur Tag : " + IntToHex(end - 10, 6) + "(" + IntToStr(end - 10) + ",d)",
                                  "APIC : Taille de image : " + IntToStr(first.size()),
                                  "           Type de image : image/jpeg - Cover", "TIT2 : T",
                                  "APIC : Taille de image : " + IntToStr(second.size()),
                                  "           Type de image : image/png",
                                  "Fin des tags trouvée : " + IntToStr(end + 4)}));
    EXPECT_EQ(l.a.form.AudioSearchStart, end);
    EXPECT_TRUE(l.a.form.Form2.Visible);
    EXPECT_EQ(l.a.form.Form2.Image1.Picture.Width, 3);
}

TEST(Id3v2, SizesOf2GBOrMoreMoveForward) {
    // A text frame reads nothing and the walk goes on after its header:
    // there the content bytes read as the identifier "TPE1".
    Listed text(Tag(3, Bytes().text("TIT2").be32(0xFFFFFFFF).be16(0).raw(Frame3("TPE1", Bytes{0}.text("b")))));
    EXPECT_EQ(text.a.memo2(), (Lines{"Tag version \"03\"", "Longueur Tag : 000016(22,d)", "TIT2 : ", "TPE1 : b",
                                     "Fin des tags trouvée : 36"}));
    // A picture frame is not taken; the walk goes on from its body.
    Listed picture(Tag(3, Bytes().text("APIC").be32(0x80000000).be16(0).raw(ApicBody("image/png", "", {1, 2}))));
    EXPECT_EQ(picture.a.memo2(), (Lines{"Tag version \"03\"", "Longueur Tag : 000019(25,d)",
                                        "APIC : Taille de image : -2147483648",
                                        "           Type de image : Problème Image", "Fin des tags trouvée : 24"}));
    EXPECT_TRUE(picture.a.host.messages.empty());
    EXPECT_TRUE(picture.a.host.errors.empty());
}

TEST(Id3v2, FramesThatRunPastTheFile) {
    struct Case { const char* name; Bytes tag; Lines lines; };
    const Case cases[] = {
        {"a text frame", Tag(3, Frame3("TIT2", Bytes{0}.text("a")).raw(Bytes().text("TPE1").be32(5000).be16(0))),
         {"Tag version \"03\"", "Longueur Tag : 000016(22,d)", "TIT2 : a"}},
        {"a picture frame", Tag(3, Bytes().text("APIC").be32(5000).be16(0).raw(ApicBody("image/png", "", {0x89}))),
         {"Tag version \"03\"", "Longueur Tag : 000018(24,d)"}},
        {"a MIME type without its terminator", Tag(3, Bytes().text("APIC").be32(300).be16(0).u8(0).fill(300, 'm')),
         {"Tag version \"03\"", "Longueur Tag : 000137(311,d)"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Analysis a;
        a.form.Memo1.Add("avant");
        a.open(dir.write("t.mp3", c.tag));
        EXPECT_EQ(a.memo2(), c.lines) << c.name;
        EXPECT_EQ(a.host.errors, Lines{"Lecture au-delà de la fin du fichier"}) << c.name;
        EXPECT_EQ(a.memo1(), Lines{"avant"}) << c.name;
        EXPECT_FALSE(a.form.InputFile.IsOpen()) << c.name;
    }
}

TEST(Id3v2, FilesWrittenByRealTaggers) {
    struct Case { const char* file; Lines lines; Lines messages; int32_t width, height; };
    const Case cases[] = {
        {"id3v22.mp3",
         {"Tag version \"02\"", "Longueur Tag : 000177(375,d)", "TT2 : Titre v2.2", "TP1 : Sondeur",
          "TCO : (0) -- Blues", "PIC : Taille de image : 261", "           Type de image : JPG - Pochette",
          "Fin des tags trouvée : 324"},
         {}, 64, 32},
        {"id3v23-utf16.mp3",
         {"Tag version \"03\"", "Longueur Tag : 00030F(783,d)", "APIC : Taille de image : 280",
          "           Type de image : image/jpeg - Pochette", "APIC : Taille de image : 146",
          "           Type de image : image/png - Dos", "TCON : Rock", "TIT2 : Titre v2.3", "TPE1 : Sondeur",
          "Fin des tags trouvée : 541"},
         {"OK"}, 48, 24},
        {"id3v24.mp3",
         {"Tag version \"04\"", "Longueur Tag : 0004DF(1247,d)", "TIT2 : Titre v2.4", "TPE1 : Sondeur",
          "TCON : (17) -- Rock", "APIC : Taille de image : 156", "           Type de image : image/png - Pochette",
          "Fin des tags trouvée : 237"},
         {}, 48, 24},
    };
    for (const Case& c : cases) {
        Analysis a;
        a.open(std::string(SONDEUR_TEST_DATA) + "/" + c.file);
        EXPECT_EQ(a.memo2(), c.lines) << c.file;
        EXPECT_EQ(a.host.messages, c.messages) << c.file;
        EXPECT_TRUE(a.host.errors.empty()) << c.file;
        const TBitmap& p = a.form.Form2.Image1.Picture;
        EXPECT_TRUE(a.form.Form2.Visible) << c.file;
        ASSERT_EQ(p.Width, c.width) << c.file;
        ASSERT_EQ(p.Height, c.height) << c.file;
        // The covers are two halves: red | blue for the JPEG, green | yellow for the PNG.
        auto at = [&](int x) { return p.Rgb.data() + (static_cast<size_t>(c.height / 2) * c.width + x) * 3; };
        const uint8_t* left = at(c.width / 4);
        const uint8_t* right = at(3 * c.width / 4);
        if (c.width == 64) {
            EXPECT_GT(left[0], 200) << c.file;
            EXPECT_LT(left[2], 60) << c.file;
            EXPECT_LT(right[0], 60) << c.file;
            EXPECT_GT(right[2], 200) << c.file;
        } else {
            EXPECT_LT(left[0], 10) << c.file;
            EXPECT_GT(left[1], 100) << c.file;
            EXPECT_GT(right[0], 245) << c.file;
            EXPECT_GT(right[1], 245) << c.file;
            EXPECT_LT(right[2], 10) << c.file;
        }
    }
}

TEST(Id3v2, EachFileStartsWithoutAPictureSeen) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(8, 4, SolidRgb(8, 4, 255, 0, 0));
    TempDir dir;
    const std::string path = dir.write("t.mp3", Tag(3, Frame3("APIC", ApicBody("image/jpeg", "", jpeg))).zeros(128));
    Analysis a;
    a.open(path);
    a.open(path);
    EXPECT_TRUE(a.host.messages.empty());
}

}  // namespace
