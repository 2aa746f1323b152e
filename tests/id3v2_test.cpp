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

// With tagSize left at 0 the header states the real length of the frames, as the expected length
// lines show: 262 + 8 bytes give 270. Another value is declared as it stands, even when it
// disagrees with the frames.
Bytes Tag(uint8_t version, const Bytes& frames, uint32_t tagSize = 0) { return Id3v2Tag(version, frames, tagSize); }

// The tag, some padding, and 128 bytes without an ID3v1 tag after it.
struct Listed : AnalysedBytes {
    // The base class has analysed the file by the time the constructor returns, so a test can read
    // the memos, the form and the host through the member a at once.
    explicit Listed(const Bytes& tag, size_t padding = 16) : AnalysedBytes(Id3v2File(tag, padding)) {}
};

TEST(Id3v2, Versions) {
    struct Case { const char* name; Bytes file; Lines lines; int64_t audioSearchStart; };
    const std::string long256(256, 'x');
    const std::string long257(257, 'y');
    // The end line gives the position after the identifier that stopped the walk, and the audio
    // search starts before it. In the first case the header takes 10 bytes and the frame 10 + 6,
    // so the search starts at 26 and the end line says 30. Version 2 identifiers have three bytes,
    // hence 280 and 283. The declared 2587 does not move either number. An unknown version or a
    // missing tag leaves the search start at 0.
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
        // The file ends in 128 bytes that are no ID3v1 tag, so this line also shows that the
        // analysis went on after the ID3v2 walk.
        EXPECT_EQ(l.a.memo1(), Lines{"Pas de tag ID3v1"}) << c.name;
    }
}

TEST(Id3v2, Genres) {
    struct Case { const char* content; const char* shown; };
    // A name is added when the content opens with a number in parentheses that lies within the
    // table, 0 to 191. What follows the parenthesis is kept and does not prevent the name, a plus
    // sign is accepted and a leading space is not. Content that fails the test, such as a number
    // too large for 32 bits, is shown unchanged.
    const Case cases[] = {
        {"(17)", "(17) -- Rock"},   {"Rock", "Rock"},           {"(RX)", "(RX)"},
        {"(0)", "(0) -- Blues"},    {"(191)", "(191) -- Psybient"}, {"(192)", "(192)"},
        {"(-1)", "(-1)"},           {"(17", "(17"},             {"()", "()"},
        {"(99999999999)", "(99999999999)"}, {"(17)Rock", "(17)Rock -- Rock"}, {"(+8)", "(+8) -- Jazz"},
        {"( 17)", "( 17)"},         {"", ""},
    };
    for (const Case& c : cases) {
        Listed v3(Tag(3, Frame3("TCON", Bytes{0}.text(c.content))));
        // Index 2 is the first frame, after the version and length lines; at() throws instead of
        // reading outside the list if the walk stopped early.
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
    // The 18 bytes are 2 rows of 3 pixels with 3 bytes each. The sizes of the two pictures differ,
    // so the width tells which one is on display at the end.
    s.width = 3, s.height = 2, s.rows.assign(18, 7);
    const std::vector<uint8_t> png = EncodePng(s);
    const Bytes first = ApicBody("image/jpeg", "Cover", jpeg);
    const Bytes second = ApicBody("image/png", "", png);
    const Bytes frames = Frame3("APIC", first).raw(Frame3("TIT2", Bytes{0}.text("T"))).raw(Frame3("APIC", second));
    // The position just after the last frame: 10 bytes of tag header, then the frames. The length
    // line, the end line and the audio search start are all derived from it.
    const int64_t end = 10 + static_cast<int64_t>(frames.size());
    Listed l(Tag(3, frames));
    // Two pictures give a single message; a tag with one picture gives none, as other tests here
    // check.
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
    // The PNG is 3 wide and the JPEG 8, so the later picture has replaced the earlier one.
    EXPECT_EQ(l.a.form.Form2.Image1.Picture.Width, 3);
}

TEST(Id3v2, SizesOf2GBOrMoreMoveForward) {
    // A text frame reads nothing and the walk goes on after its header:
    // there the content bytes read as the identifier "TPE1".
    Listed text(Tag(3, Bytes().text("TIT2").be32(0xFFFFFFFF).be16(0).raw(Frame3("TPE1", Bytes{0}.text("b")))));
    // Taken as a signed 32-bit number the size is -1, and adding it would move the walk backwards.
    // Going on after the header instead, the next frame is found at 20 and ends at 32, and the end
    // line says 32 + 4 = 36.
    EXPECT_EQ(text.a.memo2(), (Lines{"Tag version \"03\"", "Longueur Tag : 000016(22,d)", "TIT2 : ", "TPE1 : b",
                                     "Fin des tags trouvée : 36"}));
    // A picture frame is not taken; the walk goes on from its body.
    Listed picture(Tag(3, Bytes().text("APIC").be32(0x80000000).be16(0).raw(ApicBody("image/png", "", {1, 2}))));
    // The size line shows the signed value. The body starts at 20 and its first four bytes are no
    // identifier, so the walk ends at 24.
    EXPECT_EQ(picture.a.memo2(), (Lines{"Tag version \"03\"", "Longueur Tag : 000019(25,d)",
                                        "APIC : Taille de image : -2147483648",
                                        "           Type de image : Problème Image", "Fin des tags trouvée : 24"}));
    EXPECT_TRUE(picture.a.host.messages.empty());
    EXPECT_TRUE(picture.a.host.errors.empty());
}

TEST(Id3v2, FramesThatRunPastTheFile) {
    struct Case { const char* name; Bytes tag; Lines lines; };
    // In the first two cases the declared 5000 bytes are not in the file. In the third the size of
    // 300 fits, but the search for the zero after the MIME type finds none and reaches the end of
    // the file. The frame that fails leaves no line of its own and no end line follows, while
    // frames listed before it stay.
    const Case cases[] = {
        {"a text frame", Tag(3, Frame3("TIT2", Bytes{0}.text("a")).raw(Bytes().text("TPE1").be32(5000).be16(0))),
         {"Tag version \"03\"", "Longueur Tag : 000016(22,d)", "TIT2 : a"}},
        {"a picture frame", Tag(3, Bytes().text("APIC").be32(5000).be16(0).raw(ApicBody("image/png", "", {0x89}))),
         {"Tag version \"03\"", "Longueur Tag : 000018(24,d)"}},
        {"a MIME type without its terminator", Tag(3, Bytes().text("APIC").be32(300).be16(0).u8(0).fill(300, 'm')),
         {"Tag version \"03\"", "Longueur Tag : 000137(311,d)"}},
    };
    for (const Case& c : cases) {
        // The file is written directly because Listed would add padding and 128 more bytes after
        // the tag, and the reads have to meet the end of the file right after it.
        TempDir dir;
        Analysis a;
        a.form.Memo1.Add("avant");
        a.open(dir.write("t.mp3", c.tag));
        EXPECT_EQ(a.memo2(), c.lines) << c.name;
        EXPECT_EQ(a.host.errors, Lines{"Lecture au-delà de la fin du fichier"}) << c.name;
        EXPECT_TRUE(a.memo1().empty()) << c.name;  // emptied when the file opened
        // A failed analysis must not leave the input file open.
        EXPECT_FALSE(a.form.InputFile.IsOpen()) << c.name;
    }
}

// The frames between the length line and the end line.
Lines FrameLines(const Listed& l) {
    const Lines& all = l.a.memo2();
    // A walk that failed before its first frame leaves two lines, and begin() + 2 would then lie
    // beyond end() - 1. The last line is taken to be the end line, so a walk that failed after
    // listing a frame would lose that frame's line here.
    return all.size() < 3 ? Lines{} : Lines(all.begin() + 2, all.end() - 1);
}

// U+FFFD in UTF-8, which takes the place of what cannot be decoded.
constexpr char kFffd[] = "\xEF\xBF\xBD";

// The first content byte selects the decoding: 0 for single bytes read as cp1252, 1 for UTF-16
// with a byte order mark, 2 for UTF-16BE and 3 for UTF-8. Zeros then separate values, shown with "
// / " between them. An encoding byte above 3, or a frame kind that declares no encoding, falls
// back to the byte rendering, which drops control bytes and does not split at zeros.
TEST(Id3v2, TextByItsDeclaredEncoding) {
    struct Case { const char* name; int version; const char* id; Bytes content; Lines lines; };
    const std::string r = kFffd;
    // The number of marks follows from how far a sequence could still be valid. E2 82 is a correct
    // start, so the pair gives one mark when 'b' cuts it. F0 cannot be followed by 80, nor ED by
    // A0, so the lead byte and each byte after it give a mark of their own. In UTF-16 the zeros of
    // 41 00 00 01 straddle two units, 0041 and 0100, and end nothing. The address of a WXXX frame
    // is read as single bytes whatever encoding its description has.
    const Case cases[] = {
        {"ISO-8859-1, one string", 4, "TIT2", Bytes{0}.text("Hello"), {"TIT2 : Hello"}},
        {"ISO-8859-1 read as cp1252", 3, "TIT2", Bytes{0}.text("L'\xE9t\xE9 \x80 \x9C\xFE\xFF"),
         {"TIT2 : L'été € œþÿ"}},
        {"controls dropped, CR LF kept", 3, "TIT2", Bytes{0}.text("a\x01" "b\x7F" "c\x81" "d\r\ne"),
         {"TIT2 : abcd", "e"}},
        {"UTF-8", 4, "TIT2", Bytes{3}.text("L'\xC3\xA9t\xC3\xA9 indien"), {"TIT2 : L'été indien"}},
        {"UTF-8, two values", 4, "TPE1", Bytes{3}.text("Joe Dassin").u8(0).text("Ch\xC5\x93ur").u8(0),
         {"TPE1 : Joe Dassin / Chœur"}},
        {"UTF-8, empty values at the end dropped, not between", 4, "TPE1",
         Bytes{3}.text("a").u8(0).u8(0).text("b").u8(0).u8(0), {"TPE1 : a /  / b"}},
        {"UTF-8 BOM dropped", 4, "TIT2", Bytes{3}.raw({0xEF, 0xBB, 0xBF}).text("x"), {"TIT2 : x"}},
        {"UTF-8 four bytes", 4, "TIT2", Bytes{3}.raw({0xF0, 0x9F, 0x98, 0x80}), {"TIT2 : \xF0\x9F\x98\x80"}},
        // One U+FFFD for each maximal invalid subsequence.
        {"UTF-8, a lone continuation", 4, "TIT2", Bytes{3}.text("a\x80" "b"), {"TIT2 : a" + r + "b"}},
        {"UTF-8, a cut sequence", 4, "TIT2", Bytes{3}.text("a\xE2\x82" "b"), {"TIT2 : a" + r + "b"}},
        {"UTF-8, a cut sequence at the end", 4, "TIT2", Bytes{3}.text("a\xF0\x9F\x98"), {"TIT2 : a" + r}},
        {"UTF-8, an overlong form", 4, "TIT2", Bytes{3}.raw({0xF0, 0x80, 0x80}), {"TIT2 : " + r + r + r}},
        {"UTF-8, a surrogate", 4, "TIT2", Bytes{3}.raw({0xED, 0xA0, 0x80}), {"TIT2 : " + r + r + r}},
        {"UTF-8, C0 and FF", 4, "TIT2", Bytes{3}.raw({0xC0, 0xAF, 0xFF, 'z'}), {"TIT2 : " + r + r + r + "z"}},
        {"UTF-16, little-endian BOM", 3, "TIT2", Bytes{1}.raw({0xFF, 0xFE, 0x2D, 0x4E, 0x87, 0x65}),
         {"TIT2 : 中文"}},
        {"UTF-16, big-endian BOM", 3, "TPE1", Bytes{1}.raw({0xFE, 0xFF, 0x01, 0x53, 0x20, 0xAC, 0, 0}),
         {"TPE1 : œ€"}},
        {"UTF-16 without BOM: little-endian", 3, "TIT2", Bytes{1}.raw({0x53, 0x01}), {"TIT2 : œ"}},
        {"UTF-16, a BOM for each value", 3, "TPE1",
         Bytes{1}.raw({0xFF, 0xFE, 'J', 0, 0, 0, 0xFE, 0xFF, 0, 'K', 0, 0}), {"TPE1 : J / K"}},
        {"UTF-16, a zero pair at an odd offset is no end", 3, "TIT2", Bytes{1}.raw({'A', 0, 0, 1}),
         {"TIT2 : A\u0100"}},
        {"UTF-16, a surrogate pair", 4, "TIT2", Bytes{1}.raw({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}),
         {"TIT2 : \xF0\x9F\x98\x80"}},
        {"UTF-16, lone surrogates", 4, "TIT2", Bytes{1}.raw({0x3D, 0xD8, 'A', 0, 0x00, 0xDE}),
         {"TIT2 : " + r + "A" + r}},
        {"UTF-16, an odd last byte", 4, "TIT2", Bytes{1}.raw({0xFF, 0xFE, 'A', 0, 'B'}), {"TIT2 : A" + r}},
        {"UTF-16, a leading surrogate cut by the end", 4, "TIT2", Bytes{1}.raw({0xFF, 0xFE, 'A', 0, 0x3D, 0xD8, 'x'}),
         {"TIT2 : A" + r}},
        {"UTF-16BE", 4, "TIT2", Bytes{2}.raw({0, 'H', 0, 'i', 0, 0, 0, 1, 0, 'x'}), {"TIT2 : Hi / x"}},
        {"TXXX", 4, "TXXX", Bytes{3}.text("Humeur").u8(0).text("gaie").u8(0).text("vive"),
         {"TXXX : Humeur : gaie / vive"}},
        {"TXXX without a description", 4, "TXXX", Bytes{3}.u8(0).text("gaie"), {"TXXX : gaie"}},
        {"COMM", 4, "COMM", Bytes{3}.text("fra").u8(0).text("Tr\xC3\xA8s belle chanson"),
         {"COMM : [fra] Très belle chanson"}},
        {"COMM with a description, UTF-16", 3, "COMM",
         Bytes{1}.text("eng").raw({0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 0xAC, 0x20}), {"COMM : [eng] d : €"}},
        {"USLT over two lines", 4, "USLT", Bytes{0}.text("fra").u8(0).text("un\r\ndeux"), {"USLT : [fra] un", "deux"}},
        {"COMM of three bytes keeps the byte rendering", 4, "COMM", Bytes{3}.text("fr"), {"COMM : fr"}},
        {"WXXX", 4, "WXXX", Bytes{0}.text("Site").u8(0).text("http://a.fr/\xE9").u8(0).text("reste"),
         {"WXXX : Site : http://a.fr/é"}},
        {"WXXX, UTF-16 description, no description", 3, "WXXX", Bytes{1}.raw({0xFF, 0xFE, 0, 0}).text("http://b"),
         {"WXXX : http://b"}},
        {"an encoding byte above 3 keeps the byte rendering", 4, "TIT2", Bytes{4}.text("a").u8(0).text("b"),
         {"TIT2 : ab"}},
        {"empty content", 4, "TIT2", Bytes(), {"TIT2 : "}},
        {"the genre named from the decoded value", 4, "TCON", Bytes{1}.raw({0xFF, 0xFE, '(', 0, '9', 0, ')', 0}),
         {"TCON : (9) -- Metal"}},
        {"a frame that declares no encoding", 4, "PRIV", Bytes{3}.text("a\xC3\xA9"), {"PRIV : aÃ©"}},
        {"version 2: TT2", 2, "TT2", Bytes{1}.raw({0xFF, 0xFE, 0x53, 0x01}), {"TT2 : œ"}},
        {"version 2: TXX", 2, "TXX", Bytes{0}.text("d").u8(0).text("v"), {"TXX : d : v"}},
        {"version 2: COM", 2, "COM", Bytes{0}.text("fra").u8(0).text("c"), {"COM : [fra] c"}},
        {"version 2: ULT", 2, "ULT", Bytes{0}.text("fra").text("d").u8(0).text("l"), {"ULT : [fra] d : l"}},
        {"version 2: WXX", 2, "WXX", Bytes{0}.u8(0).text("http://c"), {"WXX : http://c"}},
    };
    for (const Case& c : cases) {
        // The same content needs a different header in each version: six bytes with a three-byte
        // identifier in version 2, ten bytes in 3 and 4, where only version 4 writes the size with
        // seven bits to a byte.
        const Bytes frame = c.version == 2 ? Frame2(c.id, c.content)
                            : c.version == 3 ? Frame3(c.id, c.content)
                                             : Frame4(c.id, c.content);
        Listed l(Tag(static_cast<uint8_t>(c.version), frame));
        EXPECT_EQ(FrameLines(l), c.lines) << c.name;
        // The walk advances by the stored size, not by what was decoded: a WXXX address that ends
        // at a zero still has the bytes after it skipped.
        EXPECT_EQ(l.a.form.AudioSearchStart, 10 + static_cast<int64_t>(frame.size())) << c.name;
    }
}

// A version 4 frame with its second flag byte, and a size of its own when given.
Bytes Frame4Flags(std::string_view id, uint8_t flags, const Bytes& body, int64_t size = -1) {
    // A negative size stands for the length of the body, so 0 remains usable as a declared size.
    // The first flag byte stays 0.
    return Bytes().text(id).synchsafe(static_cast<uint32_t>(size < 0 ? body.size() : size)).u8(0).u8(flags).raw(body);
}

TEST(Id3v2, FrameFlagsAndExtendedHeaders) {
    struct Case { const char* name; Bytes tag; Lines lines; };
    const Bytes title = Frame4("TIT2", Bytes{3}.text("Titre"));
    const Bytes v3Title = Frame3("TIT2", Bytes{0}.text("Titre"));
    // A header with flags; the size counts everything after it.
    auto tag = [](uint8_t version, uint8_t flags, const Bytes& rest) {
        // The size is counted from rest, so an extended header is part of it, as are the frames.
        return Bytes().text("ID3").u8(version).u8(0).u8(flags).synchsafe(static_cast<uint32_t>(rest.size())).raw(rest);
    };
    // A version 4 extended header counts its own four size bytes, so 6 covers 4 + 2; in version 3
    // the 6 leaves them out and 10 bytes are skipped. With FFFFFFF0 the walk reads those bytes as
    // an identifier, of which the byte rendering shows just F0, and the zeros after it as an empty
    // frame. In version 4 the group byte and the data length come before the content and are
    // removed first. Compressed and encrypted content is not decoded, so its bytes appear with the
    // control bytes dropped.
    const Case cases[] = {
        {"v4 extended header", tag(4, 0x40, Bytes().synchsafe(6).raw({1, 0}).raw(title)), {"TIT2 : Titre"}},
        {"v3 extended header", tag(3, 0x40, Bytes().be32(6).zeros(6).raw(v3Title)), {"TIT2 : Titre"}},
        {"v3 extended header of 10 bytes", tag(3, 0x40, Bytes().be32(10).zeros(10).raw(v3Title)), {"TIT2 : Titre"}},
        // Larger than the tag: the walk starts right after the tag header.
        // Sizes that do not fit the tag: the walk starts right after the tag
        // header, where these sizes read as a frame.
        {"v4 extended header larger than the tag", tag(4, 0x40, Frame4("TIT2", Bytes{3}.text("X")).raw(title)),
         {"TIT2 : X", "TIT2 : Titre"}},
        {"v3 extended header larger than the tag", tag(3, 0x40, Frame3("TIT2", Bytes{0}.text("X")).raw(v3Title)),
         {"TIT2 : X", "TIT2 : Titre"}},
        {"v3 extended header of 2 GB", tag(3, 0x40, Bytes().be32(0xFFFFFFF0).zeros(6).raw(v3Title)),
         {"ð : ", "TIT2 : Titre"}},
        {"no extended header flag", tag(4, 0, title), {"TIT2 : Titre"}},
        {"version 2 has no extended header", tag(2, 0x40, Frame2("TT2", Bytes{0}.text("T"))), {"TT2 : T"}},
        {"group byte", tag(4, 0, Frame4Flags("TIT2", 0x40, Bytes{7, 3}.text("G"))), {"TIT2 : G"}},
        {"data length indicator", tag(4, 0, Frame4Flags("TIT2", 0x01, Bytes().synchsafe(2).u8(3).text("D"))),
         {"TIT2 : D"}},
        {"group byte and data length", tag(4, 0, Frame4Flags("TIT2", 0x41, Bytes{7}.synchsafe(2).u8(3).text("B"))),
         {"TIT2 : B"}},
        {"unsynchronised frame", tag(4, 0, Frame4Flags("TIT2", 0x02, Bytes{0}.raw({'a', 0xFF, 0, 'b'}))),
         {"TIT2 : aÿb"}},
        {"unsynchronised tag", tag(4, 0x80, Frame4("TIT2", Bytes{0}.raw({'a', 0xFF, 0, 'b'}))), {"TIT2 : aÿb"}},
        {"a v3 tag's unsynchronisation is not undone", tag(3, 0x80, Frame3("TIT2", Bytes{0}.raw({'a', 0xFF, 0, 'b'}))),
         {"TIT2 : aÿ / b"}},
        {"v3 frame flags are not read", tag(3, 0, Bytes().text("TIT2").be32(3).raw({0, 0x41, 0, 'A', 'B'})),
         {"TIT2 : AB"}},
        {"compressed: as stored", tag(4, 0, Frame4Flags("TIT2", 0x09, Bytes().synchsafe(9).raw({0x78, 0x9C}))),
         {"TIT2 : xœ"}},
        {"encrypted: as stored", tag(4, 0, Frame4Flags("TIT2", 0x04, Bytes{0x80, 3}.text("E"))), {"TIT2 : €E"}},
        {"too short for its data length", tag(4, 0, Frame4Flags("TIT2", 0x01, Bytes{3, 'a', 'b'})), {"TIT2 : ab"}},
        {"a frame other than text, unsynchronised", tag(4, 0, Frame4Flags("PRIV", 0x03, Bytes().synchsafe(3).raw({'p', 0xFF, 0, 'q'}))),
         {"PRIV : pq"}},
    };
    for (const Case& c : cases) {
        Listed l(c.tag);
        EXPECT_EQ(FrameLines(l), c.lines) << c.name;
        // A size or flag that cannot be honoured changes how the bytes are read; it is not
        // reported as an error.
        EXPECT_TRUE(l.a.host.errors.empty()) << c.name;
    }
}

// Unsynchronisation as a tagger applies it: a zero after every FF that is
// followed by a zero or by a byte of E0 or more, and after a last FF.
Bytes Unsynchronised(const Bytes& b) {
    Bytes out;
    const auto& d = b.data();
    for (size_t i = 0; i < d.size(); ++i) {
        out.u8(d[i]);
        // The test for the last byte comes first, so d[i + 1] is not read past the end. FF E0
        // becomes FF 00 E0 and FF 00 becomes FF 00 00, but FF D9 stays as it is.
        if (d[i] == 0xFF && (i + 1 == d.size() || d[i + 1] == 0 || d[i + 1] >= 0xE0)) out.u8(0);
    }
    return out;
}

TEST(Id3v2, CoversAsLaidOut) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(8, 4, SolidRgb(8, 4, 255, 0, 0));
    // The description is UTF-16 with a byte order mark and ends in a pair of zeros, so the reader
    // must step over two bytes there to find the start of the picture.
    const Bytes body = Bytes{1}.text("image/jpeg").u8(0).u8(3).raw({0xFF, 0xFE, 0x53, 0x01, 0, 0}).raw(jpeg);
    const Bytes unsynchronised = Unsynchronised(body);
    // The byte order mark FF FE is already enough to gain a zero. Without such a change the
    // unsynchronised cases would pass even if nothing were undone.
    ASSERT_GT(unsynchronised.size(), body.size()) << "the picture holds bytes that unsynchronisation changes";
    struct Case { const char* name; uint8_t flags; Bytes content; };
    const Case cases[] = {
        {"data length indicator", 0x01, Bytes().synchsafe(static_cast<uint32_t>(body.size())).raw(body)},
        {"group byte", 0x40, Bytes{9}.raw(body)},
        {"unsynchronised", 0x02, unsynchronised},
        {"unsynchronised with its data length", 0x03,
         Bytes().synchsafe(static_cast<uint32_t>(body.size())).raw(unsynchronised)},
    };
    for (const Case& c : cases) {
        const Bytes frames = Frame4Flags("APIC", c.flags, c.content).raw(Frame4("TIT2", Bytes{0}.text("T")));
        Listed l(Tag(4, frames));
        // The size shown is that of the stored content, with the group byte, the data length and
        // the inserted zeros included, not that of the restored body.
        EXPECT_EQ(FrameLines(l), (Lines{"APIC : Taille de image : " + IntToStr(c.content.size()),
                                        "           Type de image : image/jpeg - œ", "TIT2 : T"}))
            << c.name;
        EXPECT_TRUE(l.a.host.messages.empty()) << c.name << ": " << testing::PrintToString(l.a.host.messages);
        EXPECT_TRUE(l.a.form.Form2.Visible) << c.name;
        EXPECT_EQ(l.a.form.Form2.Image1.Picture.Width, 8) << c.name;
        // The step to the next frame also uses the stored size; with the shorter restored size the
        // walk would land inside the picture and miss TIT2.
        EXPECT_EQ(l.a.form.AudioSearchStart, 10 + static_cast<int64_t>(frames.size())) << c.name;
    }
    // Fields that run past an unsynchronised body: nothing is read beyond it.
    Listed cut(Tag(4, Frame4Flags("APIC", 0x02, Bytes{0}.text("image/png"))));
    // The message names the frame and not the file: an unsynchronised body is read from its
    // restored bytes, and the missing zero after the MIME type is noticed at their end although
    // the file goes on.
    EXPECT_EQ(cut.a.host.errors, Lines{"Lecture au-delà de la fin de la trame"});
    EXPECT_TRUE(FrameLines(cut).empty());
    // Too short for its data length: the bytes as stored, so no known type.
    Listed shortFrame(Tag(4, Frame4Flags("APIC", 0x01, Bytes{0, 'a', 0})));
    // The data length needs four bytes and the frame has three, so nothing is removed. Byte 0 is
    // then the encoding and "a" the image type, which is reported as unknown.
    EXPECT_EQ(FrameLines(shortFrame), (Lines{"APIC : Taille de image : 3", "           Type de image : a"}));
    EXPECT_EQ(shortFrame.a.host.messages, Lines{"Type image inconnu:a"});
}

TEST(Id3v2, FilesWrittenByRealTaggers) {
    struct Case { const char* file; Lines lines; Lines messages; int32_t width, height; };
    // Each tag declares more than its frames fill. In the first file the frames end at 324 - 3 =
    // 321 while the tag reaches 10 + 375 = 385, so the walk stops 64 bytes early, at the first
    // bytes that are no identifier. The file with two pictures is the one that gives the message,
    // and the size expected for it is that of the second.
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
        // Fatal, like the height check below: the pixel offsets are computed from the expected
        // size and could fall outside a smaller picture.
        ASSERT_EQ(p.Width, c.width) << c.file;
        ASSERT_EQ(p.Height, c.height) << c.file;
        // The covers are two halves: red | blue for the JPEG, green | yellow for the PNG.
        auto at = [&](int x) { return p.Rgb.data() + (static_cast<size_t>(c.height / 2) * c.width + x) * 3; };
        // The samples are taken on the middle row at a quarter and three quarters of the width,
        // columns 16 and 48 of 64, well away from the edge between the colours.
        const uint8_t* left = at(c.width / 4);
        const uint8_t* right = at(3 * c.width / 4);
        // Of these files only the one with the JPEG is 64 wide. JPEG is lossy, so its red and blue
        // get wider margins than the PNG's colours, which are stored exactly.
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
    // The zeros end the walk after the picture and stand where an ID3v1 tag would be, as Listed
    // arranges for the other tests. Listed opens its file once, and two openings by one Analysis
    // are needed here.
    const std::string path = dir.write("t.mp3", Tag(3, Frame3("APIC", ApicBody("image/jpeg", "", jpeg))).zeros(128));
    Analysis a;
    a.open(path);
    a.open(path);
    // Each opening finds a single picture. If the first one were still remembered, the second
    // opening would count two and give "OK".
    EXPECT_TRUE(a.host.messages.empty());
}

}  // namespace
