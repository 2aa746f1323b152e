/*
 * Builds small ASF headers in memory, runs the analysis on them and compares the panes' lines and
 * the host's messages with texts worked out by hand. One table drives the walk over objects nested
 * in a Header Extension, bounded by the nested sizes and by the extension's own data size; two
 * further tests read Metadata Library records. Expected ends are absolute file offsets, so
 * resizing an object shifts the later ones in its row. A refused analysis keeps the lines written
 * before it stopped.
 */
#include <gtest/gtest.h>

#include "support/AsfBuilder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

const std::string G(AsfHeaderObjectGuid);
const std::string HE(AsfHeaderExtensionGuid);
// A GUID that the list has no name for: its end offset is shown with no title line after it.
const std::string U = "00112233445566778899AABBCCDDEEFF";
const std::string kPadding = "74D40618DFCA0945A4BA9AABCB96AAE8";
const std::string kLanguageList = "A946437CE0EFFC4BB229393EDE415C85";
const std::string kMetadata = "EACBF8C5AF5B77488467AA8C44FA4CCA";
const std::string kCompatibility = "5D8BF1268445EC479F5F0E651F0452C9";

// The GUID and size take 24 bytes before the n zeros, so Padding(2) at 4C ends at 4C + 1A = 66.
Bytes Padding(size_t n) { return AsfObject(kPadding, Bytes().zeros(n)); }

// The Header Extension object stands first in the header, at 1E; its nested
// objects start at 4C.
struct Case {
    const char* what;
    Bytes headerObjects;
    std::vector<std::string> memo1, memo2;  // memo2 after the header's two lines
    bool refused = false;
};

std::vector<Case> Cases() {
    // Stands behind the extension in many rows: its line shows that the top-level walk found the
    // next object whatever the nested walk did.
    const Bytes after = AsfObject(U, Bytes());
    std::vector<Case> cases;
    cases.push_back({"data size 0", AsfHeaderExtension(Bytes(), 0) + after, {},
                     {HE + ": 00004C", " Header Extension +", U + ": 000064"}});
    cases.push_back({"nested objects named by the catalogue",
                     AsfHeaderExtension(Padding(2) + AsfObject(kLanguageList, Bytes{1, 0}) +
                                        AsfObject(kMetadata, Bytes{0, 0}) + AsfObject(kCompatibility, Bytes{1, 1}) +
                                        AsfObject(std::string(AsfContentDescriptionGuid), Bytes().zeros(10))),
                     {},
                     {HE + ": 0000D6", " Header Extension +", "+ " + kPadding + ": 000066", " ASF Padding Object",
                      "+ " + kLanguageList + ": 000080", " ASF Language List Object", "+ " + kMetadata + ": 00009A",
                      " ASF Metadata Object", "+ " + kCompatibility + ": 0000B4", " ASF Compatibility Object",
                      // A top-level reader's object gets no reader and no name in here.
                      "+ " + std::string(AsfContentDescriptionGuid) + ": 0000D6"}});
    // A zero size could never advance the walk. It stops with a line giving the object's start,
    // 4C, and the end of the nested data, 80; the Padding(4) behind it goes unlisted.
    cases.push_back({"nested zero size", AsfHeaderExtension(AsfObject(kPadding, 0, Bytes()) + Padding(4)) + after,
                     {"problème d'adresse à zéro 00004C   000080"},
                     {HE + ": 000080", " Header Extension +", U + ": 000098"}});
    cases.push_back({"nested size 80000000", AsfHeaderExtension(AsfObject(kPadding, 0x80000000ULL, Bytes())) + after,
                     {"taille d'objet invalide 00004C   80000000"},
                     {HE + ": 000064", " Header Extension +", U + ": 00007C"}});
    // The size alone fits in 31 bits, but the end, 4C + 7FFFFFC0 = 8000000C, does not.
    cases.push_back({"nested end past 7FFFFFFF", AsfHeaderExtension(AsfObject(kPadding, 0x7FFFFFC0ULL, Bytes())) + after,
                     {"taille d'objet invalide 00004C   7FFFFFC0"},
                     {HE + ": 000064", " Header Extension +", U + ": 00007C"}});
    // 4C + C8 = 114 lies past the nested data, which ends at 7C. The object is still listed with
    // that end, the second one is not reached, and the top-level walk resumes at 7C.
    cases.push_back({"nested end beyond the data", AsfHeaderExtension(AsfObject(kPadding, 200, Bytes()) + Padding(0)) + after,
                     {},
                     {HE + ": 00007C", " Header Extension +", "+ " + kPadding + ": 000114", " ASF Padding Object",
                      U + ": 000094"}});
    // A data size of 24 ends the nested walk at 64, so the second padding object goes unlisted
    // though it lies inside the extension.
    cases.push_back({"data size shorter than the nested objects", AsfHeaderExtension(Padding(0) + Padding(0), 24) + after,
                     {},
                     {HE + ": 00007C", " Header Extension +", "+ " + kPadding + ": 000064", " ASF Padding Object",
                      U + ": 000094"}});
    // The nested walk follows the data size into the next top-level object;
    // the top-level walk still goes on where the object size says.
    cases.push_back({"data size longer than the object", AsfHeaderExtension(Padding(0), 48) + after, {},
                     {HE + ": 000064", " Header Extension +", "+ " + kPadding + ": 000064", " ASF Padding Object",
                      "+ " + U + ": 00007C", U + ": 00007C"}});
    cases.push_back({"data size 80000000", AsfHeaderExtension(Padding(0), 0x80000000u) + after, {},
                     {HE + ": 000064", " Header Extension +", U + ": 00007C"}});
    // No wrapping below the start: the nested walk runs on to the file's end.
    cases.push_back({"data size past 7FFFFFFF", AsfHeaderExtension(Padding(0), 0x7FFFFFF0u), {},
                     {HE + ": 000064", " Header Extension +", "+ " + kPadding + ": 000064", " ASF Padding Object"},
                     true});
    // The low 32 bits are 18, a plausible size. Refusal without a nested line shows that the upper
    // half is not simply dropped.
    cases.push_back({"nested size with an upper half", AsfHeaderExtension(AsfObject(kPadding, 0x100000018ULL, Bytes())),
                     {}, {HE + ": 000064", " Header Extension +"}, true});
    // The 34 bytes of data leave 10 after the padding object, too few for a 16-byte GUID.
    cases.push_back({"nested GUID cut by the end of the file", AsfHeaderExtension(Padding(0), 34) + Bytes().zeros(10),
                     {}, {HE + ": 000064", " Header Extension +", "+ " + kPadding + ": 000064", " ASF Padding Object"},
                     true});
    return cases;
}

TEST(HeaderExtension, NestedWalk) {
    for (const Case& c : Cases()) {
        AsfAnalysis r(c.headerObjects);
        EXPECT_EQ(r.a.host.messages, c.refused ? r.refused() : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(r.memo1(), c.memo1) << c.what;
        ASSERT_GE(r.memo2().size(), 2u) << c.what;
        EXPECT_EQ(std::vector<std::string>(r.memo2().begin() + 2, r.memo2().end()), c.memo2) << c.what;
    }
}

TEST(MetadataLibrary, RecordTypes) {
    Bytes guid;
    for (uint8_t i = 0; i < 16; ++i) guid.u8(i);
    struct Row { Bytes record; std::string line; };
    // Numbers are stored low byte first, so 0A 00 shows as 000A. Types 1 and 6 keep the stored
    // order but show no zero bytes: 00 01 00 02 gives 0102, and the GUID loses its leading 00.
    const Row rows[] = {
        {MetadataRecord("Abc", 3, Bytes{0x63, 0, 0, 0}), "3 : Abc : 99"},
        {MetadataRecord("T", 0, Bytes().utf16("Texte")), "0 : T : Texte"},
        {MetadataRecord("B", 1, Bytes{0x00, 0x01, 0x00, 0x02}), "1 : B : 0102"},
        {MetadataRecord("Oui", 2, Bytes{0x01, 0x00}), "2 : Oui : OUI"},
        {MetadataRecord("Non", 2, Bytes{0x00, 0x00}), "2 : Non : NON"},
        {MetadataRecord("D", 3, Bytes{0xFF, 0xFF, 0xFF, 0xFF}), "3 : D : -1"},
        {MetadataRecord("Q", 4, Bytes{1, 2, 3, 4, 5, 6, 7, 8}), "4 : Q : 0807060504030201"},
        {MetadataRecord("W", 5, Bytes{0x0A, 0x00}), "5 : W : 000A"},
        {MetadataRecord("G", 6, guid), "6 : G : 0102030405060708090A0B0C0D0E0F"},
        {MetadataRecord("N", 9, Bytes{0x01, 0x02}), "9 : N : 0201"},
        // A length of 80000000 or more reads nothing; the next record follows at once.
        {MetadataRecord("L", 5, Bytes(), 0xFFFFFFFF), "5 : L : "},
    };
    std::vector<Bytes> records;
    // The 11 is the number of rows above; change both together.
    std::vector<std::string> lines{"MetaDataLibrairy", " ", "Nombre d'info = 11"};
    for (const Row& row : rows) {
        records.push_back(row.record);
        lines.push_back(row.line);
    }
    lines.push_back("======================");
    AsfAnalysis r(AsfHeaderExtension(MetadataLibrary(records)));
    EXPECT_TRUE(r.a.host.messages.empty());
    EXPECT_EQ(r.memo1(), lines);
    EXPECT_EQ(r.memo2().back(), " Meta Data Librairy");
    // 36 characters cover the plus sign and space, 32 hex digits, and the colon and space; the end
    // offset is not compared.
    EXPECT_EQ(r.memo2()[r.memo2().size() - 2].substr(0, 36), "+ " + std::string(AsfMetadataLibraryGuid) + ": ");
}

TEST(MetadataLibrary, NoRecordsAndRecordsThatEndTheAnalysis) {
    AsfAnalysis none(AsfHeaderExtension(MetadataLibrary({})));
    EXPECT_EQ(none.memo1(), (std::vector<std::string>{"MetaDataLibrairy", " ", "Nombre d'info = 0", "======================"}));

    // The five bytes make 100000000 hex, too wide for a 32-bit number. The analysis ends before
    // the record's line and the closing rule.
    AsfAnalysis wide(AsfHeaderExtension(MetadataLibrary({MetadataRecord("D", 3, Bytes{0, 0, 0, 0, 1})})));
    EXPECT_EQ(wide.a.host.messages, wide.refused());
    EXPECT_EQ(wide.memo1(), (std::vector<std::string>{"MetaDataLibrairy", " ", "Nombre d'info = 1"}));
}

}  // namespace
