/*
 * Builds ID3v1 tags byte by byte, places them at the end of a file, runs the whole analysis on it
 * and compares the lines left in Memo1. Tag lays out the 128 bytes and Memo1Of puts filler before
 * them and returns the lines, so most cases vary just the last comment bytes and the genre. The
 * closing tests cover a file too short to hold a tag and the ends of the genre table.
 */
#include <gtest/gtest.h>

#include "mp3/Genres.h"
#include "support/Fixtures.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

// The parts add up to 3 + 30 + 30 + 30 + 4 + 28 + 3 = 128 bytes, each zeros() count filling its
// field to 30, as 8 + 22 for the title. A comment longer than 28 characters is cut by the resize.
Bytes Tag(uint8_t z, uint8_t t, uint8_t genre, std::string_view comment = "Un commentaire") {
    Bytes b;
    b.text("TAG");
    b.text("Le titre").zeros(22);
    b.text("L'artiste").zeros(21);
    b.text("L'album").zeros(23);
    b.text("2006");
    std::string c(comment);
    c.resize(28, '\0');
    b.text(c).u8(z).u8(t).u8(genre);
    return b;
}

std::vector<std::string> Memo1Of(const Bytes& tail, size_t before = 200) {
    return AnalysedBytes(Bytes().fill(before, 0x55).raw(tail)).memo1();
}

TEST(Id3v1, TrackNumberComesBeforeTheComment) {
    EXPECT_EQ(Memo1Of(Tag(0x00, 0x07, 17)),
              (std::vector<std::string>{"Titre: Le titre", "Artiste: L'artiste", "Album: L'album", "Année: 2006",
                                        "Piste: 7", "Commentaire: Un commentaire", "Genre: Rock"}));
}

TEST(Id3v1, LastCommentBytes) {
    struct Case { uint8_t z, t; const char* comment; };
    const std::string full28 = "0123456789012345678901234567";
    // A zero z with a non-zero t would make a track number, so no case here has that pair. 'A'
    // then 0 gives 29 characters, '8' then '9' all 30.
    for (const Case& c : {Case{'A', 0x00, "Commentaire: 0123456789012345678901234567A"},
                          Case{'8', '9', "Commentaire: 012345678901234567890123456789"},
                          Case{0x00, 0x00, "Commentaire: 0123456789012345678901234567"},
                          // All 30 bytes filtered alike: the control byte does not show.
                          Case{0xE9, 0x01, "Commentaire: 0123456789012345678901234567é"}}) {
        auto lines = Memo1Of(Tag(c.z, c.t, 0, full28));
        ASSERT_EQ(lines.size(), 6u) << "no track line";
        EXPECT_EQ(lines[4], c.comment);
    }
}

TEST(Id3v1, FieldsEndAtTheirFirstZero) {
    // Each field of a tag whose zero padding is followed by junk.
    auto field = [](std::string_view text, size_t width) {
        std::string f(text);
        f.resize(width, 'J');
        return f;
    };
    Bytes b;
    // The explicit lengths keep the zero inside each literal; without them the string would stop
    // before it and the field would hold no terminator.
    b.text("TAG").text(field(std::string("Titre\0", 6) + "\x01vieux", 30));
    b.text(field(std::string("Artiste\0", 8), 30)).text(field(std::string("\0", 1), 30));
    b.text(field(std::string("20\0", 3), 4));
    struct Case { std::string comment; uint8_t z, t; std::vector<std::string> lines; };
    const Case cases[] = {
        {std::string("Mot\0reste", 9), 0, 5, {"Piste: 5", "Commentaire: Mot"}},
        {std::string("Mot\0reste", 9), 'x', 'y', {"Commentaire: Mot"}},
        {std::string(28, 'c'), 'x', 0, {"Commentaire: " + std::string(28, 'c') + "x"}},
        {std::string(28, 'c'), '\x01', 'y', {"Commentaire: " + std::string(28, 'c') + "y"}},
        {std::string("\0junk", 5), 0, 0, {"Commentaire: "}},
    };
    for (const Case& c : cases) {
        Bytes tag = b;
        std::string comment = c.comment;
        // The padding is 'J' and not zero, so a comment read past its own terminator would show in
        // the line.
        comment.resize(28, 'J');
        tag.text(comment).u8(c.z).u8(c.t).u8(17);
        std::vector<std::string> lines{"Titre: Titre", "Artiste: Artiste", "Album: ", "Année: 20"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("Genre: Rock");
        EXPECT_EQ(Memo1Of(tag), lines) << c.lines.back();
    }
}

TEST(Id3v1, GenreLines) {
    struct Case { uint8_t g; const char* line; };
    // 0xBF is 191, the last index with a name; 0xC0 is 192, the first to be shown as a bare
    // number.
    for (const Case& c : {Case{0x00, "Genre: Blues"}, Case{0x11, "Genre: Rock"}, Case{0x78, "Genre: {120}Duet"},
                          Case{0xBF, "Genre: Psybient"}, Case{0xC0, "Genre: [192]"}, Case{0xFF, "Genre: [255]"}})
        EXPECT_EQ(Memo1Of(Tag(0, 0, c.g)).back(), c.line);
}

TEST(Id3v1, TagOnlyFileAndNoTag) {
    EXPECT_EQ(Memo1Of(Tag(0, 0, 0), 0).at(0), "Titre: Le titre");
    Bytes none;
    none.fill(300, 0);
    EXPECT_EQ(Memo1Of(none), std::vector<std::string>{"Pas de tag ID3v1"});
}

TEST(Id3v1, ShortFileClearsMemo1AndFails) {
    TempDir dir;
    Analysis a;
    // Without this line an empty Memo1 would prove nothing.
    a.form.Memo1.Add("ancien");
    a.open(dir.write("court.mp3", Bytes{1, 2, 3, 4, 5}));
    EXPECT_TRUE(a.memo1().empty());
    EXPECT_EQ(a.host.errors.size(), 1u);
}

TEST(Genres, TableEnds) {
    EXPECT_EQ(GenreNames.size(), 192u);
    EXPECT_EQ(GenreNames[118], "Rhytmic Soul");
    EXPECT_EQ(GenreNames[132], "britPop");
    EXPECT_EQ(GenreNames[191], "Psybient");
}

}  // namespace
