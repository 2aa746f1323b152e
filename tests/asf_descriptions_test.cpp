/*
 * Builds small ASF files in memory, runs the whole analysis on each and compares the lines of the
 * left pane with the expected text. The cases cover the content descriptions, the metadata
 * library, ID3 and WM/Picture values with their picture window, and string decoding in each list.
 * Many cases add a second value named "Suite": its line comes out right only if the reader stopped
 * exactly at the end of the value before it. Refused input must keep the lines already written but
 * get no closing rule.
 */
#include <gtest/gtest.h>

#include <memory>

#include "io/ReadField.h"
#include "pictures/PictureFrames.h"
#include "support/AsfBuilder.h"
#include "support/Images.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Lines = std::vector<std::string>;

const std::string kShortRule = "======================";

// Adds the two-byte zero that ends the string, so "Ab" takes 6 bytes; utf16 with a second argument
// of false leaves it out.
Bytes Utf16(std::string_view s) { return Bytes().utf16(s); }

// A block of the left pane: title, blank line, count of values, lines, rule.
std::vector<std::string> Block(const std::string& title, const std::vector<std::string>& lines, bool count = true) {
    // The count line follows from the number of expected lines, so it fits only blocks where each
    // value gives one line. The plain content description shows no count and passes false.
    std::vector<std::string> all{title, " "};
    if (count) all.push_back("Nombre d'info = " + std::to_string(lines.size()));
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back(kShortRule);
    return all;
}

TEST(ContentDescription, FieldsAndEmptyStrings) {
    struct Case { const char* what; std::vector<Bytes> strings; std::vector<std::string> lines; };
    const Bytes none;
    const Case cases[] = {
        {"all empty", {none, none, none, none, none}, {}},
        {"title only", {Bytes{0x41, 0, 0x62, 0, 0x63, 0, 0, 0}, none, none, none, none}, {"Titre : Abc"}},
        {"all five", {Utf16("T"), Utf16("A"), Utf16("C"), Utf16("D"), Utf16("R")},
         {"Titre : T", "Auteur : A", "Copyright : C", "Descrition : D", "Rating : R"}},
        {"rating and author", {none, Utf16("Moi"), none, none, Utf16("***")}, {"Auteur : Moi", "Rating : ***"}},
        {"beyond ASCII", {Bytes{0xE9, 0, 0xAC, 0x20, 0, 0}, none, none, none, none}, {"Titre : é€"}},
        {"CJK", {Bytes{0x2D, 0x4E, 0x87, 0x65}, none, none, none, none}, {"Titre : 中文"}},
        {"a surrogate pair", {Bytes{0x3D, 0xD8, 0x00, 0xDE}, none, none, none, none}, {"Titre : \xF0\x9F\x98\x80"}},
        {"a lone surrogate", {Bytes{0x3D, 0xD8, 'A', 0}, none, none, none, none}, {"Titre : \xEF\xBF\xBD" "A"}},
        {"an odd length", {Bytes{'A', 0, 'B'}, none, none, none, none}, {"Titre : A\xEF\xBF\xBD"}},
        {"controls, BOM and zeros dropped", {Bytes{0x85, 0, 0xFF, 0xFE, 'A', 0, 0, 0, 0xFE, 0}, none, none, none, none},
         {"Titre : Aþ"}},
        {"a line break in a text", {Utf16("un\r\ndeux"), none, none, none, none}, {"Titre : un", "deux"}},
    };
    for (const Case& c : cases) {
        AsfAnalysis r(AsfContentDescription(c.strings));
        EXPECT_TRUE(r.a.host.messages.empty()) << c.what;
        EXPECT_EQ(r.memo1(), Block("Description Contenue", c.lines, false)) << c.what;
        // Fatal, since the next check reads the fourth line, where the name of the file's first
        // object after the header stands.
        ASSERT_EQ(r.memo2().size(), 4u) << c.what;
        EXPECT_EQ(r.memo2()[3], " Description Contenue") << c.what;
    }
}

TEST(ContentDescription, StringRunningPastTheFileEndsTheAnalysis) {
    Bytes body;
    // The five lengths come first, then the strings. The title's 6 bytes are there, but the author
    // claims 200 and only 4 follow before the file ends. The title line therefore stays, no rule
    // closes the block, and the input file must be closed again.
    body.le16(6).le16(200).le16(0).le16(0).le16(0).utf16("Ab").utf16("xy", false);
    AsfAnalysis r(AsfObject(AsfContentDescriptionGuid, body));
    EXPECT_EQ(r.a.host.messages, r.refused());
    EXPECT_EQ(r.memo1(), (std::vector<std::string>{"Description Contenue", " ", "Titre : Ab"}));
    EXPECT_FALSE(r.a.form.InputFile.IsOpen());
}

TEST(ExtendedContentDescription, ValueTypes) {
    struct Case { uint16_t type; Bytes value; std::string shown; };
    // Each line reads type, name, value. Byte arrays drop their zero bytes, so 00 01 00 02 shows
    // as 0102. Numbers are little-endian, so the WORD 0A 00 shows as 000A with its zeros kept. A
    // DWORD is shown signed here: four FF bytes give -1.
    const Case cases[] = {
        {0, Utf16("Abc"), "Abc"},
        {0, Bytes{}, ""},
        {1, Bytes{0x00, 0x01, 0x00, 0x02}, "0102"},
        {2, Bytes{0x01, 0, 0, 0}, "OUI"},
        {2, Bytes{0, 0, 0, 0}, "NON"},
        {2, Bytes{0, 0, 0, 0, 0, 0, 0, 0}, "NON"},  // longer than a BOOL, but it fits 32 bits
        {3, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        {3, Bytes{0x0A, 0, 0, 0}, "10"},
        {4, Bytes{0x80, 0x21, 0xEB, 0x72, 0x2D, 0x28, 0xC7, 0x01}, "01C7282D72EB2180"},
        {5, Bytes{0x0A, 0x00}, "000A"},
        {5, Bytes{0x01, 0x02, 0x03, 0x04}, "04030201"},  // read by its length, not its type
        {6, Bytes{0x00, 0x01, 0x02}, "020100"},         // no GUID type here: digits reversed
        {9, Bytes{0x01, 0x02}, "0201"},
    };
    std::vector<Bytes> descriptors;
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        descriptors.push_back(AsfDescriptor("Nom", c.type, c.value));
        lines.push_back(std::to_string(c.type) + " : Nom : " + c.shown);
    }
    // An empty name still keeps both separators, hence the two spaces between the colons.
    descriptors.push_back(AsfDescriptor("", 3, Bytes{7, 0, 0, 0}));
    lines.push_back("3 :  : 7");
    AsfAnalysis r(AsfExtendedContent(descriptors));
    EXPECT_TRUE(r.a.host.messages.empty());
    EXPECT_EQ(r.memo1(), Block("Description Contenue étendu", lines));
    EXPECT_EQ(r.memo2().back(), " Description Contenue étendu");
}

TEST(ExtendedContentDescription, NoValues) {
    // A count of zero still writes the title, the count line and the closing rule.
    AsfAnalysis r(AsfExtendedContent({}));
    EXPECT_EQ(r.memo1(), (std::vector<std::string>{"Description Contenue étendu", " ", "Nombre d'info = 0", kShortRule}));
}

TEST(ExtendedContentDescription, NumbersThatDoNotFit32BitsEndTheAnalysis) {
    for (uint16_t type : {2, 3}) {
        // The eight bytes hold 1 in the fifth place, which is 2 to the power 32, one more than 32
        // bits can hold. Eight zero bytes are accepted elsewhere, so it is the value that counts
        // and not the length. The count line already says 2 when the second value fails.
        AsfAnalysis r(AsfExtendedContent({AsfDescriptor("A", 5, Bytes{1, 0}),
                                       AsfDescriptor("B", type, Bytes{0, 0, 0, 0, 1, 0, 0, 0})}));
        EXPECT_EQ(r.a.host.messages, r.refused()) << type;
        EXPECT_EQ(r.memo1(), (std::vector<std::string>{"Description Contenue étendu", " ", "Nombre d'info = 2",
                                                       "5 : A : 0001"}))
            << type;
    }
}

TEST(ExtendedContentDescription, EncodingTimeAsADate) {
    const Bytes stamp{0x80, 0x21, 0xEB, 0x72, 0x2D, 0x28, 0xC7, 0x01};
    struct Case { const char* what; Bytes descriptor; std::vector<std::string> lines; };
    // The stamp counts units of 100 ns from 1601, and its date goes on a line of its own. The text
    // in front of the value, "1 : WM/EncodingTime : ", is 4 + 15 + 3 = 22 characters long, which
    // is why the value starts at the 23rd. A type of two digits or a longer name shifts that
    // place, and those cases expect no date line. Twelve bytes of 11 make 24 digits, of which
    // twenty take part and give a date past the year 9999.
    const Case cases[] = {
        {"QWORD", AsfDescriptor("WM/EncodingTime", 4, stamp),
         {"4 : WM/EncodingTime : 01C7282D72EB2180", "      = 25/12/2006 14:03:27"}},
        {"zero", AsfDescriptor("WM/EncodingTime", 4, Bytes().zeros(8)),
         {"4 : WM/EncodingTime : 0000000000000000", "      = calcul date impossible < 1/1/1899"}},
        {"two-digit type", AsfDescriptor("WM/EncodingTime", 10, stamp), {"10 : WM/EncodingTime : 01C7282D72EB2180"}},
        {"name after another word", AsfDescriptor("XWM/EncodingTime", 4, stamp),
         {"4 : XWM/EncodingTime : 01C7282D72EB2180"}},
        // Shorter than the epoch once its zeros are gone: no digit is converted.
        {"short text", AsfDescriptor("WM/EncodingTime", 0, Utf16("hier")),
         {"0 : WM/EncodingTime : hier", "      = calcul date impossible < 1/1/1899"}},
        // Only twenty characters from the 23rd on take part.
        {"long value", AsfDescriptor("WM/EncodingTime", 1, Bytes().fill(12, 0x11)),
         {"1 : WM/EncodingTime : 111111111111111111111111", "      = calcul date impossible > 31/12/9999"}},
    };
    for (const Case& c : cases) {
        AsfAnalysis r(AsfExtendedContent({c.descriptor}));
        EXPECT_TRUE(r.a.host.messages.empty()) << c.what;
        std::vector<std::string> expected{"Description Contenue étendu", " ", "Nombre d'info = 1"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back(kShortRule);
        EXPECT_EQ(r.memo1(), expected) << c.what;
    }
}

TEST(ExtendedContentDescription, EncodingTimeTextThatIsNoNumberEndsTheAnalysis) {
    // This text is exactly twenty characters, long enough to be converted, but it is not
    // hexadecimal. Unlike the short "hier", it ends the analysis, and before its own line is
    // written: only the title, the blank line and the count remain.
    AsfAnalysis r(AsfExtendedContent({AsfDescriptor("WM/EncodingTime", 0, Utf16("pas une date du tout"))}));
    EXPECT_EQ(r.a.host.messages, r.refused());
    EXPECT_EQ(r.memo1(), (std::vector<std::string>{"Description Contenue étendu", " ", "Nombre d'info = 1"}));
}

TEST(ExtendedContentDescription, Id3ValuesWithoutAPicture) {
    Bytes big;
    big.text("ID3").u8(3).zeros(6).text("TIT2").zeros(6).u8(1);  // tag and frame headers, encoding: no HSAPIC
    // The headers take 3 + 1 + 6 + 4 + 6 + 1 = 21 bytes, so 1979 more make 2000. The pane shows
    // those 21 as text, which leaves only ID3TIT2 to see, and the rest as hex without zero bytes:
    // the cycle 0, 1, 2, 3 prints as 010203.
    for (int i = 0; i < 1979; ++i) big.u8(static_cast<uint8_t>(i % 4));
    ASSERT_EQ(big.size(), 2000u);
    std::string packed;
    for (int i = 0; i < 1979; ++i)
        if (i % 4) packed += "0" + std::to_string(i % 4);

    Bytes small;
    small.text("ID3").fill(97, 0x00);
    // One byte other than zero far from the start shows that the whole value is printed. At 100
    // bytes the value gets the ordinary hex form, 49 44 33 for "ID3" and then AB.
    small[50] = 0xAB;
    struct Case { const char* what; Bytes descriptor; std::string line; };
    const Case cases[] = {
        {"2000 bytes", AsfDescriptor("ID3", 1, big), "1 : ID3 : ???? ID3TIT2" + packed},
        {"100 bytes: an ordinary byte array", AsfDescriptor("ID3", 1, small), "1 : ID3 : 494433AB"},
        {"not a byte array", AsfDescriptor("ID3", 0, Utf16("ID3 texte")), "0 : ID3 : ID3 texte"},
    };
    for (const Case& c : cases) {
        AsfAnalysis r(AsfExtendedContent({c.descriptor, AsfDescriptor("Suite", 5, Bytes{1, 0})}));
        EXPECT_TRUE(r.a.host.messages.empty()) << c.what;
        EXPECT_EQ(r.memo1(), (std::vector<std::string>{"Description Contenue étendu", " ", "Nombre d'info = 2", c.line,
                                                       "5 : Suite : 0001", kShortRule}))
            << c.what;
    }
}

Bytes Id3PictureTag(const std::vector<uint8_t>& picture) { return AsfId3PictureTag("image/jpeg", picture); }

TEST(ExtendedContentDescription, Id3ValueWithAPicture) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(8, 4, SolidRgb(8, 4, 200, 30, 30));
    Bytes padded = Id3PictureTag(jpeg);
    padded.zeros(300);  // the tag's padding: part of the picture bytes handed on
    // The pane shows the MIME type in place of the bytes, and the picture goes to Form2. Its size
    // of 8 by 4 proves that decoding copes with the 300 zeros after the JPEG.
    AsfAnalysis r(AsfExtendedContent({AsfDescriptor("ID3", 1, padded), AsfDescriptor("Suite", 5, Bytes{1, 0})}));
    EXPECT_TRUE(r.a.host.messages.empty()) << testing::PrintToString(r.a.host.messages);
    EXPECT_EQ(r.memo1(), (std::vector<std::string>{"Description Contenue étendu", " ", "Nombre d'info = 2",
                                                   "1 : ID3 : image/jpeg", "5 : Suite : 0001", kShortRule}));
    EXPECT_TRUE(r.a.form.Form2.Visible);
    EXPECT_EQ(r.a.form.Form2.Image1.Picture.Width, 8);
    EXPECT_EQ(r.a.form.Form2.Image1.Picture.Height, 4);
}

TEST(ExtendedContentDescription, Id3MarkersAnywhereInTheFirst21Bytes) {
    // "HSAPIC" may stand anywhere in the 21 bytes, but they must begin with "ID3";
    // the name must be "ID3" exactly.
    const std::vector<uint8_t> jpeg = EncodeJpeg(8, 4, SolidRgb(8, 4, 10, 200, 10));
    Bytes early;
    // "ID3HSAPIC" is 9 bytes, 11 fillers and a zero bring it to 21, and the MIME type must start
    // right there. After its zero come the picture type, an empty description and the JPEG itself.
    early.text("ID3HSAPIC").fill(11, 'x').u8(0).text("image/jpeg").u8(0).u8(3).u8(0).raw(jpeg);
    Bytes late;
    // Again 21 bytes of header text, 10 + 11, then a zero that is not shown and 100 bytes of 11,
    // which print as 200 digits.
    late.text("XID3HSAPIC").fill(11, 'x').u8(0).fill(100, 0x11);
    struct Case { const char* what; Bytes descriptor; std::string line; bool shown; };
    const Case cases[] = {
        {"HSAPIC right after ID3", AsfDescriptor("ID3", 1, early), "1 : ID3 : image/jpeg", true},
        {"ID3 not at the start", AsfDescriptor("ID3", 1, late),
         "1 : ID3 : ???? XID3HSAPICxxxxxxxxxxx" + std::string(200, '1'), false},
        {"name in lower case", AsfDescriptor("id3", 1, early), "", false},
    };
    for (const Case& c : cases) {
        AsfAnalysis r(AsfExtendedContent({c.descriptor, AsfDescriptor("Suite", 5, Bytes{1, 0})}));
        // Title, blank line, count, two values and the rule make six lines; fatal because the
        // checks below index into them.
        ASSERT_EQ(r.memo1().size(), 6u) << c.what;
        if (!c.line.empty()) {
            EXPECT_EQ(r.memo1()[3], c.line) << c.what;
        } else {
            // Under another name the value is a plain byte array. Only its start is compared, 49
            // 44 33 48 53 41 50 49 43 for "ID3HSAPIC", since the JPEG bytes behind it depend on
            // the encoder.
            EXPECT_EQ(r.memo1()[3].rfind("1 : id3 : 494433485341504943", 0), 0u) << c.what;
        }
        EXPECT_EQ(r.memo1()[4], "5 : Suite : 0001") << c.what;
        EXPECT_EQ(r.a.form.Form2.Visible, c.shown) << c.what;
    }
}

TEST(ExtendedContentDescription, Id3ValueWithSomethingElseThanAPicture) {
    // "HSAPIC" found, but the bytes after the MIME type are no JPEG: the
    // picture store says so, and the next value is read where this one ends.
    Bytes tag = Id3PictureTag(std::vector<uint8_t>(200, 0x41));
    AsfAnalysis r(AsfExtendedContent({AsfDescriptor("ID3", 1, tag), AsfDescriptor("Suite", 5, Bytes{1, 0})}));
    EXPECT_EQ(r.memo1(), (std::vector<std::string>{"Description Contenue étendu", " ", "Nombre d'info = 2",
                                                   "1 : ID3 : image/jpeg", "5 : Suite : 0001", kShortRule}));
    EXPECT_FALSE(r.a.form.Form2.Visible);
}

// The bytes as a byte array shows them: hexadecimal, zero bytes left out.
std::string Packed(const Bytes& b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    // For example 0A 00 B0 gives "0AB0": both digits of a byte are kept, even a leading 0, but a
    // zero byte adds nothing.
    for (uint8_t v : b.data())
        if (v) s += {digits[v >> 4], digits[v & 15]};
    return s;
}

TEST(WmPicture, CoversInBothLists) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(8, 4, SolidRgb(8, 4, 200, 30, 30));
    PngSpec layout;
    // 18 samples for 3 by 2 pixels come to 3 bytes a pixel. The width of 3 differs from the JPEG's
    // 8, so the width check below tells the two pictures apart.
    layout.width = 3, layout.height = 2, layout.rows.assign(18, 9);
    const std::vector<uint8_t> png = EncodePng(layout);
    const Bytes jpegValue = WmPicture(3, "image/jpeg", "", jpeg);
    const Bytes pngValue = WmPicture(4, "image/png", "Pochette", png);
    Bytes tooLong = WmPicture(3, "image/png", "", png);
    // Byte 0 is the picture type, and the little-endian data length starts at byte 1.
    tooLong[1] += 1;  // the data length: one byte more than the value holds
    Bytes unended;
    // The MIME type is written without the zero that ends a string, so its end cannot be found.
    // Like a wrong data length, this makes the value fall back to the plain hex line with no
    // message.
    unended.u8(3).le32(2).text("image/png");

    struct Case { const char* what; bool library; Bytes value; Lines lines; int32_t width; };
    const std::string head = "           Type de image : ";
    const Case cases[] = {
        {"JPEG, extended content", false, jpegValue,
         {"1 : WM/Picture : Taille de image : " + IntToStr(jpeg.size()), head + "image/jpeg"}, 8},
        {"PNG with a description, extended content", false, pngValue,
         {"1 : WM/Picture : Taille de image : " + IntToStr(png.size()), head + "image/png - Pochette"}, 3},
        {"JPEG, metadata library", true, jpegValue,
         {"1 : WM/Picture : Taille de image : " + IntToStr(jpeg.size()), head + "image/jpeg"}, 8},
        {"PNG, metadata library", true, pngValue,
         {"1 : WM/Picture : Taille de image : " + IntToStr(png.size()), head + "image/png - Pochette"}, 3},
        {"data longer than the value", false, tooLong, {"1 : WM/Picture : " + Packed(tooLong)}, 0},
        {"MIME type without its end", true, unended, {"1 : WM/Picture : " + Packed(unended)}, 0},
        {"another name", false, Bytes{1, 0}, {"1 : WM/Pictures : 01"}, 0},
    };
    for (const Case& c : cases) {
        // The name is cut out of the expected line: "1 : " is 4 characters, and the next " : "
        // ends the name. In "1 : WM/Pictures : 01" that separator is at 15, so 11 characters are
        // taken.
        const std::string name = c.lines[0].substr(4, c.lines[0].find(" : ", 4) - 4);
        std::unique_ptr<AsfAnalysis> r;
        if (c.library)
            r = std::make_unique<AsfAnalysis>(AsfHeaderExtension(MetadataLibrary(
                {MetadataRecord(name, 1, c.value), MetadataRecord("Suite", 5, Bytes{1, 0})})));
        else
            r = std::make_unique<AsfAnalysis>(AsfExtendedContent({AsfDescriptor(name, 1, c.value), AsfDescriptor("Suite", 5, Bytes{1, 0})}));
        Lines expected{c.library ? "MetaDataLibrairy" : "Description Contenue étendu", " ", "Nombre d'info = 2"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.insert(expected.end(), {"5 : Suite : 0001", kShortRule});
        EXPECT_EQ(r->memo1(), expected) << c.what;
        EXPECT_TRUE(r->a.host.messages.empty()) << c.what << ": " << testing::PrintToString(r->a.host.messages);
        // A width of 0 marks the cases without a picture: the window stays hidden and the picture
        // empty.
        EXPECT_EQ(r->a.form.Form2.Visible, c.width != 0) << c.what;
        EXPECT_EQ(r->a.form.Form2.Image1.Picture.Width, c.width) << c.what;
    }
}

TEST(WmPicture, OverTheBoundIsSkipped) {
    // One byte over the bound of 500000. The size line is still written, the type line carries the
    // error text, and the analysis goes on with the next value.
    const std::vector<uint8_t> big(MaxPictureBytes + 1, 0xFF);
    AsfAnalysis r(AsfHeaderExtension(MetadataLibrary(
        {MetadataRecord("WM/Picture", 1, WmPicture(3, "image/jpeg", "", big)), MetadataRecord("Suite", 5, Bytes{1, 0})})));
    EXPECT_EQ(r.a.host.messages, Lines{"Image trop grosse > 500Ko"});
    EXPECT_EQ(r.memo1(), (Lines{"MetaDataLibrairy", " ", "Nombre d'info = 2", "1 : WM/Picture : Taille de image : 500001",
                                "           Type de image : Problème Image", "5 : Suite : 0001", kShortRule}));
    EXPECT_FALSE(r.a.form.Form2.Visible);
}

TEST(AsfStrings, NamesAndTextValuesInEveryList) {
    const Bytes oe{0x53, 0x01, 0xAC, 0x20};  // "œ€"
    Bytes descriptor;
    // Name and value lengths count bytes here: 4 for the two characters and 2 for the closing
    // zero.
    descriptor.le16(6).raw(oe).le16(0).le16(0).le16(6).raw(oe).le16(0);
    Bytes extended;
    extended.le16(1).raw(descriptor);
    Bytes record;
    // The record's strings have no closing zero, so both lengths are 4 and the reader must stop by
    // length alone. The name length has 16 bits, the value length 32.
    record.le16(0).le16(0).le16(4).le16(0).le32(4).raw(oe).raw(oe);
    Bytes library;
    library.le16(1).raw(record);
    Bytes codecs;
    // Codec entries count characters and not bytes: the 2 in front of each string covers 4 bytes.
    codecs.guid("00000000000000000000000000000000").le32(1).le16(2).le16(2).raw(oe).le16(2).raw(oe).le16(0);
    AsfAnalysis r(AsfObject(AsfExtendedContentDescriptionGuid, extended) +
                  AsfHeaderExtension(AsfObject(AsfMetadataLibraryGuid, library)) + AsfObject(AsfCodecListGuid, codecs));
    EXPECT_TRUE(r.a.host.messages.empty()) << testing::PrintToString(r.a.host.messages);
    EXPECT_EQ(r.memo1(), (Lines{"Description Contenue étendu", " ", "Nombre d'info = 1", "0 : œ€ : œ€", kShortRule,
                                "MetaDataLibrairy", " ", "Nombre d'info = 1", "0 : œ€ : œ€", kShortRule,
                                "Liste Codec", " ", "Nombre de codec : 1", "Type de codec : Audio", "œ€", "œ€", "",
                                "============================"}));
}

}  // namespace
