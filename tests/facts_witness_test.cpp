// The facts of real files against what other tools read of them: mutagen
// (tags, ReplayGain, lyrics), ffprobe (rate, channels, chapters, the
// encoder's delay), PIL (cover size) and lame --decode (the samples left
// once delay and padding are taken off). tests/data/make-facts and
// make-stream wrote what they say; nothing here comes from our own output.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "io/RecordingHost.h"
#include "stream/StreamFacts.h"
#include "form/Unit1.h"

namespace {

using nlohmann::json;
using namespace sondeur;

const std::string kData = SONDEUR_TEST_DATA;

// Parsed on the first call and kept for the whole run, so references taken into it stay valid. A
// missing or malformed witness file makes json::parse throw, which fails the test that asked. The
// json handed out is const, so [] cannot add a key: a name looked up with it must be in the file.
const json& Witness() {
    static const json says = json::parse(std::ifstream(kData + "/facts-witness.json"));
    return says;
}

struct Analysed {
    // Declared before the form, which is built from it: members are constructed in the order they
    // are declared.
    RecordingHost host;
    TForm1 form{host};
    std::optional<StreamSummary> stream;
    explicit Analysed(const std::string& path) {
        // The file must be opened first, since the stream's origin is taken from the form. What
        // the stream analysis finds is then added to the same Facts that summary() reads, so the
        // tests see the facts with both parts in them.
        form.OpenFile(path);
        stream = AnalyseStream(path, StreamOriginOf(form));
        AddStreamFacts(form.Facts, stream);
    }
    const Summary& summary() const { return form.Facts.summary; }
};

// A key left out and a key set to null both give nullopt, so a tag the tool did not find may be
// written either way. A value that is not a string makes get throw.
std::optional<std::string> Text(const json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    return j[key].get<std::string>();
}

TEST(FactsWitness, TagsRateChannelsCoverAndDelayAsTheToolsReadThem) {
    int files = 0;
    // items() refers to the json it was called on; that is safe in a range-for here because
    // Witness() returns a static and not a temporary.
    for (const auto& [name, says] : Witness().items()) {
        SCOPED_TRACE(name);
        Analysed a(kData + "/" + name);
        ++files;
        const Summary& s = a.summary();
        const json& m = says["mutagen"];
        // ID3v2 first, then APE, then ID3v1; mutagen's ID3 reader takes ID3v1 in when there is no ID3v2.
        const json ape = m.value("ape", json::object());
        // The ID3 value wins only when it is there and the file has an ID3v2 tag. With id3v2
        // false, an ID3v1 title "A" and an APE Title "B", the result is "B"; without the APE key
        // it falls back to "A", or to nullopt when there is neither.
        auto expected = [&](const char* key, const char* apeKey) {
            const std::optional<std::string> id3 = Text(m, key);
            if (id3 && m["id3v2"].get<bool>()) return id3;
            return ape.contains(apeKey) ? std::optional(ape[apeKey].get<std::string>()) : id3;
        };
        EXPECT_EQ(s.title, expected("title", "Title"));
        EXPECT_EQ(s.artist, expected("artist", "Artist"));
        // Album and track are compared with the ID3 values alone, without the APE step that title
        // and artist go through.
        EXPECT_EQ(s.album, Text(m, "album"));
        EXPECT_EQ(s.track, Text(m, "track"));
        if (m.contains("genre")) {
            EXPECT_EQ(s.genre, m["genre"].get<std::string>());
        }

        const json& p = says["ffprobe"];
        EXPECT_EQ(s.sampleRateHz, p["sample_rate"].get<int>());
        EXPECT_EQ(s.channels, p["channels"].get<int>());
        // ffprobe starts a LAME file after the encoder's delay and the decoder's 529 samples.
        if (s.gapless && p["start_time"].get<double>() > 0) {
            // The 0.5 rounds to the nearest sample, since ffprobe gives the time in decimals. A
            // delay of 576 makes 576 + 529 = 1105 samples; at 44100 Hz a time of 0.025056 s gives
            // 1104.97, which a bare cast would cut to 1104.
            EXPECT_EQ(s.gapless->encoderDelay + 529,
                      static_cast<int>(p["start_time"].get<double>() * p["sample_rate"].get<int>() + 0.5));
        }
        // The witness gives a cover as an array of width and height; for anything else the summary
        // must hold no cover. The ASSERT guards the dereferences below it, and when it fails it
        // ends the test for the remaining files too.
        if (says.contains("cover") && says["cover"].is_array()) {
            ASSERT_TRUE(s.cover.has_value());
            EXPECT_EQ(s.cover->width, says["cover"][0].get<int>());
            EXPECT_EQ(s.cover->height, says["cover"][1].get<int>());
        } else {
            EXPECT_FALSE(s.cover.has_value());
        }
        // Compared only when the summary took its gain from the LAME tag: a gain from another
        // source may rightly be a different number.
        if (m["lame_track_gain"].is_number() && s.replaygain && s.replaygain->source == "LAME") {
            EXPECT_DOUBLE_EQ(*s.replaygain->trackGainDb, m["lame_track_gain"].get<double>());
        }
    }
    // A witness file cut short would make the loop above pass with little or nothing checked.
    EXPECT_GE(files, 30);
}

TEST(FactsWitness, WhatScriptsDigForAsMutagenReadsIt) {
    int lame = 0, tagged = 0;
    for (const auto& [name, says] : Witness().items()) {
        SCOPED_TRACE(name);
        Analysed a(kData + "/" + name);
        const Summary& s = a.summary();
        const json& m = says["mutagen"];
        if (!m.contains("lyrics")) continue;  // a witness of before these keys
        if (m["id3v2"].get<bool>()) {
            EXPECT_EQ(s.albumArtist, Text(m, "album_artist"));
            EXPECT_EQ(s.composer, Text(m, "composer"));
            EXPECT_EQ(s.disc, Text(m, "disc"));
            EXPECT_EQ(s.bpm, Text(m, "bpm"));
            EXPECT_EQ(s.lyrics, m["lyrics"].get<bool>());
            if (m["compilation"].is_null()) {
                EXPECT_FALSE(s.compilation.has_value());
            } else {
                EXPECT_EQ(s.compilation, m["compilation"].get<bool>());
            }
            if (Text(m, "encoder")) {
                EXPECT_EQ(s.encoder, Text(m, "encoder"));
                ++tagged;
            }
        }
        // The LAME tag's mode and, less its delay and padding, the frames' duration.
        if (!m["lame_encoder"].is_string() || m["lame_encoder"].get<std::string>().rfind("LAME", 0) != 0) continue;
        ++lame;
        EXPECT_EQ(s.bitrateMode, Text(m, "bitrate_mode"));
        // mutagen trusts the header's count; where the walk finds the file cut or the count wrong, no exact duration.
        const FileFacts& f = a.form.Facts;
        if (f.HasProblem("stream_truncated_last_frame") || f.HasProblem("vbr_frames_mismatch")) {
            EXPECT_FALSE(s.gaplessDurationS.has_value());
        } else {
            ASSERT_TRUE(s.gaplessDurationS.has_value());
            EXPECT_NEAR(*s.gaplessDurationS, m["length"].get<double>(), 1e-9);
        }
        // The encoder's string is the LAME tag's of the header that the pane shows (none in a stray header's file).
        if (!Text(m, "encoder") && f.fields.Find("lame")) {
            ASSERT_TRUE(s.encoder.has_value());
            EXPECT_EQ(s.encoder->rfind("LAME", 0), 0u) << *s.encoder;
        }
    }
    EXPECT_GE(lame, 10);
    EXPECT_GE(tagged, 1);
}

TEST(FactsWitness, AChapterBookInItsTableOrderWithFfprobesTimesAndTitles) {
    const json& says = Witness()["facts-chapters.mp3"];
    Analysed a(kData + "/facts-chapters.mp3");
    const auto& chapters = a.summary().chapters;
    // ffprobe lists chapters in the file's order; the table of contents gives the book's.
    std::vector<json> expected;
    for (const json& c : says["ffprobe"]["chapters"]) expected.push_back(c);
    // Sorts copies, since the witness is const and the last check of this test still needs the
    // file's own order.
    std::sort(expected.begin(), expected.end(),
              [](const json& x, const json& y) { return x["start_ms"].get<int>() < y["start_ms"].get<int>(); });
    ASSERT_EQ(chapters.size(), expected.size());
    for (size_t i = 0; i < chapters.size(); ++i) {
        EXPECT_EQ(chapters[i].startMs, expected[i]["start_ms"].get<int64_t>());
        EXPECT_EQ(chapters[i].endMs, expected[i]["end_ms"].get<int64_t>());
        EXPECT_EQ(chapters[i].title, expected[i]["title"].get<std::string>());
    }
    // The chapters' frames stand out of order in the file: the order above is the table's.
    EXPECT_NE(says["ffprobe"]["chapters"][0]["start_ms"], 0);
}

TEST(FactsWitness, ReplayGainLyricsAndPodcastFramesAsMutagenReadsThem) {
    const json& m = Witness()["facts-chapters.mp3"]["mutagen"];
    Analysed a(kData + "/facts-chapters.mp3");
    const Summary& s = a.summary();
    ASSERT_TRUE(s.replaygain.has_value());
    EXPECT_EQ(s.replaygain->source, "TXXX");  // before RVA2 and the LAME tag
    // stod reads the leading number and leaves whatever text follows it, such as a unit.
    EXPECT_DOUBLE_EQ(*s.replaygain->trackGainDb, std::stod(m["txxx_track_gain"].get<std::string>()));

    // The first child of "id3v2" is the tag looked at. These pointers reach into the facts held by
    // a, so they are good only while a lives unchanged.
    const Fact* frames = a.form.Facts.fields.Find("id3v2")->Children().front().Find("frames");
    std::map<std::string, const Fact*> byId;
    // emplace keeps the first frame of an id that comes several times. A frame that is missing
    // shows up later, when at() throws.
    for (const Fact& f : frames->Children()) byId.emplace(f.Find("id")->AsText(), &f);

    const Fact& sylt = *byId.at("SYLT");
    const Fact* lines = sylt.Find("lines");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->Children().size(), m["sylt"].size());
    for (size_t i = 0; i < m["sylt"].size(); ++i) {
        EXPECT_EQ(lines->Children()[i].Find("text")->AsText(), m["sylt"][i][0].get<std::string>());
        EXPECT_EQ(lines->Children()[i].Find("time")->AsInt(), m["sylt"][i][1].get<int64_t>());
    }
    const Fact& rva2 = *byId.at("RVA2");
    const Fact& master = rva2.Find("channels")->Children().front();
    EXPECT_DOUBLE_EQ(master.Find("adjustment_db")->AsReal(), m["rva2"]["gain"].get<double>());
    EXPECT_NEAR(master.Find("peak")->AsReal(), m["rva2"]["peak"].get<double>(), 1e-4);

    // From here on the expected values are written out in the test instead of being read from the
    // witness.
    EXPECT_EQ(byId.at("PCST")->Find("value")->AsInt(), 1);
    EXPECT_EQ(byId.at("WFED")->Find("url")->AsText(), "https://exemple.fr/flux.xml");
    EXPECT_EQ(byId.at("TDES")->Find("values")->Children().front().AsText(), "Un épisode");
    EXPECT_EQ(byId.at("POPM")->Find("rating")->AsInt(), 196);
    EXPECT_EQ(byId.at("POPM")->Find("counter")->AsInt(), 7);
    EXPECT_EQ(byId.at("PCNT")->Find("counter")->AsInt(), 12);
    EXPECT_EQ(byId.at("UFID")->Find("identifier_text")->AsText(), "id-0042");
    EXPECT_EQ(byId.at("PRIV")->Find("data")->Find("size")->AsInt(), 4);
    EXPECT_EQ(byId.at("GEOB")->Find("filename")->AsText(), "note.txt");
    EXPECT_EQ(byId.at("GEOB")->Find("object")->Find("size")->AsInt(), 7);
    EXPECT_TRUE(a.form.Facts.problems.empty());
}

TEST(FactsWitness, ApeReplayGainBeforeTheLameTag) {
    const json& ape = Witness()["facts-ape.mp3"]["mutagen"]["ape"];
    Analysed a(kData + "/facts-ape.mp3");
    const Summary& s = a.summary();
    ASSERT_TRUE(s.replaygain.has_value());
    EXPECT_EQ(s.replaygain->source, "APE");
    EXPECT_DOUBLE_EQ(*s.replaygain->trackGainDb, std::stod(ape["REPLAYGAIN_TRACK_GAIN"].get<std::string>()));
    EXPECT_DOUBLE_EQ(*s.replaygain->albumGainDb, std::stod(ape["REPLAYGAIN_ALBUM_GAIN"].get<std::string>()));
    // Compares the order as well as the names, and allows no further tag.
    EXPECT_EQ(s.tags, (std::vector<std::string>{"APEv2", "ID3v1.1"}));
}

// make-stream's table: frames, samples (ffprobe's packets), rate, and the
// samples lame --decode writes once delay and padding are off.
TEST(FactsWitness, DurationAndGaplessAsFfprobeAndLameCountThem) {
    std::ifstream in(kData + "/stream-expected.txt");
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 tests whether the line starts with the word, so rows beginning
        // with "free" or "asf" are left out along with blanks and comments.
        if (line.empty() || line[0] == '#' || line.rfind("free", 0) == 0 || line.rfind("asf", 0) == 0) continue;
        std::istringstream row(line);
        std::string file, gapless;
        int64_t frames, samples, rate, bytes;
        row >> file >> frames >> samples >> rate >> bytes >> gapless;
        SCOPED_TRACE(file);
        Analysed a(kData + "/stream/" + file);
        ++rows;
        const Summary& s = a.summary();
        EXPECT_EQ(s.durationSource, "frames");
        ASSERT_TRUE(s.durationS.has_value());
        // The cast keeps this from being an integer division: 115200 samples at 44100 Hz last
        // 2.612 s, not 2.
        EXPECT_NEAR(*s.durationS, static_cast<double>(samples) / rate, 1e-9);
        // The column is read as text because "-" stands where there is no count. A truncated last
        // frame or junk before the stream leaves the row out of this check. Otherwise 115200
        // samples with a delay of 576 and a padding of 1000 must leave 113624.
        if (gapless != "-" && s.gapless && a.stream && !a.stream->truncatedLastFrame && a.stream->junkBeforeBytes == 0) {
            EXPECT_EQ(samples - s.gapless->encoderDelay - s.gapless->encoderPadding, std::stoll(gapless));
        }
    }
    // A table that cannot be opened gives no lines at all, and this is what makes the test fail
    // then.
    EXPECT_GE(rows, 10);
}

}  // namespace
