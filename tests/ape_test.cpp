/*
 * Checks how an APE tag at the end of a file is listed in memo1, and what a damaged tag gives
 * instead. ApeItems and ApeTag build the bytes, AnalyseTail puts them behind zeros and collects
 * the result, and Listing builds the lines expected. The padded file is 10000 bytes long, so a
 * position in an expected listing is 10000 less the length of the tail, in hexadecimal. Damaged
 * tags end in one of two ways, which the tests tell apart: a short or differently closed listing
 * without an error, or an entry in host.errors.
 */
#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Lines = std::vector<std::string>;

struct Item {
    std::string key, value;
};

// Lays the items end to end: value size and flags as 32-bit little-endian numbers, the key, a zero
// byte, the value. The size counts the value's bytes alone, so {"Artist", "Someone"} stores 7 and
// takes 8 + 6 + 1 + 7 = 22 bytes.
Bytes ApeItems(const std::vector<Item>& items) {
    Bytes b;
    for (const Item& i : items) b.le32(static_cast<uint32_t>(i.value.size())).le32(0).text(i.key).u8(0).text(i.value);
    return b;
}

// A well-formed tag: header, items, footer; the tag size counts the items
// and the footer.
Bytes ApeTag(const std::vector<Item>& items, uint8_t footerTop = 0x80) {
    const Bytes body = ApeItems(items);
    // The header's own 32 bytes are left out: 96 bytes of items give a size of 128 in a tag 160
    // bytes long.
    const auto size = static_cast<uint32_t>(body.size() + 32);
    const auto count = static_cast<uint32_t>(items.size());
    return Bytes().raw(ApeBlock(size, count, 0xA0)).raw(body).raw(ApeBlock(size, count, footerTop));
}

// Holds copies, because the analysis that they come from ends with AnalyseTail.
struct Outcome {
    Lines memo1;
    std::vector<std::string> errors;
};

// The tag at the end of a file of `size` bytes without an ID3v1 tag.
Outcome AnalyseTail(const Bytes& tail, size_t size = 10000) {
    // The tail must not be longer than `size`: the subtraction is unsigned and would wrap round.
    const AnalysedBytes r(Bytes().zeros(size - tail.size()).raw(tail));
    return {r.memo1(), r.a.host.errors};
}

// Seven fixed lines come before the items, which is why tests that look at a single item read
// memo1 at index 7.
Lines Listing(const char* position, const char* length, const char* count, const Lines& items, const char* last) {
    Lines l{"Pas de tag ID3v1", "____________________", "", std::string("Tag APE à la position : ") + position,
            std::string("Longueur Tag : ") + length, std::string("nombre de Tag : ") + count, "Début des Tag APE"};
    l.insert(l.end(), items.begin(), items.end());
    l.push_back(last);
    return l;
}

// Two items of 48 bytes each: 8 + key + 1 + value.
const std::vector<Item> kTwoItems = {{"Artist", "Someone, with a name this long..."},
                                     {"Title", "A title that makes it forty-eight."}};
const Lines kTwoItemLines = {"Artist -- Someone, with a name this long...",
                             "Title -- A title that makes it forty-eight."};

TEST(ApeTag, ListedFromItsHeader) {
    // The listing below rests on this sum: the tag takes 32 + 96 + 32 = 160 bytes, so it starts at
    // 9840, or 0x2670.
    ASSERT_EQ(ApeItems(kTwoItems).size(), 96u);
    const Outcome o = AnalyseTail(ApeTag(kTwoItems));
    EXPECT_EQ(o.memo1, Listing("002670", "0080(128,d)", "2", kTwoItemLines, "fin des Tag APE"));
    EXPECT_TRUE(o.errors.empty());
}

TEST(ApeTag, ListedFromItsFooterWhenTheHeaderIsFurtherBack) {
    const std::string comment(1920, 'x');
    const Bytes tag = ApeTag({{"Comment", comment}});
    // Puts the header at 8000 (0x1F40), 2000 bytes before the end of the file.
    ASSERT_EQ(tag.size(), 2000u);
    EXPECT_EQ(AnalyseTail(tag).memo1,
              Listing("001F40", "07B0(1968,d)", "1", {"Comment -- " + comment}, "fin des Tag APE"));
}

TEST(ApeTag, ItemValuesAreListedInFull) {
    const std::string a(256, 'a'), c(300, 'c');
    // The items take 267 + 14 + 314 = 595 bytes; with the footer that is 627 (0x273), and the tag
    // starts at 10000 - 659 = 9341 (0x247D).
    EXPECT_EQ(AnalyseTail(ApeTag({{"Un", a}, {"Deux", "b"}, {"Trois", c}})).memo1,
              Listing("00247D", "0273(627,d)", "3", {"Un -- " + a, "Deux -- b", "Trois -- " + c}, "fin des Tag APE"));
}

TEST(ApeTag, ItemTextFollowsTheFieldReader) {
    // Keys are taken byte for byte, values through fmText: control bytes and
    // FE/FF are dropped, other bytes are Windows-1252 characters.
    Bytes body;
    // The size is 6 because it counts the bytes stored, though only three characters are shown.
    body.le32(6).le32(0).text("Cl\xE9").u8(0).raw({'v', 0x01, 0xE9, 0xFF, '\t', 'z'});
    Bytes tail = ApeBlock(static_cast<uint32_t>(body.size() + 32), 1, 0xA0);
    tail.raw(body).raw(ApeBlock(static_cast<uint32_t>(body.size() + 32), 1, 0x80));
    EXPECT_EQ(AnalyseTail(tail).memo1.at(7), "Clé -- véz");
}

TEST(ApeTag, Utf8ValuesAreDecoded) {
    using namespace std::string_literals;
    struct Case { std::string value; const char* shown; };
    // The s suffix keeps what follows an embedded zero byte, where a plain literal would end. The
    // "a\x01" "b\x7F" "c" literal is split because a hex escape takes in every hex digit after it,
    // and b and c are hex digits. A zero between two UTF-8 values shows as " / ", a last one shows
    // as nothing.
    const Case cases[] = {
        {"L'\xC3\xA9t\xC3\xA9 indien", "L'été indien"},
        {"Joe Dassin\0Ch\xC5\x93ur"s, "Joe Dassin / Chœur"},
        {"seul\0"s, "seul"},
        {"a\x01" "b\x7F" "c", "abc"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        // Not UTF-8: the bytes as Windows-1252, as before.
        {"\xE9t\xE9\0x"s, "étéx"},
        {"ok \xC3(", "ok Ã("},
    };
    for (const Case& c : cases) {
        const Outcome o = AnalyseTail(ApeTag({{"Titre", c.value}}));
        // Stops the test before the lookup at index 7 when nothing was listed.
        ASSERT_GT(o.memo1.size(), 7u) << c.shown;
        EXPECT_EQ(o.memo1[7], std::string("Titre -- ") + c.shown);
        EXPECT_EQ(o.memo1.back(), "fin des Tag APE");
    }
}

TEST(ApeTag, FooterWithTheHeaderBitSet) {
    // 0xA0 is 0x80 with bit 0x20 added, the value that ApeTag gives its header. The items are
    // still well formed, so only the closing line is checked.
    EXPECT_EQ(AnalyseTail(ApeTag(kTwoItems, 0xA0)).memo1.back(), "Problème flag de fin erroné");
}

TEST(ApeTag, FooterPointingTenBytesTooFarBack) {
    const std::string comment(1920, 'x');
    Bytes tag = ApeTag({{"Comment", comment}});
    // Swaps the footer for one that announces 1978 instead of 1968, so that it points to 7990
    // while the header lies at 8000. The listing must still give the header's true position and
    // the header's own size.
    Bytes shifted = Bytes().raw(std::vector<uint8_t>(tag.data().begin(), tag.data().end() - 32))
                        .raw(ApeBlock(1968 + 10, 1, 0x80));
    EXPECT_EQ(AnalyseTail(shifted).memo1,
              Listing("001F40", "07B0(1968,d)", "1", {"Comment -- " + comment}, "fin des Tag APE"));
}

TEST(ApeTag, TagsThatEndWithoutAListing) {
    struct Case { const char* what; Bytes tail; };
    // The first case lacks the X that completes the signature. The last size, 0xFFFFFF00, is -256
    // when read as a signed 32-bit number.
    const Case cases[] = {
        {"no tag", Bytes().text("APETAGE").zeros(100)},
        {"a footer without header", Bytes().raw(ApeItems(kTwoItems)).raw(ApeBlock(128, 2, 0x00))},
        {"a footer of tag size 0", ApeBlock(0, 0, 0x80)},
        {"a footer of negative tag size", Bytes().raw(ApeBlock(0xFFFFFF00, 0, 0x80)).zeros(300)},
    };
    for (const Case& c : cases) {
        const Outcome o = AnalyseTail(c.tail);
        EXPECT_EQ(o.memo1, Lines{"Pas de tag ID3v1"}) << c.what;
        EXPECT_TRUE(o.errors.empty()) << c.what;
    }
}

TEST(ApeTag, MissingFooter) {
    // 32 zeros stand where the footer belongs, so the position and the items stay those of the
    // intact tag and only the closing line changes.
    Bytes tail = Bytes().raw(ApeBlock(128, 2, 0xA0)).raw(ApeItems(kTwoItems)).zeros(32);
    EXPECT_EQ(AnalyseTail(tail).memo1, Listing("002670", "0080(128,d)", "2", kTwoItemLines, "Probleme pas de tag de fin"));
}

TEST(ApeTag, ItemsThatDoNotEndAtTheFooterAreListedOnce) {
    // The footer sends the scan back to a header that has been listed; it is
    // not listed again, so the back-steps run out.
    struct Case { const char* what; Bytes tail; const char* position; const char* length; const char* item; };
    Bytes overrun = ApeTag({{"Artist", "Someone"}});
    // Byte 32 is the first after the header, hence the low byte of the first item's value size.
    // The ten extra bytes are the start of the footer, which is why the item's line goes on with
    // APETAGEX.
    overrun[32] = 7 + 10;  // the value runs 10 bytes into the footer
    // The size of 66 counts 22 bytes of item, 12 zeros and the 32 of the footer. Header and footer
    // agree, but the one item ends 12 bytes before the footer.
    const Bytes gap = Bytes().raw(ApeBlock(66, 1, 0xA0)).raw(ApeItems({{"Artist", "Someone"}})).zeros(12)
                          .raw(ApeBlock(66, 1, 0x80));
    const Case cases[] = {
        {"overrun", overrun, "0026BA", "0036(54,d)", "Artist -- SomeoneAPETAGEXÐ"},
        {"gap", gap, "0026AE", "0042(66,d)", "Artist -- Someone"},
    };
    for (const Case& c : cases) {
        const Outcome o = AnalyseTail(c.tail);
        EXPECT_EQ(o.memo1, Listing(c.position, c.length, "1", {c.item}, "Probleme pas de tag de fin")) << c.what;
        EXPECT_TRUE(o.errors.empty()) << c.what;
    }
}

TEST(ApeTag, ShortFileTestsPositionsTwoTo492) {
    // A header without footer, so that only the scan itself can meet it; at
    // 492 its size field lies past the end, and the read fails.
    struct Case { size_t at; bool listed; bool fails; };
    for (const Case& c : {Case{1, false, false}, Case{2, true, false}, Case{460, true, false}, Case{492, false, true}}) {
        Bytes file;
        file.zeros(c.at).raw(ApeBlock(32, 0, 0xA0));
        // Pads a short file up to 500 bytes; a longer one gets no zeros and is cut to 500 when
        // written. At 492 just the eight bytes of the signature are left.
        file.zeros(500 - std::min<size_t>(file.size(), 500));
        TempDir dir;
        Analysis a;
        a.open(dir.write("t.mp3", Bytes().raw(std::vector<uint8_t>(file.data().begin(), file.data().begin() + 500))));
        // A file without a listing still gives one line, so more than one means that the tag was
        // listed.
        EXPECT_EQ(a.memo1().size() > 1, c.listed) << c.at;
        EXPECT_EQ(a.host.errors.size(), c.fails ? 1u : 0u) << c.at;
    }
}

TEST(ApeTag, HostileSizesFail) {
    struct Case { const char* what; Bytes tail; };
    // Each case leads a read or a step outside the 10000 bytes: a footer that sends the scan back
    // 20000, an item count with no items behind it, a value of 5000 bytes near the end, a key with
    // no zero after it, and a signature with no room for its size field.
    const Case cases[] = {
        {"back-step before the file's start", ApeBlock(20000, 0, 0x80)},
        {"item count past the end", Bytes().raw(ApeBlock(32, 0x7FFFFFFF, 0xA0)).raw(ApeBlock(32, 0, 0x80))},
        {"value past the end", Bytes().raw(ApeBlock(64, 1, 0xA0)).le32(5000).le32(0).text("Cle").u8(0).zeros(40)},
        {"key without end", Bytes().raw(ApeBlock(64, 1, 0xA0)).le32(1).le32(0).fill(40, 'k')},
        {"key at the last eight bytes", Bytes().text("APETAGEX")},
    };
    for (const Case& c : cases) {
        const Outcome o = AnalyseTail(c.tail);
        // Exactly one error is expected, so a failure must neither pass unnoticed nor be recorded
        // twice.
        EXPECT_EQ(o.errors.size(), 1u) << c.what;
    }
}

}  // namespace
