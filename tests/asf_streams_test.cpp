/*
 * Feeds built header objects to the analysis and checks the lines for File Properties, Extended
 * Stream Properties and the Codec List. The first two fill the third pane and the codec list fills
 * the first, while the second pane lists the objects themselves. Lines appear in the order the
 * fields are read. When a field cannot be read or converted the analysis ends there: earlier lines
 * stay, the host gets the refusal message, and the closing rule is absent.
 */
#include <gtest/gtest.h>

#include "support/AsfBuilder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

const std::string kLongRule = "============================";

TEST(FileProperties, AllLinesInOrder) {
    AsfAnalysis r(AsfFileProperties({}));
    EXPECT_TRUE(r.a.host.messages.empty());
    EXPECT_EQ(r.memo2().back(), " File Properties");
    EXPECT_EQ(r.memo3(), (std::vector<std::string>{
                             "File ID : 000102030405060708090A0B0C0D0E0F",
                             "File size : 1 000 (&H3E8)",
                             "Date création : 01C7282D72EB2180",
                             "   = 25/12/2006 14:03:27",
                             "NB paquets : 12345",
                             "Play duration : 215 (3M 35S)",
                             "Send duration : 1000 (16M 40S)",
                             "Preroll : 0000000000000BB8",
                             "Flags : 00000001",
                             "Taille min. paquets : 3 200",
                             "Taille max. paquets : 3 200",
                             "Max. Bitrate : 128 000",
                             kLongRule,
                         }));
}

TEST(FileProperties, FieldRenderings) {
    // line is the index in the third pane where the comparison starts; shown has two texts for the
    // creation stamp, which also gets a line with its date.
    struct Case { AsfFileProps f; size_t line; std::vector<std::string> shown; };
    // Changes a copy of the builder's defaults, so that a row states just the field it is about.
    auto with = [](auto change) {
        AsfFileProps f;
        change(f);
        return f;
    };
    // The hex form drops all leading zeros, so a size of 0 leaves no digit after &H. 9999999 ticks
    // are one short of a second and give 0. The bitrate is unsigned: FFFFFFFF shows as 4 294 967
    // 295, not -1.
    const Case cases[] = {
        {with([](AsfFileProps& f) { f.size = 255; }), 1, {"File size : 255 (&HFF)"}},
        {with([](AsfFileProps& f) { f.size = 0; }), 1, {"File size : 0 (&H)"}},
        {with([](AsfFileProps& f) { f.size = 10597059; }), 1, {"File size : 10 597 059 (&HA1B2C3)"}},
        {with([](AsfFileProps& f) { f.created = 0; }), 2,
         {"Date création : 0000000000000000", "   = calcul date impossible < 1/1/1899"}},
        {with([](AsfFileProps& f) { f.created = 0x014F35A9A90CC000ULL; }), 2,
         {"Date création : 014F35A9A90CC000", "   = 30/12/1899"}},
        {with([](AsfFileProps& f) { f.created = 0x01DA6B6B66BA2980ULL; }), 2,
         {"Date création : 01DA6B6B66BA2980", "   = 29/02/2024 23:59:59"}},
        {with([](AsfFileProps& f) { f.play = 9999999; }), 5, {"Play duration : 0 (0S)"}},
        {with([](AsfFileProps& f) { f.play = 37250000000ULL; }), 5, {"Play duration : 3725 (1H 2M 5S)"}},
        {with([](AsfFileProps& f) { f.flags = 2; }), 8, {"Flags : 00000002"}},
        {with([](AsfFileProps& f) { f.bitrate = 0xFFFFFFFF; }), 11, {"Max. Bitrate : 4 294 967 295"}},
    };
    for (const Case& c : cases) {
        AsfAnalysis r(AsfFileProperties(c.f));
        // With fewer than 13 lines the slice below could run past the end.
        ASSERT_EQ(r.memo3().size(), 13u) << c.shown[0];
        EXPECT_EQ(std::vector<std::string>(r.memo3().begin() + c.line, r.memo3().begin() + c.line + c.shown.size()),
                  c.shown);
    }
}

TEST(FileProperties, DurationBeyond32BitSecondsEndsTheAnalysis) {
    AsfFileProps f;
    // Divided by 10000000 this is 2147483648, one more than a signed 32-bit number holds. The play
    // duration before it is still shown.
    f.send = 21474836480000000ULL;  // 2^31 seconds
    AsfAnalysis r(AsfFileProperties(f));
    EXPECT_EQ(r.a.host.messages, r.refused());
    ASSERT_EQ(r.memo3().size(), 6u);
    EXPECT_EQ(r.memo3().back(), "Play duration : 215 (3M 35S)");
}

TEST(FileProperties, ShortBodyKeepsTheLinesReadBeforeTheEnd) {
    Bytes body;
    // 16 + 8 + 3 = 27 bytes: the ID and the size are whole, but the 8-byte creation stamp has
    // three bytes left.
    body.guid("000102030405060708090A0B0C0D0E0F").le64(1000).zeros(3);
    AsfAnalysis r(AsfObject(AsfFilePropertiesGuid, 104, body));
    EXPECT_EQ(r.a.host.messages, r.refused());
    EXPECT_EQ(r.memo3(), (std::vector<std::string>{"File ID : 000102030405060708090A0B0C0D0E0F",
                                                   "File size : 1 000 (&H3E8)"}));
}

// The 16 lines for one stream with the builder's default values; the test varies the start time
// and the stream number.
std::vector<std::string> StreamBlock(const std::string& start, const std::string& number) {
    return {"Start Time : " + start,
            "End Time : 0",
            "Data Bitrate : 128 000",
            "Buffer Size : 3 000",
            "Initial Buffer Fullness : 0",
            "Alt Data Bitrate : 128 000",
            "Alt.Buffer Size : 3 000",
            "Alt.Init.Buffer Fullness : 0",
            "Max.Objects : 1 000 000",
            "Flags : 00000002",
            "Stream Number : " + number,
            "Stream Language ID Index : 0",
            "Average Time per Frame : 400 000",
            "Stream Name count : 0",
            "Payload : 3",
            kLongRule};
}

TEST(ExtendedStreamProperties, TwoObjectsInOneHeaderExtensionGiveTwoBlocks) {
    AsfStreamExtension second;
    second.start = 1234567;
    second.stream = 2;
    // The nested objects start at 4C and take 62 hex bytes each, so they end at AE and 110. The
    // extension and the header end at 110 too.
    AsfAnalysis r(AsfHeaderExtension(AsfExtendedStreamProperties({}) + AsfExtendedStreamProperties(second)));
    EXPECT_TRUE(r.a.host.messages.empty());
    std::vector<std::string> expected = StreamBlock("0", "1");
    const auto block2 = StreamBlock("1 234 567", "2");
    expected.insert(expected.end(), block2.begin(), block2.end());
    EXPECT_EQ(r.memo3(), expected);
    const std::string esp(AsfExtendedStreamPropertiesGuid);
    EXPECT_EQ(r.memo2(), (std::vector<std::string>{
                             std::string(AsfHeaderObjectGuid) + ": 000110", " ASF Header Object",
                             std::string(AsfHeaderExtensionGuid) + ": 000110", " Header Extension +",
                             "+ " + esp + ": 0000AE", " Extended Stream Properties",
                             "+ " + esp + ": 000110", " Extended Stream Properties"}));
}

TEST(ExtendedStreamProperties, ShortBodyEndsTheAnalysis) {
    Bytes body;
    // 20 bytes where the size of 88 promises 64: both times and the bitrate can be read, the
    // buffer size cannot.
    body.le64(0).le64(0).le32(128000);
    AsfAnalysis r(AsfHeaderExtension(AsfObject(AsfExtendedStreamPropertiesGuid, 88, body)));
    EXPECT_EQ(r.a.host.messages, r.refused());
    EXPECT_EQ(r.memo3(), (std::vector<std::string>{"Start Time : 0", "End Time : 0", "Data Bitrate : 128 000"}));
}

TEST(CodecList, EntryKindsNamesAndInformation) {
    Bytes terminatorOnly;
    // Built by hand: name and description have length 1, counted in 16-bit characters, and hold
    // just the terminator, so both lines are empty. The information length of 2 counts bytes.
    terminatorOnly.le16(2).le16(1).zeros(2).le16(1).zeros(2).le16(2).u8(0x61).u8(0x01);
    // Kinds 1 and 2 have names; 0, 3 and FFFF show as inconnu. An entry gives four lines even when
    // its texts are empty, and a zero byte of information shows as 00.
    AsfAnalysis r(AsfCodecList(5, {AsfCodecEntry(1, "Windows Media Video 8", "", Bytes{0x57, 0x4D, 0x56, 0x32}),
                                      terminatorOnly, AsfCodecEntry(0xFFFF, "Autre", "Desc", Bytes{}),
                                      AsfCodecEntry(0, "", "", Bytes{0x00}), AsfCodecEntry(3, "x", "y", Bytes{0xAB, 0xCD})}));
    EXPECT_TRUE(r.a.host.messages.empty());
    EXPECT_EQ(r.memo2().back(), " Liste Codec");
    EXPECT_EQ(r.memo1(), (std::vector<std::string>{
                             "Liste Codec", " ", "Nombre de codec : 5",
                             "Type de codec : Vidéo", "Windows Media Video 8", "", "574D5632",
                             "Type de codec : Audio", "", "", "6101",
                             "Type de codec : inconnu", "Autre", "Desc", "",
                             "Type de codec : inconnu", "", "", "00",
                             "Type de codec : inconnu", "x", "y", "ABCD",
                             kLongRule}));
}

TEST(CodecList, Counts) {
    // count is what the list declares, entries what is really written behind it; they differ in
    // the last row.
    struct Case { uint32_t count; size_t entries; std::string line; };
    const Case cases[] = {
        {0, 0, "Nombre de codec : 0"},
        {12, 12, "Nombre de codec : 12"},
        {256, 256, "Nombre de codec : 256"},
        {0xFFFFFFFF, 0, "Nombre de codec : -1"},  // negative: no entry is read
    };
    for (const Case& c : cases) {
        AsfAnalysis r(AsfCodecList(c.count, std::vector<Bytes>(c.entries, AsfCodecEntry(2, "a", "b", Bytes{1}))));
        EXPECT_TRUE(r.a.host.messages.empty()) << c.count;
        // Title, blank line, count and closing rule make four lines, and an entry adds four: 256
        // entries give 1028.
        ASSERT_EQ(r.memo1().size(), 4 + 4 * c.entries) << c.count;
        EXPECT_EQ(r.memo1()[2], c.line);
        if (c.entries) {
            // The first line of the last entry: with 12 entries, index 3 + 44 = 47.
            EXPECT_EQ(r.memo1()[3 + 4 * (c.entries - 1)], "Type de codec : Audio");
        }
        EXPECT_EQ(r.memo1().back(), kLongRule);
    }
}

TEST(CodecList, CountBeyondTheEntriesEndsTheAnalysis) {
    AsfAnalysis r(AsfCodecList(3, {AsfCodecEntry(2, "a", "b", Bytes{1})}));
    EXPECT_EQ(r.a.host.messages, r.refused());
    // Three opening lines and the four of the one entry; reading the second entry runs into the
    // end of the data.
    EXPECT_EQ(r.memo1().size(), 7u);
}

}  // namespace
