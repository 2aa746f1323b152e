// Old text (ID3v1, ID3v2 of encoding 0) in a chosen or guessed code page,
// against the bytes that Python's codecs wrote for known source texts
// (tests/data/codepage-cases.tsv, made by tests/data/make-codepage).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "cli/Options.h"
#include "io/CodePage.h"
#include "io/CodePageGuess.h"
#include "io/Text.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;
using namespace std::string_view_literals;

namespace {

// Checks how the bytes of old tag text become characters, both in a page that is named and in one
// that is guessed. Cases reads a table of known texts with their bytes; TaggedFile puts those
// bytes into an ID3v2.3 and an ID3v1 tag, and PagedRun analyses the file under a given page, or
// with null for automatic choice. The tests begin with the lookup and decoding of pages alone, go
// on to the panes, facts and problems of whole files, and end with the command line.
const std::string kData = SONDEUR_TEST_DATA;

// The same index means the same field in both arrays. TaggedFile relies on this order for its
// frame names and for the fields of ID3v1.
struct Case {
    std::string page, language;
    std::string text[3];   // title, artist, album as UTF-8
    std::string bytes[3];  // the same in the page
};

// Two digits make one byte: "CAE8" gives 0xCA 0xE8. An empty cell gives an empty string, and a
// single digit left at the end is ignored.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The table is read at the first call and kept for the whole run, so the reference stays valid and
// later tests do not read the file again.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> all;
        std::ifstream in(kData + "/codepage-cases.tsv");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> cells;
            std::stringstream s(line);
            for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
            // A row needs its eight cells: page, language, three texts and three strings in
            // hexadecimal. getline yields no cell after a tab at the end, so a row whose last cell
            // is empty has only seven and is left out.
            if (cells.size() != 8) continue;
            Case c{cells[0], cells[1], {cells[2], cells[3], cells[4]}, {FromHex(cells[5]), FromHex(cells[6]), FromHex(cells[7])}};
            all.push_back(std::move(c));
        }
        return all;
    }();
    return cases;
}

Bytes Raw(std::string_view s) { return Bytes().text(s); }

// ID3v2.3 frames declared ISO-8859-1 that hold the page's bytes, audio, and
// an ID3v1 tag of the same bytes cut to its fields.
Bytes TaggedFile(const Case& c) {
    Bytes frames;
    const char* ids[] = {"TIT2", "TPE1", "TALB"};
    // The leading 0 is the encoding byte, which declares ISO-8859-1 whatever page the bytes are
    // really in.
    for (int i = 0; i < 3; ++i) frames.raw(Frame3(ids[i], Bytes().u8(0).raw(Raw(c.bytes[i]))));
    Bytes file = Id3v2Tag(3, frames);
    for (int i = 0; i < 3; ++i) file.raw(MpegFrame(0xFFFB9064, 417));
    file.text("TAG");
    for (const std::string& b : c.bytes) {
        // The cut is made in bytes, as ID3v1 fields demand, so in a page with two-byte characters
        // it may fall inside one. Shorter values are filled with zeros to exactly 30.
        std::string field = b.substr(0, 30);
        field.resize(30, '\0');
        file.text(field);
    }
    // Year, comment and genre complete the tag: 3 + 3 x 30 + 4 + 30 + 1 = 128 bytes, the fixed
    // size by which ID3v1 is found at the end of a file.
    return file.text("2004").zeros(30).u8(13);
}

struct PagedRun {
    TempDir dir;
    Analysis a;
    // The page must be set before open, which does the analysis. The folder is a member, so the
    // file is there for as long as the results are.
    PagedRun(const Bytes& file, const CodePage* page) {
        a.form.TextCodePage = page;
        a.open(dir.write("t.mp3", file));
    }
    const FileFacts& facts() const { return a.form.Facts; }
};

// Counts characters, not bytes: the text is decoded from UTF-8 first. ASCII letters and everything
// from U+00C0 up count, so "Help!" gives 4 and "Кино" gives 4 as well, though it takes 8 bytes.
size_t Letters(const Case& c) {
    size_t n = 0;
    for (const std::string& t : c.text)
        for (char32_t cp : CodePage::Find("UTF-8")->Decode(t))
            if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp >= 0xC0) ++n;
    return n;
}

TEST(CodePage, EveryOfferedPageIsFoundUnderItsNameAndAliases) {
    for (const CodePage::Offered& o : CodePage::OfferedPages()) {
        const CodePage* p = CodePage::Find(o.name);
        ASSERT_NE(p, nullptr) << o.name;
        EXPECT_EQ(p->Name(), o.name);
    }
    // The spellings differ from the names in case, hyphens and prefix, and the page must answer
    // with its full name, not with the one asked for.
    struct Alias { const char* asked; const char* name; };
    for (const Alias& a : {Alias{"cp1251", "WINDOWS-1251"}, Alias{"windows-1250", "WINDOWS-1250"}, Alias{"sjis", "SHIFT_JIS"},
                           Alias{"Shift-JIS", "SHIFT_JIS"}, Alias{"utf8", "UTF-8"}, Alias{"CP1252", "WINDOWS-1252"},
                           Alias{"iso-8859-5", "ISO-8859-5"}}) {
        const CodePage* p = CodePage::Find(a.asked);
        ASSERT_NE(p, nullptr) << a.asked;
        EXPECT_EQ(p->Name(), a.name);
    }
    // Compares addresses: the lookup must return the very object that Western gives, not an equal
    // one.
    EXPECT_EQ(CodePage::Find("cp1252"), &CodePage::Western());
    // Unknown to iconv, or a code that does not keep ASCII (its strings would not end at a zero byte).
    for (const char* refused : {"", "klingon", "UTF-16", "UTF-32LE", "UCS-2"}) EXPECT_EQ(CodePage::Find(refused), nullptr) << refused;
}

TEST(CodePage, EveryCaseReadsAsItsSourceInItsPage) {
    // Keeps the loops over the table from passing with nothing to check, as they would if the file
    // could not be opened.
    ASSERT_GT(Cases().size(), 200u);
    for (const Case& c : Cases()) {
        const CodePage* page = CodePage::Find(c.page);
        ASSERT_NE(page, nullptr) << c.page;
        // The text is declared as Cp1252, the encoding of old tags, and the page given last
        // decides how its bytes are read.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(DecodeText(c.bytes[i], TextEncoding::Cp1252, *page), c.text[i]) << c.page;
    }
}

TEST(CodePage, UndefinedAndCutBytes) {
    struct Decoded { const char* page; std::string bytes; std::u32string points; };
    // What cannot be read costs one U+FFFD and no more: in "\xA0\x82\xA0" the first byte is given
    // up alone and the next two still make U+3042. The backslash and tilde are listed because the
    // Japanese standard has a yen sign and an overline at these codes.
    const Decoded cases[] = {
        {"WINDOWS-1253", "\xAA", U"\uFFFD"},              // undefined above the C1 controls
        {"WINDOWS-1251", "a\x98z", U"a\u0098z"},          // undefined among them: its own code, as in Windows-1252
        {"SHIFT_JIS", "\x82\xA0\x82", U"\u3042\uFFFD"},  // a character cut at the end
        {"SHIFT_JIS", "\xA0\x82\xA0", U"\uFFFD\u3042"},  // a byte that starts nothing, then a character
        {"SHIFT_JIS", "a\\b~", U"a\\b~"},                 // ASCII as taggers meant it
        {"GBK", "\xC4\xE3\xBA", U"\u4F60\uFFFD"},
        {"UTF-8", "\xD0\x9A\xD0", U"\u041A\uFFFD"},
    };
    for (const Decoded& d : cases) {
        const CodePage* page = CodePage::Find(d.page);
        ASSERT_NE(page, nullptr) << d.page;
        EXPECT_EQ(page->Decode(d.bytes), d.points) << d.page << " " << d.bytes;
    }
}

TEST(CodePage, TheChosenPageReadsThePanesAndTheFacts) {
    for (const Case& c : Cases()) {
        PagedRun run(TaggedFile(c), CodePage::Find(c.page));
        const auto& memo2 = run.a.memo2();
        ASSERT_GE(memo2.size(), 5u);
        // The frames begin at the third line of the pane, in the order in which TaggedFile wrote
        // them.
        EXPECT_EQ(memo2[2], "TIT2 : " + c.text[0]) << c.page;
        EXPECT_EQ(memo2[3], "TPE1 : " + c.text[1]) << c.page;
        EXPECT_EQ(memo2[4], "TALB : " + c.text[2]) << c.page;
        const Summary& s = run.facts().summary;
        EXPECT_EQ(s.title, c.text[0]);
        EXPECT_EQ(s.album, c.text[2]);
        EXPECT_EQ(s.textCodePage.name, CodePage::Find(c.page)->Name());
        // A page that was named is not a guess, even if guessing would have found the same one.
        EXPECT_FALSE(s.textCodePage.guessed);
        // ID3v1 holds what fits of the bytes in 30: the whole text when it all does.
        const auto& memo1 = run.a.memo1();
        ASSERT_GE(memo1.size(), 3u);
        const char* labels[] = {"Titre: ", "Artiste: ", "Album: "};
        for (int i = 0; i < 3; ++i) {
            // Longer values were cut in the ID3v1 field and cannot equal the source text. The
            // limit is in bytes, so in a page with two bytes a character it is reached after 15.
            if (c.bytes[i].size() > 30) continue;
            EXPECT_EQ(memo1[static_cast<size_t>(i)], labels[i] + c.text[i]) << c.page;
        }
    }
}

TEST(CodePage, AutomaticReadsNearlyEveryFileRightAndLeavesWesternTextAlone) {
    std::map<std::string, std::pair<int, int>> tally;  // right, files
    for (const Case& c : Cases()) {
        // Null asks for the automatic choice.
        PagedRun run(TaggedFile(c), nullptr);
        const Summary& s = run.facts().summary;
        if (c.page == "WINDOWS-1252") {
            // Proper Western text and ASCII: the default's reading, not a guess.
            EXPECT_FALSE(s.textCodePage.guessed) << c.text[0];
            EXPECT_EQ(s.textCodePage.name, "WINDOWS-1252");
            // The same file read with the page named outright serves as the reference: both panes
            // must come out the same, line by line.
            PagedRun western(TaggedFile(c), &CodePage::Western());
            EXPECT_EQ(run.a.memo1(), western.a.memo1());
            EXPECT_EQ(run.a.memo2(), western.a.memo2());
            EXPECT_FALSE(run.facts().HasProblem("text_codepage_guessed"));
            continue;
        }
        // Fewer than 12 letters tell too little about a page, so such files do not enter the
        // tally.
        if (Letters(c) < 12) continue;
        auto& [right, files] = tally[c.page];
        ++files;
        // The file counts as right only when all three values match; the condition then adds 1,
        // otherwise 0.
        right += s.title == c.text[0] && s.artist == c.text[1] && s.album == c.text[2];
        if (s.textCodePage.guessed) {
            EXPECT_TRUE(run.facts().HasProblem("text_codepage_guessed"));
            // The confidence is read only for a guess, since otherwise it may hold no value. A
            // guess below 60 should not have been taken.
            EXPECT_GE(*s.textCodePage.confidence, 60);
        }
    }
    // Each page on its few files, and all of them together (tests/data/make-codepage
    // --measure takes 300 files a page).
    ASSERT_EQ(tally.size(), 12u);
    int right = 0, files = 0;
    for (const auto& [page, t] : tally) {
        EXPECT_GE(t.second, 10) << page;
        // Multiplied out to stay in whole numbers: with 10 files, 9 right give 900 against 900 and
        // pass, 8 give 800 and fail.
        EXPECT_GE(100 * t.first, 90 * t.second) << page << ": " << t.first << " of " << t.second;
        right += t.first;
        files += t.second;
    }
    // The bar for all pages together is higher than for a single one, where one wrong file among
    // ten already costs ten points.
    EXPECT_GE(100 * right, 95 * files) << right << " of " << files;
}

TEST(CodePage, AsciiIsNeverGuessed) {
    // A null page means that no guess was made. ASCII reads the same in every page offered, so
    // there is nothing to decide, and an empty list is treated alike.
    EXPECT_EQ(GuessCodePage(std::vector<std::string>{"Yesterday", "The Beatles", "Help!"}).page, nullptr);
    EXPECT_EQ(GuessCodePage(std::vector<std::string>{}).page, nullptr);
    // UTF-8 with multi-byte sequences reads as UTF-8, a sequence cut by a field's end forgiven.
    const CodePageGuess utf8 = GuessCodePage(std::vector<std::string>{"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "Zaż\xC3"});
    ASSERT_NE(utf8.page, nullptr);
    EXPECT_EQ(utf8.page->Name(), "UTF-8");
}

TEST(CodePage, LikelyReadingsOfOneValueComeMostLikelyFirstAndOnceEach) {
    const std::string kino = "\xCA\xE8\xED\xEE";  // "Кино" in Windows-1251
    const std::vector<Reading> r = LikelyReadings(kino, 3);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].page->Name(), "WINDOWS-1251");
    EXPECT_EQ(r[0].text, "Кино");
    // Three comparisons are needed, one for each pair: that neighbours differ does not show that
    // the first and the last do.
    EXPECT_NE(r[1].text, r[0].text);
    EXPECT_NE(r[2].text, r[1].text);
    EXPECT_NE(r[2].text, r[0].text);
}

// Problems of the old text.
struct ProblemCase {
    const char* what;
    Bytes frames;
    std::string v1title;
    // Codes that must be reported and codes that must not. One that is in neither list is not
    // checked, so a case names only what it is about.
    std::vector<std::string> present, absent;
};

TEST(CodePage, ProblemsOfOldText) {
    // Puts the encoding byte in front of the body; the cases use 0 for ISO-8859-1 and 1 for UTF-16
    // with a byte order mark.
    auto text = [](std::string_view id, uint8_t encoding, const Bytes& body) {
        return Frame3(id, Bytes().u8(encoding).raw(body));
    };
    // In the mixed case FF FE marks little-endian UTF-16, so 1A 04 is U+041A, and the four letters
    // match the four bytes of the ID3v1 title. The COMM body is a string_view literal because of
    // the zero after the language: from a plain literal, Raw would stop there and lose the text.
    const ProblemCase cases[] = {
        {"ASCII", text("TIT2", 0, Raw("Yesterday")), "Yesterday", {}, {"id3v2_latin1_non_ascii", "id3v2_utf8_as_latin1", "id3v1_id3v2_differ"}},
        {"Latin-1 accents", text("TIT2", 0, Raw("H\xE9l\xE8ne")), "H\xE9l\xE8ne", {"id3v2_latin1_non_ascii"}, {"id3v2_utf8_as_latin1", "id3v1_id3v2_differ"}},
        {"UTF-8 declared Latin-1", text("TIT2", 0, Raw("H\xC3\xA9l\xC3\xA8ne")), "Helene", {"id3v2_utf8_as_latin1", "id3v1_id3v2_differ"}, {"id3v2_latin1_non_ascii"}},
        {"a stale ID3v1", text("TIT2", 0, Raw("New title")), "Old title", {"id3v1_id3v2_differ"}, {}},
        {"ID3v1 cut to its 30 bytes", text("TIT2", 0, Raw("A title longer than thirty bytes, much longer")), "A title longer than thirty byt", {}, {"id3v1_id3v2_differ"}},
        // ID3v1 in Windows-1251, ID3v2 in UTF-16: the same title in one reading of the ID3v1 bytes.
        {"mixed", text("TIT2", 1, Raw("\xFF\xFE\x1A\x04\x38\x04\x3D\x04\x3E\x04")), "\xCA\xE8\xED\xEE", {}, {"id3v1_id3v2_differ"}},
        {"COMM in Latin-1", text("COMM", 0, Raw("fra\0caf\xE9"sv)), "", {"id3v2_latin1_non_ascii"}, {}},
    };
    for (const ProblemCase& c : cases) {
        Bytes file = Id3v2Tag(3, c.frames);
        file.raw(MpegFrame(0xFFFB9064, 417)).raw(Id3v1Tag(c.v1title));
        // The page is named for every case, even for those in other pages, so a problem of
        // guessing must not appear in any of them.
        PagedRun run(file, &CodePage::Western());
        for (const std::string& code : c.present) EXPECT_TRUE(run.facts().HasProblem(code)) << c.what << ": " << code;
        for (const std::string& code : c.absent) EXPECT_FALSE(run.facts().HasProblem(code)) << c.what << ": " << code;
        EXPECT_FALSE(run.facts().HasProblem("text_codepage_guessed")) << c.what;
    }
}

TEST(CodePage, RealFilesWithAutomatic) {
    struct FileCase { const char* name; const char* page; const char* v1title; const char* v2title; std::vector<std::string> problems; };
    const FileCase cases[] = {
        {"codepage-cp1251.mp3", "WINDOWS-1251", "Titre: Группа крови", "TIT2 : Группа крови", {"text_codepage_guessed", "id3v2_latin1_non_ascii"}},
        {"codepage-cp1250.mp3", "WINDOWS-1250", "Titre: Dziwny jest ten świat", "TIT2 : Dziwny jest ten świat", {"text_codepage_guessed"}},
        {"codepage-shift_jis.mp3", "SHIFT_JIS", "Titre: 丸の内サディスティック", "TIT2 : 丸の内サディスティック", {"text_codepage_guessed"}},
        {"codepage-mixed.mp3", "WINDOWS-1251", "Titre: Звезда по имени Солнце", "TIT2 : Звезда по имени Солнце", {"text_codepage_guessed"}},
        {"codepage-utf8-as-latin1.mp3", "UTF-8", "Titre: Zażółć gęślą jaźń", "TIT2 : Zażółć gęślą jaźń", {"id3v2_utf8_as_latin1"}},
    };
    for (const FileCase& c : cases) {
        Analysis a;
        a.form.TextCodePage = nullptr;
        a.open(kData + "/" + c.name);
        const FileFacts& f = a.form.Facts;
        EXPECT_EQ(f.summary.textCodePage.name, c.page) << c.name;
        // UTF-8 found under a false declaration counts as a guess too, though the problem reported
        // for it is a different one.
        EXPECT_TRUE(f.summary.textCodePage.guessed) << c.name;
        ASSERT_FALSE(a.memo1().empty());
        EXPECT_EQ(a.memo1()[0], c.v1title);
        ASSERT_GE(a.memo2().size(), 3u);
        EXPECT_EQ(a.memo2()[2], c.v2title);
        for (const std::string& code : c.problems) EXPECT_TRUE(f.HasProblem(code)) << c.name << ": " << code;
        // Both tags hold the same title in each of these files, so once the right page is found
        // they must agree, also where the tags use different encodings.
        EXPECT_FALSE(f.HasProblem("id3v1_id3v2_differ")) << c.name;
    }
}

TEST(CodePage, TheCommandLineNamesThePage) {
    using sondeur::cli::ParseCommandLine;
    using Outcome = sondeur::cli::ParsedCommandLine::Outcome;
    // Takes the arguments by value, so that the program's name can be put in front, where argv[0]
    // is expected, without changing the caller's list.
    auto parse = [](std::vector<const char*> args) {
        args.insert(args.begin(), "sondeur-dump");
        return ParseCommandLine(static_cast<int>(args.size()), args.data());
    };
    struct Named { std::vector<const char*> args; const char* page; };
    // Without the option the page is Windows-1252, not automatic. "auto" is told apart by a null
    // page, the same value that starts the guessing in the tests above.
    for (const Named& n : {Named{{"a.mp3"}, "WINDOWS-1252"}, Named{{"--codepage", "cp1251", "a.mp3"}, "WINDOWS-1251"},
                           Named{{"--codepage=KOI8-R", "a.mp3"}, "KOI8-R"}, Named{{"--codepage", "auto", "a.mp3"}, nullptr}}) {
        const auto p = parse(n.args);
        ASSERT_EQ(p.outcome, Outcome::Run);
        if (n.page)
            EXPECT_EQ(p.options.textCodePage->Name(), n.page);
        else
            EXPECT_EQ(p.options.textCodePage, nullptr);
    }
    // A page that is not known, an option at the end with no value, and an empty value are all
    // errors of usage.
    for (const auto& args : {std::vector<const char*>{"--codepage", "klingon", "a.mp3"}, std::vector<const char*>{"a.mp3", "--codepage"},
                             std::vector<const char*>{"--codepage=", "a.mp3"}}) {
        const auto p = parse(args);
        EXPECT_EQ(p.outcome, Outcome::UsageError);
        // Whatever was wrong, the message must list every page on offer, so that the user can
        // choose one from it.
        for (const CodePage::Offered& o : CodePage::OfferedPages()) EXPECT_NE(p.error.find(o.name), std::string::npos);
    }
}

}  // namespace
