// The values that scripts and the library table read, from byte-built files
// that show each fault: padded ID3v1 fields, empty ASF strings, the rate of a
// cut stream.
#include <gtest/gtest.h>

#include <zlib.h>

#include <nlohmann/json.hpp>

#include "io/Text.h"
#include "report/Report.h"
#include "support/AsfBuilder.h"
#include "support/Mp3Builder.h"
#include "support/ReportJson.h"

namespace sondeur::test {
namespace {

using nlohmann::json;

// Checks the values that the report finally shows, from tags and streams built byte by byte to
// need some interpretation: padding to strip, genres to name, frames to inflate, sizes written the
// wrong way. The builders make a tag, a short stream follows or precedes it, and ReportOf turns
// the analysed file into JSON, with a walk of the frames when asked. Most expectations are on
// "summary", where several sources compete, and on "fields" for the structure a value came from. A
// few lines also read memo1 or memo2, the text panes, whose reading differs from the report's and
// has to stay as it is.
json ReportOf(const AnalysedBytes& f, bool stream = false) { return JsonReportOf(f, stream); }

// An ID3v1 tag of these 30-byte title, artist, album and 28-byte comment fields.
Bytes Id3v1Of(const std::string& title, const std::string& artist, const std::string& album,
              const std::string& comment, uint8_t genre = 17) {
    // Fills a short value with zeros and cuts a long one, so that each field keeps its width and
    // the ones after it stay in place.
    auto field = [](std::string s, size_t n) {
        s.resize(n, '\0');
        return s;
    };
    // Adds up to the 128 bytes of an ID3v1 tag. The year is four spaces, to test a blank field,
    // and the zero followed by 3 after the comment is how a track number is stored.
    return Bytes()
        .text("TAG")
        .text(field(title, 30))
        .text(field(artist, 30))
        .text(field(album, 30))
        .text("    ")
        .text(field(comment, 28))
        .u8(0)
        .u8(3)
        .u8(genre);
}

// The title fills its 30 bytes with 11 characters and 19 spaces, with no zero to end it, so the
// spaces themselves have to be recognised as padding. They are removed at the end of a value
// alone, as the comment field shows.
TEST(FactsValues, Id3v1ValuesWithoutTheirPaddingAndEveryCharacter) {
    const std::string spaces(30, ' ');
    AnalysedBytes f(Bytes()
                        .raw(MpegFrame(0xFFFB9064, 417))
                        .raw(Id3v1Of("Track Title" + std::string(19, ' '), spaces, "Caf\xe9 \xff", "  deux  ")));
    const json j = ReportOf(f);
    const json& v1 = j["fields"]["id3v1"];
    EXPECT_EQ(v1["title"], "Track Title");
    EXPECT_EQ(v1["artist"], nullptr);  // a field of spaces holds nothing
    EXPECT_EQ(v1["album"], "Café ÿ");  // FF is a character of Windows-1252
    EXPECT_EQ(v1["year"], nullptr);
    EXPECT_EQ(v1["comment"], "  deux");  // leading spaces are the user's
    EXPECT_EQ(j["summary"]["title"], "Track Title");
    EXPECT_EQ(j["summary"]["artist"], nullptr);
    EXPECT_EQ(j["summary"]["album"], "Café ÿ");
    EXPECT_EQ(j["summary"]["year"], nullptr);
    // The pane keeps its own reading: the spaces, and no FF.
    EXPECT_EQ(f.memo1().at(0), "Titre: Track Title" + std::string(19, ' '));
    EXPECT_EQ(f.memo1().at(2), "Album: Café ");
}

TEST(FactsValues, AsfContentDescriptionLeavesOutEmptyStrings) {
    const Bytes terminator = Bytes().u8(0).u8(0);
    AsfAnalysis a(AsfContentDescription({Bytes().utf16("Titre"), terminator, {}, terminator, Bytes().utf16("PG")}));
    const json j = ReportOf(a);
    const json& cd = j["fields"]["asf"]["content_description"];
    EXPECT_EQ(cd["title"], "Titre");
    EXPECT_EQ(cd["rating"], "PG");
    for (const char* key : {"author", "copyright", "description"}) EXPECT_FALSE(cd.contains(key)) << key;
    // The summary differs from the fields here: its member is present and null, where the fields
    // leave the key out.
    EXPECT_EQ(j["summary"]["artist"], nullptr);
}

// A rate worked out from size and duration would fall with the cut frame: 9 * 417 + 40 bytes over
// ten frames' time gives about 116 kbit/s. The frames themselves all say 128.
TEST(FactsValues, AConstantRateIsTheFramesRateWhenTheLastFrameIsCut) {
    struct Case {
        const char* what;
        // How much of the tenth frame is in the file; 417 is all of it. Even the shortest, 40
        // bytes, keeps the 4-byte header, so the frame is still recognised and counted as
        // truncated.
        size_t lastFrameBytes;
    };
    for (const Case& c : {Case{"whole", 417}, Case{"cut short", 40}, Case{"cut in half", 200}}) {
        SCOPED_TRACE(c.what);
        Bytes stream;
        for (int i = 0; i < 9; ++i) stream.raw(MpegFrame(0xFFFB9064, 417));  // 128 kbit/s
        const std::vector<uint8_t> last = MpegFrame(0xFFFB9064, 417).data();
        stream.raw(std::vector<uint8_t>(last.begin(), last.begin() + static_cast<ptrdiff_t>(c.lastFrameBytes)));
        AnalysedBytes f(stream);
        const json j = ReportOf(f, true);
        EXPECT_EQ(j["summary"]["bitrate_mode"], "CBR");
        EXPECT_EQ(j["summary"]["bitrate_kbps"], 128);
        EXPECT_EQ(j["fields"]["stream"]["truncated_last_frame"], c.lastFrameBytes != 417);
    }
}

// Values are separated by a zero and the last one has none, which is how v2.4 stores several
// values in one frame. The default encoding 3 is UTF-8.
Bytes Text4(std::string_view id, std::initializer_list<std::string_view> values, uint8_t encoding = 3) {
    Bytes body;
    body.u8(encoding);
    bool first = true;
    for (std::string_view v : values) {
        if (!first) body.u8(0);
        first = false;
        body.text(v);
    }
    return Frame4(id, body);
}

TEST(FactsValues, GenresByTheirStandardNamesAndEveryValueOfTheFrame) {
    struct Case {
        std::vector<std::string_view> values;
        const char* genre;
    };
    // A number is looked up with or without parentheses. Text after it is added when it says
    // something else ("(4)Eurodisco") and dropped when it repeats the name ("(17)Rock"). A doubled
    // parenthesis stands for a real one, so no number is looked for. 200 names no genre and stays
    // as written. Separate values and several references in one value are joined the same way.
    const Case cases[] = {
        {{"17"}, "Rock"},
        {{"(17)"}, "Rock"},
        {{"(17)Rock"}, "Rock"},
        {{"(4)Eurodisco"}, "Disco / Eurodisco"},
        {{"(17)(18)"}, "Rock / Techno"},
        {{"(120)"}, "Duet"},
        {{"132"}, "BritPop"},
        {{"(RX)(CR)"}, "Remix / Cover"},
        {{"((entre parenthèses)"}, "(entre parenthèses)"},
        {{"(200)"}, "(200)"},
        {{"Jazz", "(9)", "21"}, "Jazz / Metal / Ska"},
    };
    for (const Case& c : cases) {
        Bytes body;
        body.u8(3);
        for (size_t i = 0; i < c.values.size(); ++i) {
            if (i > 0) body.u8(0);
            body.text(c.values[i]);
        }
        AnalysedBytes f(Bytes().raw(Id3v2Tag(4, Frame4("TCON", body))).raw(MpegFrame(0xFFFB9064, 417)));
        EXPECT_EQ(ReportOf(f)["summary"]["genre"], c.genre) << c.values.front();
    }
    // ID3v1's genre too, in the facts; the pane keeps its spelling.
    AnalysedBytes v1(Bytes().raw(MpegFrame(0xFFFB9064, 417)).raw(Id3v1Of("t", "a", "b", "c", 120)));
    // The genre is byte 120 of a tag without any text for it, so its name comes from the same
    // table as the "(120)" case above.
    const json j = ReportOf(v1);
    EXPECT_EQ(j["summary"]["genre"], "Duet");
    EXPECT_EQ(j["fields"]["id3v1"]["genre_name"], "Duet");
    EXPECT_EQ(v1.memo1().back(), "Genre: {120}Duet");
}

TEST(FactsValues, WhatAScriptWouldDigForFromEachKindOfTag) {
    // TSSE and TENC are both given so that the encoder has to be chosen: the settings win, and a
    // case further down shows TENC used when it is alone. The USLT body is the encoding, a
    // language, an empty description with its zero, then the lyrics.
    const Bytes id3 =
        Bytes()
            .raw(Text4("TPE1", {"piman", "jzig"}))
            .raw(Text4("TENC", {"Quelqu'un"}))
            .raw(Text4("TSSE", {"LAME 3.100 -V2"}))
            .raw(Text4("TPE2", {"Groupe"}))
            .raw(Text4("TCOM", {"Bach", "Haendel"}))
            .raw(Text4("TPOS", {"1/2"}))
            .raw(Text4("TBPM", {"120"}))
            .raw(Text4("TCMP", {"1"}))
            .raw(Frame4("USLT", Bytes().u8(0).text("fra").u8(0).text("la la")));
    // The length counts the value alone; the key is ended by its zero.
    const auto apeItem = [](std::string_view key, std::string_view value) {
        return Bytes().le32(static_cast<uint32_t>(value.size())).le32(0).text(key).u8(0).text(value);
    };
    const Bytes apeItems = Bytes()
                               .raw(apeItem("Album Artist", "Groupe APE"))
                               .raw(apeItem("Composer", "Compositeur APE"))
                               .raw(apeItem("Compilation", "0"))
                               .raw(apeItem("Lyrics", "paroles"));
    const auto apeSize = static_cast<uint32_t>(apeItems.size()) + 32;
    // The same block is written before and after the items, with flags that tell the header (0xA0)
    // from the footer (0x80). Both must state the same size and count.
    const Bytes ape = Bytes().raw(ApeBlock(apeSize, 4, 0xA0)).raw(apeItems).raw(ApeBlock(apeSize, 4, 0x80));
    struct Case {
        const char* what;
        Bytes file;
        json expected;  // the summary's members that the case sets
    };
    const Bytes frame = MpegFrame(0xFFFB9064, 417);
    // Compilation has three outcomes: true, false when a tag says "0", and null when no tag speaks
    // of it. Lyrics is a plain yes or no, false when there are none. In the case with two tags,
    // the ID3v2 value wins over the APE "0", while the album artist, missing from ID3v2, is still
    // taken from APE: the choice is made field by field.
    const Case cases[] = {
        {"ID3v2.4", Bytes().raw(Id3v2Tag(4, id3)).raw(frame),
         {{"artist", "piman / jzig"}, {"album_artist", "Groupe"}, {"composer", "Bach / Haendel"}, {"disc", "1/2"},
          {"bpm", "120"}, {"compilation", true}, {"lyrics", true}, {"encoder", "LAME 3.100 -V2"}}},
        {"TENC when no TSSE", Bytes().raw(Id3v2Tag(4, Text4("TENC", {"Quelqu'un"}))).raw(frame),
         {{"encoder", "Quelqu'un"}, {"lyrics", false}, {"compilation", nullptr}}},
        {"APE", Bytes().raw(frame).raw(ape),
         {{"album_artist", "Groupe APE"}, {"composer", "Compositeur APE"}, {"compilation", false},
          {"lyrics", true}}},
        {"ID3v2 before APE", Bytes().raw(Id3v2Tag(4, Text4("TCMP", {"1"}))).raw(frame).raw(ape),
         {{"album_artist", "Groupe APE"}, {"compilation", true}}},
        {"Lyrics3 lyrics",
         Bytes().raw(frame).text("LYRICSBEGIN").text("la la").text("LYRICSEND").raw(Id3v1Of("t", "a", "b", "c")),
         {{"lyrics", true}}},
        {"nothing", Bytes().raw(frame),
         {{"album_artist", nullptr}, {"composer", nullptr}, {"disc", nullptr}, {"bpm", nullptr},
          {"compilation", nullptr}, {"lyrics", false}, {"encoder", nullptr}, {"gapless_duration_s", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysedBytes f(c.file);
        const json s = ReportOf(f)["summary"];
        // Compares just the members that the case names, so a case says nothing about the others.
        for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(s[key], value) << key;
    }
}

TEST(FactsValues, VersionTwoTwoFramesInAVersionTwoThreeTag) {
    // iTunes pads the three letters with a zero byte to the four of the tag's frame header.
    const auto v22 = [](std::string_view id, const Bytes& body) { return Frame3(std::string(id) + '\0', body); };
    const Bytes frames = Bytes()
                             .raw(v22("TT2", Bytes().u8(0).text("Titre")))
                             .raw(v22("TP1", Bytes().u8(0).text("Tacocat")))
                             .raw(v22("TAL", Bytes().u8(0).text("Album")))
                             .raw(v22("COM", Bytes().u8(0).text("eng").u8(0).text("Le commentaire")))
                             .raw(v22("TCO", Bytes().u8(0).text("(17)")));
    AnalysedBytes f(Bytes().raw(Id3v2Tag(3, frames)).raw(MpegFrame(0xFFFB9064, 417)));
    const json j = ReportOf(f);
    const json& s = j["summary"];
    EXPECT_EQ(s["title"], "Titre");
    EXPECT_EQ(s["artist"], "Tacocat");
    EXPECT_EQ(s["album"], "Album");
    EXPECT_EQ(s["comment"], "Le commentaire");
    EXPECT_EQ(s["genre"], "Rock");
    // Beyond the summary, the frame itself must be understood as a comment, with its language and
    // its empty description taken off before the text.
    EXPECT_EQ(j["fields"]["id3v2"][0]["frames"][3]["kind"], "comment");
    // The pane lists them as the seed always has.
    EXPECT_EQ(f.memo2().at(3), "TP1 : Tacocat");
}

TEST(FactsValues, AsfAttributesGivenSeveralTimesAndWhatScriptsDigFor) {
    // Type 0 is a UTF-16 string; the compilation flag below uses type 2, a boolean stored on four
    // bytes in this object.
    auto text = [](std::string_view name, std::string_view value) {
        return AsfDescriptor(name, 0, Bytes().utf16(value));
    };
    AsfAnalysis a(AsfExtendedContent({text("WM/Genre", "Test"), text("WM/AlbumArtist", "Groupe"),
                                      text("WM/Genre", "Essai"), text("WM/Composer", "Bach"),
                                      AsfDescriptor("WM/IsCompilation", 2, Bytes().le32(1)),
                                      text("WM/Lyrics", "la la"), text("WM/EncodingSettings", "Lavf60")}));
    const json s = ReportOf(a)["summary"];
    // The two genres are not next to each other in the object, so all the attributes have to be
    // gathered; they are joined in the order of the file.
    EXPECT_EQ(s["genre"], "Test / Essai");
    EXPECT_EQ(s["artist"], "Groupe");  // no Content Description: the album's artist stands in
    EXPECT_EQ(s["album_artist"], "Groupe");
    EXPECT_EQ(s["composer"], "Bach");
    EXPECT_EQ(s["compilation"], true);
    EXPECT_EQ(s["lyrics"], true);
    EXPECT_EQ(s["encoder"], "Lavf60");
}

std::vector<uint8_t> Deflated(const std::string& text) {
    // compressBound gives the largest size the result can have. compress2 then puts the real one
    // in size, and the vector is cut to it, since bytes left at the end would become part of the
    // frame.
    uLongf size = compressBound(text.size());
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9), Z_OK);
    out.resize(size);
    return out;
}

// Puts a zero after every FF, whatever comes next: FF E0 becomes FF 00 E0, and FF 00 becomes FF 00
// 00. Removing one zero after each FF gives back the exact input.
std::vector<uint8_t> Unsynchronised(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    for (uint8_t b : bytes) {
        out.push_back(b);
        if (b == 0xFF) out.push_back(0);
    }
    return out;
}

TEST(FactsValues, CompressedFramesInflatedWithinTheirBound) {
    // The first byte is the frame's encoding, 0 for ISO-8859-1. It is compressed with the text, so
    // it can be read only after inflating, and the cases skip it with substr(1).
    const std::string title = std::string(1, '\0') + "Titre compress\xe9 " + std::string(200, 'x');
    const std::vector<uint8_t> z = Deflated(title);
    const auto size = static_cast<uint32_t>(title.size());
    // Bytes that deflate to FF now and then, to show the resynchronisation.
    std::string noisy(1, '\0');
    // A small generator with a fixed seed, so the bytes are the same on each run. They stay within
    // 0x21 to 0x7A, plain ASCII, which is why this title raises no problem about accents.
    uint32_t x = 2463534242u;
    for (int i = 0; i < 3000; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        noisy.push_back(static_cast<char>(0x21 + x % 90));
    }
    const std::vector<uint8_t> zn = Deflated(noisy);
    // Without an FF in the compressed bytes, the unsynchronised copy would equal the original and
    // its case would prove nothing.
    ASSERT_NE(std::find(zn.begin(), zn.end(), 0xFF), zn.end());
    // The size is plain in v2.3 and synchsafe in the v2.4 twin below. Both count the body as
    // stored, with the extra bytes that the flags announce.
    auto frame3 = [](uint16_t flags, const Bytes& body) {
        return Bytes().text("TIT2").be32(static_cast<uint32_t>(body.size())).be16(flags).raw(body);
    };
    auto frame4 = [](uint16_t flags, const Bytes& body) {
        return Bytes().text("TIT2").synchsafe(static_cast<uint32_t>(body.size())).be16(flags).raw(body);
    };
    const std::string bomb(4u << 20, 'a');  // 4 MiB that deflate to some 4 KiB
    // The title's "é", declared ISO-8859-1, once it is inflated.
    const std::string kAccented = "id3v2_latin1_non_ascii";
    struct Case {
        const char* what;
        uint8_t version;
        Bytes frame;
        std::optional<std::string> title;  // nothing: kept as stored
        std::vector<std::string> codes;
    };
    // The flags decide which bytes precede the data and in what order: v2.3 puts the inflated size
    // before the group byte, v2.4 puts the group byte before the data length. An encrypted frame
    // is kept as stored without a problem, whereas damaged, cut or wrongly measured data is
    // reported. The 4 MiB title states its true size, so what refuses it is the bound and not a
    // mismatch.
    const Case cases[] = {
        {"v2.3, the inflated size first", 3, frame3(0x0080, Bytes().be32(size).raw(z)), title.substr(1), {kAccented}},
        {"v2.3, grouped", 3, frame3(0x00A0, Bytes().be32(size).u8(7).raw(z)), title.substr(1), {kAccented}},
        {"v2.3, encrypted too", 3, frame3(0x00C0, Bytes().be32(size).u8(1).raw(z)), std::nullopt, {}},
        {"v2.4, with its data length", 4, frame4(0x0009, Bytes().synchsafe(size).raw(z)), title.substr(1), {kAccented}},
        {"v2.4, grouped", 4, frame4(0x0049, Bytes().u8(3).synchsafe(size).raw(z)), title.substr(1), {kAccented}},
        {"v2.4, unsynchronised", 4,
         frame4(0x000B, Bytes().synchsafe(static_cast<uint32_t>(noisy.size())).raw(Unsynchronised(zn))),
         noisy.substr(1), {}},
        {"damaged", 4, frame4(0x0009, Bytes().synchsafe(size).raw({1, 2, 3, 4, 5})), std::nullopt,
         {"id3v2_frame_not_inflated"}},
        {"cut", 3, frame3(0x0080, Bytes().be32(size).raw(std::vector<uint8_t>(z.begin(), z.begin() + 20))),
         std::nullopt, {"id3v2_frame_not_inflated"}},
        {"more than it states", 4, frame4(0x0009, Bytes().synchsafe(size - 1).raw(z)), std::nullopt,
         {"id3v2_frame_not_inflated"}},
        {"a bomb past the bound", 4,
         frame4(0x0009, Bytes().synchsafe(static_cast<uint32_t>(bomb.size())).raw(Deflated(bomb))), std::nullopt,
         {"id3v2_frame_not_inflated"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysedBytes f(Bytes().raw(Id3v2Tag(c.version, c.frame)).raw(MpegFrame(0xFFFB9064, 417)));
        const json j = ReportOf(f);
        const json& frame = j["fields"]["id3v2"][0]["frames"][0];
        if (c.title) {
            // The stored bytes are decoded here in the same way as the report should do it, which
            // turns the E9 byte into a UTF-8 é.
            EXPECT_EQ(j["summary"]["title"], DecodeText(*c.title, TextEncoding::Cp1252));
            EXPECT_EQ(frame["kind"], "text");
            EXPECT_EQ(frame["compressed"], true);
        } else {
            EXPECT_EQ(j["summary"]["title"], nullptr);
            EXPECT_EQ(frame["kind"], "stored");
        }
        std::vector<std::string> codes;
        for (const json& p : j["problems"]) codes.push_back(p["code"]);
        EXPECT_EQ(codes, c.codes);
    }
}

// A version 2.4 frame whose size is written as a plain number, not synchsafe.
Bytes PlainFrame4(std::string_view id, const Bytes& body) {
    // From 128 on, the two notations part: 300 is written 00 00 01 2C, and those bytes read as
    // synchsafe give 128 + 44 = 172.
    return Bytes().text(id).be32(static_cast<uint32_t>(body.size())).be16(0).raw(body);
}

// Every chapter lasts 1000 ms, so giving them starts 1000 apart sets them end to end.
Bytes ChapterOf(const std::string& id, uint32_t start, const Bytes& sub) {
    return Bytes().text(id).u8(0).be32(start).be32(start + 1000).be32(0xFFFFFFFF).be32(0xFFFFFFFF).raw(sub);
}

TEST(FactsValues, AVersionTwoFourSizeWrittenPlainIsReadPlainWhereSynchsafeLeadsNowhere) {
    Bytes toc;
    // 60 children bring the table to 356 bytes: 6 before the list, ten ids of 5 bytes and fifty of
    // 6, their zeros included. Written plain as 01 64 and read as synchsafe, that is 228, which
    // ends in the middle of the child list, where no frame begins.
    toc.text("toc").u8(0).u8(3).u8(60);
    for (int i = 0; i < 60; ++i) toc.text("chp" + std::to_string(i)).u8(0);
    ASSERT_GE(toc.size(), 256u);  // else both readings are one
    Bytes chapters;
    for (int i = 0; i < 60; ++i)
        chapters.raw(Frame4("CHAP", ChapterOf("chp" + std::to_string(i), 1000 * i,
                                               Frame4("TIT2", Bytes().u8(3).text("Chapitre " + std::to_string(i))))));
    // Reaches 300 characters, 301 with the encoding byte: 01 2D when written plain, which read as
    // synchsafe is 173 and stops inside the title.
    std::string longTitle;
    while (longTitle.size() < 300) longTitle += "Le TITRE long, ";
    struct Case {
        const char* what;
        Bytes frames;
        size_t chapters;
        std::optional<std::string> title, artist;
        // Counted apart from the other problems, since these files may raise some of their own,
        // such as chapters longer than the audio.
        size_t plainSizes;  // the problems that say so
    };
    // The first three cases have one size each that makes sense when read plain, with the frames
    // around it written correctly, so the choice must be made for one frame and not for the tag.
    // In the last two the size is a proper synchsafe 301, bytes 02 2D, which read plain would be
    // 557 and land in the zeros. That reading leads somewhere too, so these cases show that
    // synchsafe is preferred whenever it reaches a frame or padding.
    const Case cases[] = {
        {"a table of contents written plain, then its chapters",
         Bytes().raw(PlainFrame4("CTOC", toc)).raw(chapters).zeros(64), 60, std::nullopt, std::nullopt, 1},
        {"the last frame written plain, up to the tag's end",
         Bytes().raw(Text4("TPE1", {"Artiste"})).raw(PlainFrame4("TIT2", Bytes().u8(3).text(longTitle))), 0,
         longTitle, "Artiste", 1},
        {"a sub-frame written plain", Bytes().raw(Frame4("CHAP", ChapterOf("c", 0,
                                                                           Bytes()
                                                                               .raw(PlainFrame4("TIT2", Bytes().u8(3).text(longTitle)))
                                                                               .raw(Frame4("TIT3", Bytes().u8(3).text("sous-titre")))))),
         1, std::nullopt, std::nullopt, 1},
        {"synchsafe sizes over 127, read as they are", Bytes().raw(Frame4("TIT2", Bytes().u8(3).text(longTitle))).raw(Text4("TPE1", {"Artiste"})).zeros(300),
         0, longTitle, "Artiste", 0},
        {"synchsafe that reaches padding", Bytes().raw(Frame4("TIT2", Bytes().u8(3).text(longTitle))).zeros(400), 0,
         longTitle, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysedBytes f(Bytes().raw(Id3v2Tag(4, c.frames)).raw(MpegFrame(0xFFFB9064, 417)));
        const json j = ReportOf(f);
        EXPECT_EQ(j["summary"]["chapters"].size(), c.chapters);
        // The last chapter is the one to look at: it is right only if the table was stepped over
        // correctly and all the frames after it were found.
        if (c.chapters == 60) {
            EXPECT_EQ(j["summary"]["chapters"][59]["title"], "Chapitre 59");
        }
        if (c.chapters == 1) {
            EXPECT_EQ(j["summary"]["chapters"][0]["title"], longTitle);
            const json& sub = j["fields"]["id3v2"][0]["frames"][0]["frames"];
            // The second sub-frame can be found only if the first was read to its plain size.
            ASSERT_EQ(sub.size(), 2u);
            EXPECT_EQ(sub[1]["values"][0], "sous-titre");
        }
        // In the chapter cases this is null although TIT2 frames exist: a title inside a chapter
        // belongs to that chapter and not to the file.
        EXPECT_EQ(j["summary"]["title"], c.title ? json(*c.title) : json(nullptr));
        EXPECT_EQ(j["summary"]["artist"], c.artist ? json(*c.artist) : json(nullptr));
        size_t plain = 0;
        for (const json& p : j["problems"]) plain += p["code"] == "id3v2_size_not_synchsafe";
        EXPECT_EQ(plain, c.plainSizes);
    }
    // The pane keeps its own reading: it stops inside the table, as it always has.
    AnalysedBytes f(Bytes().raw(Id3v2Tag(4, Bytes().raw(PlainFrame4("CTOC", toc)).raw(chapters))).raw(MpegFrame(0xFFFB9064, 417)));
    // rfind with position 0 returns 0 exactly when the line begins with the word, so no line of
    // the pane may start with a chapter.
    for (const std::string& line : f.memo2()) EXPECT_NE(line.rfind("CHAP", 0), 0u) << line;
}

TEST(FactsValues, AFrameSizeIsUnsignedAsItsFourBytesAre) {
    // Held in a signed 32-bit integer, these would be -5 and -2147483643, and a negative size
    // would pass a check that it is no larger than what remains of the tag.
    for (uint32_t size : {0xFFFFFFFBu, 0x80000005u}) {
        AnalysedBytes f(Bytes()
                            .raw(Id3v2Tag(3, Bytes().text("TIT2").be32(size).be16(0).text("abc").zeros(20)))
                            .raw(MpegFrame(0xFFFB9064, 417)));
        const json j = ReportOf(f);
        // The size is reported as the file states it, 4294967291 for the first, and not reduced to
        // the 23 bytes that are really there; the problem checked next tells that it does not fit.
        EXPECT_EQ(j["fields"]["id3v2"][0]["frames"][0]["size"], size);
        EXPECT_EQ(j["problems"][0]["code"], "id3v2_frame_past_tag");
    }
}

}  // namespace
}  // namespace sondeur::test
