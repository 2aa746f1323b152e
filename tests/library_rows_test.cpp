// The library's rows packed in the table's store: every value a pass left
// comes back as it went in, the store keeps rows whole from any thread, and
// what the table reads of all rows at once is beside each row.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <thread>

#include "batch/LibraryRows.h"
#include "report/Csv.h"

using namespace sondeur;
using namespace sondeur::batch;
namespace fs = std::filesystem;

namespace {

// Values are checked with EXPECT, so one run reports every field that differs. Presence and list
// sizes are checked with ASSERT, because the lines after them dereference or index both sides. A
// failed ASSERT returns from this helper only; its caller goes on. The comparison is written out
// by hand, so a field added to Summary is not covered until it has a line here.
void ExpectSameSummary(const Summary& a, const Summary& b) {
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.tags, b.tags);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.artist, b.artist);
    EXPECT_EQ(a.album, b.album);
    EXPECT_EQ(a.year, b.year);
    EXPECT_EQ(a.track, b.track);
    EXPECT_EQ(a.genre, b.genre);
    EXPECT_EQ(a.comment, b.comment);
    // The durations are compared exactly, with no tolerance: packing must give back the same
    // double, and a missing duration differs from 0.0.
    EXPECT_EQ(a.durationS, b.durationS);
    EXPECT_EQ(a.durationSource, b.durationSource);
    EXPECT_EQ(a.bitrateKbps, b.bitrateKbps);
    EXPECT_EQ(a.bitrateMode, b.bitrateMode);
    EXPECT_EQ(a.sampleRateHz, b.sampleRateHz);
    EXPECT_EQ(a.channels, b.channels);
    // Once both sides agree on presence, testing a.cover alone is enough to dereference b.cover
    // too. The optional parts below follow the same pattern.
    ASSERT_EQ(a.cover.has_value(), b.cover.has_value());
    if (a.cover) {
        EXPECT_EQ(a.cover->mime, b.cover->mime);
        EXPECT_EQ(a.cover->pictureType, b.cover->pictureType);
        EXPECT_EQ(a.cover->width, b.cover->width);
        EXPECT_EQ(a.cover->height, b.cover->height);
        EXPECT_EQ(a.cover->bytes, b.cover->bytes);
        EXPECT_EQ(a.cover->offset, b.cover->offset);
        EXPECT_EQ(a.cover->shown, b.cover->shown);
    }
    ASSERT_EQ(a.chapters.size(), b.chapters.size());
    for (size_t i = 0; i < a.chapters.size(); ++i) {
        EXPECT_EQ(a.chapters[i].startMs, b.chapters[i].startMs);
        EXPECT_EQ(a.chapters[i].endMs, b.chapters[i].endMs);
        EXPECT_EQ(a.chapters[i].title, b.chapters[i].title);
    }
    ASSERT_EQ(a.replaygain.has_value(), b.replaygain.has_value());
    if (a.replaygain) {
        EXPECT_EQ(a.replaygain->trackGainDb, b.replaygain->trackGainDb);
        EXPECT_EQ(a.replaygain->trackPeak, b.replaygain->trackPeak);
        EXPECT_EQ(a.replaygain->albumGainDb, b.replaygain->albumGainDb);
        EXPECT_EQ(a.replaygain->albumPeak, b.replaygain->albumPeak);
        EXPECT_EQ(a.replaygain->source, b.replaygain->source);
    }
    ASSERT_EQ(a.gapless.has_value(), b.gapless.has_value());
    if (a.gapless) {
        EXPECT_EQ(a.gapless->encoderDelay, b.gapless->encoderDelay);
        EXPECT_EQ(a.gapless->encoderPadding, b.gapless->encoderPadding);
    }
    EXPECT_EQ(a.albumArtist, b.albumArtist);
    EXPECT_EQ(a.composer, b.composer);
    EXPECT_EQ(a.disc, b.disc);
    EXPECT_EQ(a.bpm, b.bpm);
    EXPECT_EQ(a.compilation, b.compilation);
    EXPECT_EQ(a.lyrics, b.lyrics);
    EXPECT_EQ(a.encoder, b.encoder);
    EXPECT_EQ(a.gaplessDurationS, b.gaplessDurationS);
    EXPECT_EQ(a.textCodePage.name, b.textCodePage.name);
    EXPECT_EQ(a.textCodePage.guessed, b.textCodePage.guessed);
    EXPECT_EQ(a.textCodePage.confidence, b.textCodePage.confidence);
    ASSERT_EQ(a.decoded.has_value(), b.decoded.has_value());
    if (a.decoded) {
        EXPECT_EQ(a.decoded->samples, b.decoded->samples);
        EXPECT_EQ(a.decoded->ceilingHz, b.decoded->ceilingHz);
        EXPECT_EQ(a.decoded->transcode, b.decoded->transcode);
    }
}

// The row's index is not compared here: PackedFile carries it beside the bytes, and
// WhatTheTableReadsOfEveryRowIsBesideIt checks it there.
void ExpectSameFile(const LibraryFile& a, const LibraryFile& b) {
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.failure, b.failure);
    EXPECT_EQ(a.origin.expectedLayer, b.origin.expectedLayer);
    EXPECT_EQ(a.origin.shownHeader, b.origin.shownHeader);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.modifiedNs, b.modifiedNs);
    EXPECT_EQ(a.streamed, b.streamed);
    EXPECT_EQ(a.sounded, b.sounded);
    EXPECT_EQ(a.vanished, b.vanished);
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.facts.level, b.facts.level);
    ExpectSameSummary(a.facts.summary, b.facts.summary);
    // The problems are compared by position, so their order has to survive the packing as well as
    // their contents.
    ASSERT_EQ(a.facts.problems.size(), b.facts.problems.size());
    for (size_t i = 0; i < a.facts.problems.size(); ++i) {
        EXPECT_EQ(a.facts.problems[i].code, b.facts.problems[i].code);
        EXPECT_EQ(a.facts.problems[i].severity, b.facts.problems[i].severity);
        EXPECT_EQ(a.facts.problems[i].offset, b.facts.problems[i].offset);
        EXPECT_EQ(a.facts.problems[i].message, b.facts.problems[i].message);
    }
}

// Every value set, each to one that its neighbours do not share.
LibraryFile Full() {
    LibraryFile f;
    f.path = "/musique/Été/01 — « chanson ».mp3";
    f.outcome = RunOutcome::Failed;
    f.failure = "Erreur de lecture";
    f.origin = {3, int64_t{0x1234}};
    // Larger than 4,294,967,295, so a size cut to 32 bits would not come back equal.
    f.size = 9'876'543'210;
    // Near 1.7e18 doubles lie 256 apart, so this odd number would also show a time that had passed
    // through floating point.
    f.modifiedNs = 1'700'000'000'123'456'789;
    f.streamed = true;
    f.sounded = true;
    f.ok = true;
    f.facts.level = FactsLevel::Summary;
    Summary& s = f.facts.summary;
    s.format = "MPEG-1 Layer III";
    s.tags = {"ID3v2.4", "APEv2", "ID3v1.1"};
    s.title = "Titre";
    s.artist = "Artiste";
    s.album = "Album";
    s.year = "1999";
    s.track = "3/12";
    s.genre = "Jazz";
    // The length is given because the text holds a NUL: 4 letters, the NUL and 6 more characters
    // make 11. Built from the literal alone, the string would stop at "avec", and a packing that
    // ends texts at a NUL would pass unnoticed.
    s.comment = std::string("avec\0un nul", 11);
    s.durationS = 212.345;
    s.durationSource = "xing";
    s.bitrateKbps = 245;
    s.bitrateMode = "VBR";
    s.sampleRateHz = 44100;
    s.channels = 2;
    s.cover = CoverFacts{"image/png", 3, 600, 400, 81234, int64_t{2048}, true};
    // One chapter with a title and one without, so that presence is checked for each entry and not
    // once for the list.
    s.chapters = {{0, 60000, "Un"}, {60000, 120000, std::nullopt}};
    s.replaygain = ReplayGainFacts{-6.5, 0.98, std::nullopt, 1.0, "TXXX"};
    s.gapless = GaplessFacts{576, 1152};
    s.albumArtist = "Divers";
    s.composer = "Compositeur";
    s.disc = "1/2";
    s.bpm = "120";
    s.compilation = true;
    s.lyrics = true;
    s.encoder = "LAME3.100";
    s.gaplessDurationS = 212.3;
    s.textCodePage = {"WINDOWS-1251", true, 87};
    s.decoded = DecodedFacts{9'364'000, 16000, "probable"};
    // The three problems differ in whether they have an offset: -1, none and 7. An encoding that
    // used -1 to mean "no offset" would confuse the first two.
    f.facts.AddProblem("a_code", Severity::Error, int64_t{-1}, "premier");
    f.facts.AddProblem("b_code", Severity::Info, std::nullopt, "second");
    f.facts.AddProblem("c_code", Severity::Warning, int64_t{7}, "");
    return f;
}

struct Case {
    const char* name;
    LibraryFile file;
};

// Two tests share these cases. One packs each alone, the other unpacks each over each, itself
// included, so four cases make 16 pairs and a fifth would make 25.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"nothing set", LibraryFile{}});
    cases.push_back({"everything set", Full()});
    {
        // Empty texts are not missing ones, false is not missing, zero is a value.
        LibraryFile f;
        f.ok = false;
        // Full() does not set this flag, so this case is the one that carries it through the
        // packing.
        f.vanished = true;
        f.origin.shownHeader = 0;
        Summary& s = f.facts.summary;
        s.title = "";
        s.comment = "";
        s.compilation = false;
        s.durationS = 0.0;
        s.channels = 0;
        // Present, with its members left at their defaults: has_value() must still be true after
        // unpacking, unlike in the case where nothing is set.
        s.cover = CoverFacts{};
        s.chapters = {{0, 0, ""}};
        s.replaygain = ReplayGainFacts{};
        s.decoded = DecodedFacts{};
        s.textCodePage = {"", false, 0};
        // A list of one empty text has size 1 and must not come back as an empty list.
        s.tags = {""};
        cases.push_back({"empty and zero values", f});
    }
    {
        LibraryFile f;
        // The smallest 64-bit value has no positive counterpart in 64 bits, so an encoding that
        // stores a sign and a negated value would fail on it. The time below takes the other end
        // of the range.
        f.size = std::numeric_limits<int64_t>::min();
        f.modifiedNs = std::numeric_limits<int64_t>::max();
        f.origin = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int64_t>::max()};
        f.facts.summary.bitrateKbps = std::numeric_limits<int32_t>::max();
        f.facts.summary.sampleRateHz = -1;
        f.facts.summary.durationS = -0.5;
        f.facts.summary.decoded = DecodedFacts{std::numeric_limits<int64_t>::min(), -3, std::nullopt};
        f.facts.AddProblem("x", Severity::Warning, std::numeric_limits<int64_t>::min(), "bord");
        cases.push_back({"extreme numbers", f});
    }
    return cases;
}

TEST(LibraryRows, EveryValueComesBackAsItWentIn) {
    RowStore store;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const PackedFile packed = Pack(c.file, store);
        ExpectSameFile(Unpack(packed.bytes), c.file);
        // SeenOf reads from the same bytes as Unpack, and its results are checked against the
        // original file, not the unpacked one. A change to the layout that Pack writes must
        // therefore keep both readers in step.
        const FileSeen seen = SeenOf(packed.bytes);
        EXPECT_EQ(seen.path, c.file.path);
        EXPECT_EQ(seen.size, c.file.size);
        EXPECT_EQ(seen.modifiedNs, c.file.modifiedNs);
        EXPECT_EQ(seen.origin.expectedLayer, c.file.origin.expectedLayer);
        EXPECT_EQ(seen.origin.shownHeader, c.file.origin.shownHeader);
    }
}

TEST(LibraryRows, ARowUnpackedOverAnotherLeavesNothingOfIt) {
    RowStore store;
    const std::vector<Case> cases = Cases();
    for (const Case& before : cases)
        for (const Case& after : cases) {
            SCOPED_TRACE(std::string(after.name) + " over " + before.name);
            LibraryFile f = Unpack(Pack(before.file, store).bytes);
            // This form of Unpack writes into a file that already holds the earlier row, so it
            // must also reset what the new row lacks. With "nothing set" over "everything set",
            // skipping missing values would leave the title "Titre" behind.
            Unpack(Pack(after.file, store).bytes, f);
            ExpectSameFile(f, after.file);
        }
}

TEST(LibraryRows, WhatTheTableReadsOfEveryRowIsBesideIt) {
    struct Side {
        const char* name;
        bool ok, vanished, problem, decoded;
        std::optional<double> seconds;
    };
    const Side sides[] = {
        {"sound, no problem", true, false, false, false, 12.5},
        {"a problem", true, false, true, false, std::nullopt},
        {"unreadable", false, false, false, false, std::nullopt},
        {"vanished", true, true, false, true, 3.0},
    };
    RowStore store;
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        LibraryFile f;
        f.index = 41;
        f.ok = side.ok;
        f.vanished = side.vanished;
        if (side.problem) f.facts.AddProblem("x", Severity::Info, std::nullopt, "p");
        // An empty DecodedFacts is enough: the flag tells that the facts are present, not what
        // they hold.
        if (side.decoded) f.facts.summary.decoded = DecodedFacts{};
        f.facts.summary.durationS = side.seconds;
        const PackedFile p = Pack(f, store);
        EXPECT_EQ(p.index, 41u);
        // The vanished row has ok set and must still count as not readable.
        EXPECT_EQ(p.readable, side.ok && !side.vanished);
        EXPECT_EQ(p.problems, side.problem);
        EXPECT_EQ(p.decoded, side.decoded);
        // A missing duration is 0 beside the row, so this number alone cannot tell it from a
        // duration of zero. The packed bytes keep the difference.
        EXPECT_EQ(p.seconds, side.seconds.value_or(0));
    }
}

TEST(LibraryRows, TheStoreKeepsRowsWholeAcrossBlocksAndFromEveryThread) {
    RowStore store;
    constexpr int kThreads = 6, kRows = 3000;
    // A comment larger than a block's quarter, among small rows.
    const std::string longComment(700 * 1024, 'c');
    // Sized before the threads start and not resized afterwards. Each thread appends to its own
    // inner vector, so these need no lock and the store is the one object that all threads write
    // to.
    std::vector<std::vector<PackedFile>> packed(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRows; ++i) {
                LibraryFile f;
                // The padding runs from 0 to 299 characters, so rows of many lengths meet the ends
                // of blocks. The thread and row numbers make every path unique, and a row mixed
                // with another would show.
                f.path = "/m/" + std::to_string(t) + "/" + std::to_string(i) + std::string(static_cast<size_t>(i % 300), 'x');
                // One row per thread, number 1500, carries the long comment: six of them among
                // 18,000 rows.
                if (i == kRows / 2) f.facts.summary.comment = longComment;
                packed[static_cast<size_t>(t)].push_back(Pack(f, store));
            }
        });
    // All threads must have ended before the vectors are read below.
    for (auto& th : threads) th.join();
    size_t kept = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kRows; ++i) {
            const PackedFile& p = packed[static_cast<size_t>(t)][static_cast<size_t>(i)];
            kept += p.bytes.size();
            const LibraryFile f = Unpack(p.bytes);
            // ASSERT stops at the first damaged row, where EXPECT could print thousands of
            // failures.
            ASSERT_EQ(f.path, "/m/" + std::to_string(t) + "/" + std::to_string(i) + std::string(static_cast<size_t>(i % 300), 'x'));
            ASSERT_EQ(f.facts.summary.comment, i == kRows / 2 ? std::optional<std::string>(longComment) : std::nullopt);
        }
    // Every row in it, and little else: the last block's end, and under a
    // row's worth at the end of each block before it.
    EXPECT_GE(store.Bytes(), kept);
    // For example, with 8 MiB kept the allowance is 1,048,576 bytes for the last block and (8 + 1)
    // * 1024 = 9,216 for the ends of the others, so the store may hold at most 9,446,400 bytes.
    EXPECT_LE(store.Bytes(), kept + (1 << 20) + (kept / (1 << 20) + 1) * 1024);
}

// Real files through the first pass: the table's export of a row is the same
// from the packed row as from the file the pass gave.
TEST(LibraryRows, TheExportOfAnalysedFilesIsTheSameFromThePackedRow) {
    RowStore store;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(SONDEUR_TEST_DATA)) {
        const std::string ext = entry.path().extension().string();
        // The comparison is case-sensitive, and the iterator does not enter subfolders: a file
        // named ".MP3" or placed deeper is not counted below.
        if (ext != ".mp3" && ext != ".mp2" && ext != ".wma" && ext != ".wmv") continue;
        SCOPED_TRACE(entry.path().string());
        const LibraryFile f = FirstPass(entry.path().string());
        const LibraryFile back = Unpack(Pack(f, store).bytes);
        ExpectSameFile(back, f);
        // Both exports are compared with the sound argument off and on, so whatever depends on it
        // is covered too.
        for (bool sound : {false, true}) {
            std::string a, b;
            AppendCsvRow(a, {f.path, f.facts, f.outcome}, sound);
            AppendCsvRow(b, {back.path, back.facts, back.outcome}, sound);
            EXPECT_EQ(b, a);
            // Both strings are emptied so that the JSON is compared without the CSV row before it.
            a.clear();
            b.clear();
            AppendTableJson(a, {f.path, f.facts, f.outcome}, sound);
            AppendTableJson(b, {back.path, back.facts, back.outcome}, sound);
            EXPECT_EQ(b, a);
        }
        ++files;
    }
    // Without a minimum, a folder with no matching file would let the test pass without comparing
    // anything.
    EXPECT_GE(files, 20);
}

}  // namespace
