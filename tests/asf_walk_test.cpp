/*
 * Builds small ASF files byte by byte, opens them in the analysis window and compares the panes,
 * captions and messages that result. FailureCases() lists files that are cut short or carry bad
 * sizes, and FailureTable plays that whole list; the other tests build their own files. The six
 * hexadecimal digits expected after a GUID in memo 2 are the offset where that object ends, worked
 * out by hand from a 30-byte header and 24-byte object heads. Changing the length of a body
 * therefore moves the values after it.
 */
#include <gtest/gtest.h>

#include "io/Text.h"
#include "support/AsfBuilder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

const std::string G(AsfHeaderObjectGuid);
const std::string U = "00112233445566778899AABBCCDDEEFF";  // no reader, no name
const std::string kHeaderSizeMessage = "Fichier trop long ou erreur dans taille la taille de l'entête";
const std::string kBlockSizeMessage = "erreur dans taille la taille du bloc ou absence de bloc";
const std::string kDumpTitle = "========Trouvé en fin de fichier========";
const std::string kRefused = "@refused";  // the dispatcher's message, with the path

// The bytes from `from` on as the dump keeps them: 20..FD, CR and LF.
std::vector<std::string> Dumped(const Bytes& b, size_t from) {
    // The filter works on raw bytes, before any decoding. Dropped bytes leave no gap, so "Fin",
    // 00, FF, "du" becomes the single word "Findu".
    std::string kept;
    for (size_t i = from; i < b.size(); ++i) {
        const uint8_t c = b.data()[i];
        if ((c >= 0x20 && c <= 0xFD) || c == 0x0D || c == 0x0A) kept.push_back(static_cast<char>(c));
    }
    std::vector<std::string> lines{kDumpTitle};
    // The kept bytes are read as Windows-1252, where E9 is é. A text that ends with CR LF gives an
    // empty last line, which the large dump at the end counts on.
    for (auto& l : SplitLines(Cp1252ToUtf8(kept))) lines.push_back(l);
    return lines;
}

std::vector<std::string> Cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An object head is a 16-byte GUID and an 8-byte little-endian size, so Plain(0) takes 24 bytes
// and Plain(4) takes 28.
Bytes Plain(size_t bodyBytes) { return AsfObject(U, Bytes().fill(bodyBytes, 'x')); }

// An empty list in a case means that the pane or the messages must be empty, not that they go
// unchecked. Memo 3 has no field because the whole table expects it to be empty.
struct WalkCase {
    const char* what;
    Bytes file;
    std::vector<std::string> memo1, memo2, messages;
};

std::vector<WalkCase> FailureCases() {
    std::vector<WalkCase> cases;
    // The 30 header bytes and one 24-byte object make 54, hence 000036. Used without a further
    // line, this list also says that the object's own line was not written, because its size was
    // refused first.
    const std::vector<std::string> headerLines54 = {G + ": 000036", " ASF Header Object"};

    cases.push_back({"empty file", Bytes(), {}, {}, {kRefused}});
    Bytes b15;
    b15.guid(G);
    // One byte short of a GUID: nothing can be read, so there is neither a dump nor a line.
    Bytes b15cut;
    b15cut.raw(std::vector<uint8_t>(b15.data().begin(), b15.data().begin() + 15));
    cases.push_back({"15 bytes", b15cut, {}, {}, {kRefused}});

    // With 16 or 23 bytes the GUID can be read but the size cannot: the size message appears and
    // the whole file is dumped. With 24 or 29 bytes the size is there but the header's last six
    // bytes are not, and the file is refused without a dump.
    cases.push_back({"16 bytes", b15, {}, Dumped(b15, 0), {kHeaderSizeMessage}});
    Bytes foreign;
    foreign.text("ABCDEFGHIJKLMNOP").text("1234567");
    cases.push_back({"23 bytes, not an ASF GUID", foreign, {"Type de WMA incorrecte | 4142434445464748494A4B4C4D4E4F50"},
                     Dumped(foreign, 0), {kHeaderSizeMessage}});

    Bytes b24;
    b24.guid(G).le64(30);
    cases.push_back({"24 bytes", b24, {}, {}, {kRefused}});
    Bytes b29 = b24;
    b29.zeros(5);
    cases.push_back({"29 bytes", b29, {}, {}, {kRefused}});
    Bytes b30 = b24;
    b30.zeros(6);
    // The header is complete and gets its two lines, then the walk looks for a first object at 30
    // and finds nothing. A file that ends right after an object raises no message, as
    // CaptionsByExtension shows.
    cases.push_back({"exactly the 30 header bytes", b30, {}, {G + ": 00001E", " ASF Header Object"}, {kRefused}});

    Bytes wide;
    // The low half, 0x36, is the true length of these 54 bytes. The upper half alone has the size
    // refused, before the header's lines are written.
    wide.guid(G).le64(0x100000036ULL).zeros(6).raw(Plain(0));
    cases.push_back({"header size with an upper half", wide, {}, Dumped(wide, 0), {kHeaderSizeMessage}});

    // The object starts at 30 (00001E) in a file of 30 + 24 + 28 = 82 bytes (000052). A size of 0
    // would bring the walk back to the same object for ever, so it has to stop there, and the
    // object behind is not reached.
    cases.push_back({"zero object size", AsfFile(AsfObject(U, 0, {}) + Plain(4)),
                     {"problème d'adresse à zéro 00001E   000052"}, {G + ": 000052", " ASF Header Object"}, {}});
    cases.push_back({"object size 80000000", AsfFile(AsfObject(U, 0x80000000ULL, {})),
                     {"taille d'objet invalide 00001E   80000000"}, headerLines54, {}});
    // Read as a signed 32-bit number, FFFFFFE8 is -24, which would take the walk from 30 back to
    // 6.
    cases.push_back({"object size FFFFFFE8 would go backwards", AsfFile(AsfObject(U, 0xFFFFFFE8ULL, {})),
                     {"taille d'objet invalide 00001E   FFFFFFE8"}, headerLines54, {}});
    // This size is positive by itself, but 30 + 0x7FFFFFF0 = 0x8000000E passes the largest signed
    // 32-bit offset. Checking the size alone would let it through; the sum counts.
    cases.push_back({"end past 7FFFFFFF", AsfFile(AsfObject(U, 0x7FFFFFF0ULL, {})),
                     {"taille d'objet invalide 00001E   7FFFFFF0"}, headerLines54, {}});
    // An end beyond the file is written as it stands, 30 + 100 = 130 (000082), and the walk ends
    // without a message.
    cases.push_back({"end past the end of the file", AsfFile(AsfObject(U, 100, {})), {},
                     Cat(headerLines54, {U + ": 000082"}), {}});

    const std::vector<std::string> plainLines = {G + ": 000036", " ASF Header Object", U + ": 000036"};
    cases.push_back({"1 byte after the last object", AsfFile(Plain(0), Bytes{0x41}), {}, plainLines, {kRefused}});
    cases.push_back({"15 bytes after the last object", AsfFile(Plain(0), Bytes().fill(15, 0x41)), {}, plainLines,
                     {kRefused}});
    // The dump starts at 54, after the last object, whereas a bad header size dumps from 0. The CR
    // LF inside these 16 bytes splits them into two lines.
    Bytes tail16 = AsfFile(Plain(0), Bytes().text("Reste\r\nfinissant"));
    cases.push_back({"16 bytes after the last object", tail16, {}, Cat(plainLines, Dumped(tail16, 54)),
                     {kBlockSizeMessage}});
    // 3 + 1 + 1 + 2 + 16 = 23 bytes, one fewer than an object head.
    Bytes tail23 = AsfFile(Plain(0), Bytes().text("Fin").u8(0).u8(0xFF).text("du").fill(16, 0x01));
    cases.push_back({"23 bytes after the last object", tail23, {}, Cat(plainLines, {kDumpTitle, "Findu"}),
                     {kBlockSizeMessage}});
    // The dump starts at 30, with the head of the object whose size is refused, so its GUID bytes
    // are part of the text.
    Bytes wideObject = AsfFile(AsfObject(U, 0x100000018ULL, {}));
    cases.push_back({"object size with an upper half", wideObject, {}, Cat(headerLines54, Dumped(wideObject, 30)),
                     {kBlockSizeMessage}});
    return cases;
}

TEST(AsfWalk, FailureTable) {
    for (const WalkCase& c : FailureCases()) {
        TempDir dir;
        const std::string path = dir.write("t.wma", c.file);
        Analysis a;
        // Old captions, old lines and a visible Form2 are put in first, because on a fresh window
        // a pane that opening forgot to clear would pass unnoticed.
        a.form.Label1.Caption = a.form.Label2.Caption = a.form.Label3.Caption = "avant";
        for (TMemo* m : {&a.form.Memo1, &a.form.Memo2, &a.form.Memo3}) m->Add("ancien");
        a.form.Form2.Show();
        a.open(path);

        std::vector<std::string> messages = c.messages;
        for (auto& m : messages)
            if (m == kRefused) m = "Type de fichier incorrect " + path;
        EXPECT_EQ(a.host.messages, messages) << c.what;
        EXPECT_TRUE(a.host.errors.empty()) << c.what;
        EXPECT_EQ(a.memo1(), c.memo1) << c.what;
        EXPECT_EQ(a.memo2(), c.memo2) << c.what;
        EXPECT_TRUE(a.memo3().empty()) << c.what;
        // The captions are the file's once its first GUID is read, whatever fails after;
        // a file too short for that GUID leaves the previous ones.
        const bool noGuid = c.file.size() < 16;
        EXPECT_EQ(a.form.Label1.Caption, noGuid ? "avant" : "Tag WMA") << c.what;
        EXPECT_EQ(a.form.Label2.Caption, noGuid ? "avant" : "GUID WMA") << c.what;
        EXPECT_EQ(a.form.Label3.Caption, noGuid ? "avant" : "Audio WMA") << c.what;
        // Even the empty file puts its path in the caption, since it could be opened. A missing
        // file leaves the caption alone, as UnopenableFileChangesNothing checks.
        EXPECT_EQ(a.form.Caption, path) << c.what;
        EXPECT_FALSE(a.form.Form2.Visible) << c.what;
        EXPECT_FALSE(a.form.InputFile.IsOpen()) << c.what;
    }
}

TEST(AsfWalk, CaptionsByExtension) {
    struct Case { const char* name; const char* l1; const char* l2; const char* l3; };
    // The WMA labels need exactly "wma", in capitals or not: "wmax" already gets the WMV ones.
    const Case cases[] = {
        {"a.wma", "Tag WMA", "GUID WMA", "Audio WMA"}, {"a.WMA", "Tag WMA", "GUID WMA", "Audio WMA"},
        {"a.Wma", "Tag WMA", "GUID WMA", "Audio WMA"}, {"a.wmv", "Tag WMV", "GUID WMV", "Audio WMV"},
        {"a.WMV", "Tag WMV", "GUID WMV", "Audio WMV"}, {"a.wmax", "Tag WMV", "GUID WMV", "Audio WMV"},
        {"a.wmvx", "Tag WMV", "GUID WMV", "Audio WMV"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Analysis a;
        a.open(dir.write(c.name, AsfFile(Plain(2))));
        EXPECT_TRUE(a.host.messages.empty()) << c.name;
        EXPECT_EQ(a.form.Label1.Caption, c.l1) << c.name;
        EXPECT_EQ(a.form.Label2.Caption, c.l2) << c.name;
        EXPECT_EQ(a.form.Label3.Caption, c.l3) << c.name;
        // Two lines come from the header and one from Plain(2), whose GUID has no name to show.
        EXPECT_EQ(a.memo2().size(), 3u) << c.name;
    }
}

TEST(AsfWalk, UnopenableFileChangesNothing) {
    TempDir dir;
    Analysis a;
    const std::string good = dir.write("bon.wma", AsfFile(Plain(2)));
    // A file that opens comes first, so that there are lines and captions to lose.
    a.open(good);
    const auto before = a.memo2();
    const std::string missing = dir.path() + "/absent.wma";
    a.open(missing);
    EXPECT_EQ(a.host.messages, std::vector<std::string>{"Fichier " + missing + "inaccessible!"});
    EXPECT_EQ(a.form.Caption, good);
    EXPECT_EQ(a.memo2(), before);
    EXPECT_EQ(a.form.Label1.Caption, "Tag WMA");
}

TEST(AsfWalk, ChainGoesOnPastTheHeaderToDataAndIndexes) {
    // The ends add up from 30: + 27 = 57 (39), + 24 = 81 (51), + 26 = 107 (6B), + 88 = 195 (C3),
    // where the header ends too. Behind it come + 34 = 229 (E5) and + 26 = 255 (FF).
    const Bytes file = AsfFile(Plain(3) + AsfObject("409E69F84D5BCF11A8FD00805F5C442B", {}) +
                                   AsfObject(std::string(AsfMetadataLibraryGuid), Bytes().le16(0)) +
                                   AsfObject(std::string(AsfExtendedStreamPropertiesGuid), Bytes().zeros(64)),
                               AsfObject("3626B2758E66CF11A6D900AA0062CE6C", Bytes().fill(10, 'd')) +
                                   AsfObject("90080033B1E5CF1189F400A0C90349CB", Bytes().zeros(2)));
    TempDir dir;
    Analysis a;
    a.open(dir.write("t.wmv", file));
    EXPECT_TRUE(a.host.messages.empty());
    EXPECT_EQ(a.memo2(), (std::vector<std::string>{
                             G + ": 0000C3", " ASF Header Object",
                             U + ": 000039",
                             "409E69F84D5BCF11A8FD00805F5C442B: 000051", " ASF Audio Media",
                             // Readers of the extension only: nothing at the top level.
                             std::string(AsfMetadataLibraryGuid) + ": 00006B",
                             std::string(AsfExtendedStreamPropertiesGuid) + ": 0000C3",
                             "3626B2758E66CF11A6D900AA0062CE6C: 0000E5", " ASF Data Object",
                             "90080033B1E5CF1189F400A0C90349CB: 0000FF", " ASF Simple Index Object"}));
    EXPECT_TRUE(a.memo1().empty());
    EXPECT_TRUE(a.memo3().empty());
}

TEST(AsfWalk, SmallSizeLooksForTheNextObjectInsideTheCurrentOne) {
    // A size of 20 puts the next object 4 bytes before this one's header
    // ends: its GUID begins with the size field's four zero bytes.
    const std::string inner = "00000000AABBCCDDEEFF001122334455";
    Bytes file = AsfHeader(Bytes());
    file.guid(U).le64(20);
    Bytes rest;
    rest.guid(inner);
    // Bytes 50 to 53 are already in the file as the upper half of the size 20, so the first four
    // bytes of inner are left out here. Its size of 24 ends it at 50 + 24 = 74 (00004A), the end
    // of the file.
    file.raw(std::vector<uint8_t>(rest.data().begin() + 4, rest.data().end())).le64(24);
    TempDir dir;
    Analysis a;
    a.open(dir.write("t.wma", file));
    EXPECT_TRUE(a.host.messages.empty());
    EXPECT_EQ(a.memo2(), (std::vector<std::string>{G + ": 00001E", " ASF Header Object", U + ": 000032",
                                                   inner + ": 00004A"}));
}

TEST(AsfWalk, ForeignFirstGuidStillReadsTheHeaderAndWalksOn) {
    const std::string foreign = "0123456789ABCDEF0123456789ABCDEF";
    Bytes file;
    file.guid(foreign).le64(54).zeros(6).raw(Plain(0)).raw(AsfObject("3626B2758E66CF11A6D900AA0062CE6C", {}));
    TempDir dir;
    Analysis a;
    a.open(dir.write("t.wma", file));
    EXPECT_TRUE(a.host.messages.empty());
    EXPECT_EQ(a.memo1(), std::vector<std::string>{"Type de WMA incorrecte | " + foreign});
    // The header's name is written whatever the first GUID is. The data object lies outside the 54
    // bytes of the header and ends at 54 + 24 = 78 (00004E).
    EXPECT_EQ(a.memo2(), (std::vector<std::string>{foreign + ": 000036", " ASF Header Object", U + ": 000036",
                                                   "3626B2758E66CF11A6D900AA0062CE6C: 00004E", " ASF Data Object"}));
    EXPECT_EQ(a.form.Label3.Caption, "Audio WMA");
}

TEST(AsfWalk, NegativeHeaderSizeShowsEightDigitsAndTheWalkGoesOn) {
    Bytes file;
    // The upper half is zero, so the size is accepted, and the first object is read at 30 whatever
    // the header claims. The same value as an object's size stops the walk.
    file.guid(G).le64(0x80000000ULL).zeros(6).raw(Plain(0));
    TempDir dir;
    Analysis a;
    a.open(dir.write("t.wma", file));
    EXPECT_EQ(a.memo2(), (std::vector<std::string>{G + ": 80000000", " ASF Header Object", U + ": 000036"}));
    EXPECT_TRUE(a.host.messages.empty());
}

TEST(AsfWalk, DumpOfAWholeLargeFileIsOneAddition) {
    Bytes file;
    // The upper half is 1, so the size is refused and the whole file is dumped: 24 + 20000 × 15 =
    // 300024 bytes.
    file.guid(G).le64(0x100000000ULL);
    for (int i = 0; i < 20000; ++i) file.text("ligne ").u8(0).text("num\xe9ro\r\n");
    TempDir dir;
    Analysis a;
    a.open(dir.write("t.wma", file));
    // The title, 20000 lines, and the empty one after the last CR LF. The first line also holds
    // what is kept of the GUID, whose bytes 30 26 B2 75 8E 66 read "0&²uŽf".
    ASSERT_EQ(a.memo2().size(), 20002u);
    EXPECT_EQ(a.memo2()[1].rfind("0&²uŽf", 0), 0u) << a.memo2()[1];
    EXPECT_EQ(a.memo2()[2], "ligne numéro");
    EXPECT_EQ(a.memo2()[20000], "ligne numéro");
    EXPECT_EQ(a.memo2()[20001], "");
    // Cleared, then the title, then the whole dump at once.
    EXPECT_EQ(a.form.Memo2.Revision(), 3u);
}

}  // namespace
