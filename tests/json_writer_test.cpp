// The report's JSON writer: the same bytes as the general-purpose library that
// the report used to build a tree with, strings and nesting alike.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "report/JsonWriter.h"

namespace {

using sondeur::JsonWriter;

std::string Library(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Ours(const std::string& s) {
    std::string out;
    // The writer appends to the string it is given, so the result is read from `out` after the
    // temporary is gone.
    JsonWriter(out).String(s);
    return out;
}

TEST(JsonWriter, StringsAsTheLibraryWritesThem) {
    // The control-character case states its length, 4, because its leading NUL would otherwise end
    // the string at once. The last literal is split after \x01, or the hex escape would swallow
    // the letters d, e and f.
    const std::string cases[] = {
        "", "plain", "é€中😀", "\"\\/", std::string("\0\x01\x1f\x7f", 4), "\b\f\n\r\t",
        "\xff", "\xc3", "a\xc3", "\xe2\x82", "\xe2\x82z", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80",
        "\xc0\xaf", "\xf0\x9f\x98", "\x80\x80", "\xc3\xa9\xff\xc3\xa9",
        // Runs of plain text and UTF-8 broken by what must be escaped or replaced.
        "Le G\xc3\xa9n\xc3\xa9rateur \"cit\xc3\xa9\"\r\nsuite\xe9 fin\\", "abc\x01" "def\xf0\x9f\x98\x80ghi\xc3",
    };
    for (const std::string& s : cases) EXPECT_EQ(Ours(s), Library(s)) << testing::PrintToString(s);
}

TEST(JsonWriter, KeysEscapedAsStrings) {
    for (const std::string key : {"plain_key", "a\"b", "tab\there", "\xc3\xa9t\xc3\xa9", "\xff", ""}) {
        std::string out;
        JsonWriter w(out);
        w.StartObject();
        w.Member(key, 1);
        w.EndObject();
        nlohmann::json o = nlohmann::json::object();
        o[key] = 1;
        EXPECT_EQ(out, o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << testing::PrintToString(key);
    }
}

TEST(JsonWriter, RandomBytesAsTheLibraryWritesThem) {
    // A constant seed draws the same strings on each run, so a mismatch can be reproduced.
    std::mt19937 rng(20261225);
    // Bytes drawn mostly from the ranges where UTF-8 goes wrong.
    const uint8_t pool[] = {0x00, 0x1f, 0x22, 0x41, 0x5c, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf,
                            0xc0, 0xc2, 0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 0 to 11, so the empty string and sequences cut off by the end both
        // occur.
        std::string s(rng() % 12, '\0');
        for (char& c : s) c = static_cast<char>(pool[rng() % sizeof pool]);
        ASSERT_EQ(Ours(s), Library(s)) << testing::PrintToString(s);
    }
}

TEST(JsonWriter, NestingAndNumbers) {
    std::string out;
    JsonWriter w(out);
    w.StartObject();
    w.Member("a", 1);
    w.Key("b");
    w.StartArray();
    // The lowest 64-bit value is written as a subtraction because 9223372036854775808 does not fit
    // a long long.
    w.Int(-9223372036854775807LL - 1);
    w.UInt(18446744073709551615ULL);
    w.StartObject();
    w.EndObject();
    w.StartArray();
    w.EndArray();
    w.Null();
    w.Bool(false);
    w.EndArray();
    w.Member("c", 0.5);
    w.Member("d", 3.0);
    // The product overflows to infinity, which JSON cannot express, so null is expected.
    w.Member("e", 1e300 * 1e300);
    w.EndObject();
    EXPECT_EQ(out, R"({"a":1,"b":[-9223372036854775808,18446744073709551615,{},[],null,false],"c":0.5,"d":3.0,"e":null})");
    EXPECT_EQ(nlohmann::json::parse(out)["b"][1].get<uint64_t>(), 18446744073709551615ULL);
}

}  // namespace

namespace {
// The reader's side of PercentEscapedBytes: "%XX" back to its byte.
std::string Unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the string: in "a%C3" the % is at 1 and 1 + 2 < 4, so C3 is
        // decoded. A % with fewer than two characters after it is copied as it stands.
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}
}  // namespace

TEST(JsonWriter, PercentEscapedBytesRoundTripAndStayUtf8) {
    struct Case { std::string in, out; };
    // The percent sign is itself escaped, as in "100%25.mp3"; otherwise a name that already holds
    // "%FF" could not be told from an escaped byte.
    const Case cases[] = {
        {"bad\xff.mp3", "bad%FF.mp3"}, {"bad\xfe.mp3", "bad%FE.mp3"}, {"été.mp3", "été.mp3"},
        {"100%.mp3", "100%25.mp3"},    {"a\xc3", "a%C3"},             {"\xe2\x82z", "%E2%82z"},
        {"\xed\xa0\x80", "%ED%A0%80"},
    };
    for (const Case& c : cases) EXPECT_EQ(sondeur::PercentEscapedBytes(c.in), c.out) << testing::PrintToString(c.in);
    std::mt19937 rng(122522);
    const uint8_t pool[] = {0x25, 0x41, 0x7f, 0x80, 0xbf, 0xc2, 0xc3, 0xa9, 0xe0, 0xed, 0xf0, 0xf4, 0xff};
    for (int n = 0; n < 5000; ++n) {
        std::string s(rng() % 10, '\0');
        for (char& c : s) c = static_cast<char>(pool[rng() % sizeof pool]);
        const std::string e = sondeur::PercentEscapedBytes(s);
        ASSERT_EQ(Unescaped(e), s) << testing::PrintToString(s);
        ASSERT_EQ(Ours(e), Library(e));  // well-formed: nothing for the writer to replace
        // EF BF BD is U+FFFD. The pool has no EF byte, so finding it here would mean a replacement
        // and not input.
        ASSERT_EQ(Ours(e).find("\xEF\xBF\xBD"), std::string::npos) << testing::PrintToString(s);
    }
}
