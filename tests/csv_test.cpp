// The library's table as CSV (RFC 4180) and as JSON lines, from facts
// filled by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "report/Csv.h"
#include "report/ProblemList.h"

using namespace sondeur;

namespace {

// A comma, a quote, a CR or an LF anywhere in a field puts the whole field in quotes, and each
// quote inside is doubled, so a lone quote comes out as four. A semicolon or outer spaces do not
// cause quoting.
TEST(Csv, FieldsAreQuotedAsRfc4180Says) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"cr\ronly", "\"cr\ronly\""},
        {" spaces kept ", " spaces kept "},
        {"Chanson d'été; 2006", "Chanson d'été; 2006"},
        {"\xE9t\xE9", "\xEF\xBF\xBDt\xEF\xBF\xBD"},  // not UTF-8: U+FFFD, as the JSON has it
    };
    for (const Case& c : cases) {
        // The output is appended to, so each case needs its own empty string.
        std::string out;
        AppendCsvField(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

// Album, genre and the two album gain values stay unset, so one record shows both filled and empty
// cells. Title and composer hold commas, and the comment a line feed, to make quoting happen
// inside a full row.
FileFacts Filled() {
    FileFacts f;
    Summary& s = f.summary;
    s.format = "MPEG-1 Layer III";
    s.tags = {"ID3v2.4", "ID3v1.1"};
    s.title = "Le \"grand\" titre, enfin";
    s.artist = "Artiste";
    s.year = "2006";
    s.track = "3/12";
    s.comment = "ligne 1\nligne 2";
    s.durationS = 212.5;
    s.durationSource = "xing";
    s.bitrateKbps = 192;
    s.bitrateMode = "VBR";
    s.sampleRateHz = 44100;
    s.channels = 2;
    // Of these, only the 500 by 400 size reaches the row.
    s.cover = CoverFacts{"image/jpeg", 3, 500, 400, 12345, 100, true};
    // The table gives the number of chapters, here 2, so the untitled one counts like the other.
    s.chapters = {{0, 1000, "Un"}, {1000, 2000, std::nullopt}};
    s.replaygain = ReplayGainFacts{-6.5, 0.98, std::nullopt, std::nullopt, "TXXX"};
    s.gapless = GaplessFacts{576, 1234};
    s.albumArtist = "Groupe";
    s.composer = "Compositeur, ami";
    s.disc = "1/2";
    s.bpm = "120";
    s.compilation = true;
    s.lyrics = true;
    s.encoder = "LAME3.100";
    s.gaplessDurationS = 212.25;
    // This one warning yields two cells: 1 under problems and "warning" under health.
    f.AddProblem("stream_junk_inside", Severity::Warning, 4596, "7 octets parasites");
    return f;
}

TEST(Csv, TheHeaderAndARowOfEveryColumn) {
    std::string out;
    AppendCsvHeader(out);
    EXPECT_EQ(out,
              "path,format,tags,title,artist,album,year,track,genre,comment,duration_s,duration_source,bitrate_kbps,"
              "bitrate_mode,sample_rate_hz,channels,cover_width,cover_height,chapters,replaygain_track_gain_db,"
              "replaygain_track_peak,replaygain_album_gain_db,replaygain_album_peak,encoder_delay,encoder_padding,"
              "problems,outcome,health,album_artist,composer,disc,bpm,compilation,lyrics,encoder,gapless_duration_s\r\n");
    const FileFacts f = Filled();
    out.clear();
    // Tags share one cell, joined by a space. The line feed inside the comment stays bare within
    // its quotes, while the row itself ends in CRLF.
    AppendCsvRow(out, {"dir/a, b.mp3", f, RunOutcome::Completed});
    EXPECT_EQ(out,
              "\"dir/a, b.mp3\",MPEG-1 Layer III,ID3v2.4 ID3v1.1,\"Le \"\"grand\"\" titre, enfin\",Artiste,,2006,3/12,,"
              "\"ligne 1\nligne 2\",212.5,xing,192,VBR,44100,2,500,400,2,-6.5,0.98,,,576,1234,1,completed,warning,"
              "Groupe,\"Compositeur, ami\",1/2,120,true,true,LAME3.100,212.25\r\n");

    out.clear();
    // Unset values give empty cells, but counts and the lyrics flag still print: chapters 0,
    // problems 0, lyrics false. Compilation is empty here, since unset differs from false, and
    // health is empty too for a file that was not opened.
    const FileFacts empty;
    AppendCsvRow(out, {"x.mp3", empty, RunOutcome::Unopened});
    EXPECT_EQ(out, "x.mp3,,,,,,,,,,,,,,,,,,0,,,,,,,0,unopened,,,,,,,false,,\r\n");
}

TEST(Csv, TheJsonRowHasTheColumnsAsKeysWithTypedValues) {
    const FileFacts f = Filled();
    std::string out;
    AppendTableJson(out, {"a.mp3", f, RunOutcome::Completed});
    // The ordered variant keeps keys as they were written; the plain json type would sort them,
    // and the comparison with the column order would fail.
    const auto j = nlohmann::ordered_json::parse(out);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    std::vector<std::string> columns;
    for (const TableColumn& c : TableColumns()) columns.emplace_back(c.key);
    EXPECT_EQ(keys, columns);
    EXPECT_EQ(j["path"], "a.mp3");
    EXPECT_EQ(j["duration_s"], 212.5);
    EXPECT_EQ(j["bitrate_kbps"], 192);
    // An unset value is still written under its key, as null, so every row has the same keys.
    EXPECT_TRUE(j["album"].is_null());
    EXPECT_TRUE(j["replaygain_album_peak"].is_null());
    EXPECT_EQ(j["cover_width"], 500);
    EXPECT_EQ(j["comment"], "ligne 1\nligne 2");
    EXPECT_EQ(j["problems"], 1);
    EXPECT_EQ(j["compilation"], true);
    EXPECT_EQ(j["lyrics"], true);
    EXPECT_EQ(j["gapless_duration_s"], 212.25);
}

TEST(ProblemList, PathThenOneIndentedLinePerProblem) {
    FileFacts f;
    f.AddProblem("stream_junk_inside", Severity::Warning, 4596, "7 octets parasites");
    // With no offset, a dash stands where the hexadecimal position would be.
    f.AddProblem("stream_truncated_last_frame", Severity::Error, std::nullopt, "dernière trame tronquée");
    RecordingHost host;
    // Pushed before the message, yet listed after it: the list gives problems, then messages, then
    // errors.
    host.errors.push_back("Division par zéro");
    host.messages.push_back("Fichier x.mp3inaccessible!");
    std::string out;
    AppendProblemList(out, "d/a.mp3", f, host);
    // 4596 is 0x11F4, padded to six digits.
    EXPECT_EQ(out,
              "d/a.mp3\n"
              "  0x0011F4 : 7 octets parasites (stream_junk_inside)\n"
              "  — : dernière trame tronquée (stream_truncated_last_frame)\n"
              "  Message : Fichier x.mp3inaccessible!\n"
              "  Erreur : Division par zéro\n");
    // A failure that the facts give as a problem is said once.
    f.AddProblem("analysis_failed", Severity::Error, std::nullopt, "Division par zéro");
    out.clear();
    AppendProblemList(out, "d/a.mp3", f, host);
    EXPECT_EQ(out.find("Erreur :"), std::string::npos);
    // Six digits are a minimum: an offset beyond 32 bits keeps all nine of its digits.
    EXPECT_EQ(OffsetText(0x123456789), "0x123456789");
}

}  // namespace
