#include <gtest/gtest.h>

#include "mp3/Genres.h"
#include "support/Fixtures.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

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
    for (const Case& c : {Case{'A', 0x00, "Commentaire: 0123456789012345678901234567A"},
                          Case{'8', '9', "Commentaire: 012345678901234567890123456789"},
                          Case{0x00, 0x00, "Commentaire: 0123456789012345678901234567"},
                          Case{0xE9, 0x01, "Commentaire: 0123456789012345678901234567é\x01"}}) {
        auto lines = Memo1Of(Tag(c.z, c.t, 0, full28));
        ASSERT_EQ(lines.size(), 6u) << "no track line";
        EXPECT_EQ(lines[4], c.comment);
    }
}

TEST(Id3v1, GenreLines) {
    struct Case { uint8_t g; const char* line; };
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
