/*
 * Checks the helpers that calculate on hex and decimal text, using fixed tables and, for dates, a
 * second calculation. A stored stamp becomes a date in two steps: HexSubtract takes
 * Epoch1899Offset away, then FormatHexDate turns the difference into days and time counted from
 * 30/12/1899. Stamps before that day therefore reach FormatHexDate as the marker "non". Text that
 * is not a number in range makes the conversions throw ConvertError.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "asf/HexText.h"
#include "io/Errors.h"
#include "support/Fixtures.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

TEST(HexToDecimal, ModesAndSigns) {
    struct Case { const char* hex; DecimalMode mode; const char* expected; };
    // Sixteen digits are read as a signed 64-bit value; grouping and seconds then work on its
    // decimal text. Grouping counts characters from the right, sign included. Seconds drops the
    // last seven characters, so -1 has none left and gives 0.
    const Case cases[] = {
        {"", dmPlain, "0"},
        {"000000000000000000FF", dmPlain, "255"},  // leading zeros are free
        {"ff", dmPlain, "255"},
        {"0000000000003039", dmPlain, "12345"},
        {"7FFFFFFFFFFFFFFF", dmPlain, "9223372036854775807"},
        {"8000000000000000", dmPlain, "-9223372036854775808"},
        {"3E8", dmGrouped, "1 000"},
        {"F4240", dmGrouped, "1 000 000"},
        {"A1B2C3", dmGrouped, "10 597 059"},
        {"12D687", dmGrouped, "1 234 567"},
        {"1E240", dmGrouped, "123 456"},
        {"3E7", dmGrouped, "999"},
        {"", dmGrouped, "0"},
        {"FFFFFFFFFFFFFFFF", dmGrouped, "-1"},
        {"FFFFFFFFFFFFFF85", dmGrouped, "- 123"},  // the sign counts as a digit
        {"FFFFFFFFFFFFFB2E", dmGrouped, "-1 234"},
        {"0000000000989680", dmSeconds, "1"},
        {"9896", dmSeconds, "0"},
        {"2540BE400", dmSeconds, "1000"},
        {"00000000ACDA7CFF", dmSeconds, "289"},  // 2899999999 units: rounded down
        {"FFFFFFFFFFFFFFFF", dmSeconds, "0"},
        {"FFFFFFFFFA0A1F00", dmSeconds, "-10"},  // -100000000 cut by seven characters
    };
    for (const Case& c : cases) EXPECT_EQ(HexToDecimal(c.hex, c.mode), c.expected) << c.hex << " " << c.mode;
}

TEST(HexToDecimal, RefusesWhatIsNotA64BitHexNumber) {
    // The first has 17 significant digits; the 20-digit text in the table above passes because its
    // extra digits are zeros.
    for (const char* bad : {"10000000000000000", "12G4", " 1", "-1"})
        EXPECT_THROW(HexToDecimal(bad, dmPlain), ConvertError) << bad;
}

TEST(HexSubtract, DigitsMarkersAndCase) {
    struct Case { const char* a; const char* b; const char* expected; };
    // Leading zeros of the first operand are dropped and the result keeps the width that is left:
    // 10 - 1 gives 0F. Equal texts give the marker 1 instead of a zero. A zero second operand
    // gives "non", so a loop that subtracts until "non" ends there too.
    const Case cases[] = {
        {"1000", "FFF", "0001"},
        {"A000", "9FFF", "0001"},
        {"FFF", "1000", "non"},
        {"ABC", "ABC", "1"},
        {"00ABC", "ABC", "1"},
        {"abc", "ABC", "000"},  // not the same text: subtracted digit by digit
        {"0000", "1", "non"},
        {"5", "0", "non"},
        {"", "1", "non"},
        {"10", "1", "0F"},
        {"ff", "1", "FE"},
        {"1000", "1001", "non"},
        {"01C7282D72EB2180", "14f35a9a90cc000", "077F283C9DE6180"},
        {"014F35A9A90CC000", "14f35a9a90cc000", "000000000000000"},
        {"014F35A9A8742980", "14f35a9a90cc000", "non"},
        {"G", "ABC", "non"},  // shorter: decided before any digit is converted
    };
    for (const Case& c : cases) EXPECT_EQ(HexSubtract(c.a, c.b), c.expected) << c.a << " - " << c.b;
    EXPECT_THROW(HexSubtract("1G", "1"), ConvertError);
    EXPECT_THROW(HexSubtract("12", "G"), ConvertError);
    EXPECT_THROW(HexSubtract("Caf\xc3\xa9", "1"), ConvertError);
}

TEST(FormatHexDate, FrenchFormsFromTheStamp) {
    RecordingHost host{DateForms::French};
    struct Case { const char* stamp; const char* expected; };
    const Case cases[] = {
        {"01C7282D72EB2180", "25/12/2006 14:03:27"},
        {"014F35A9A90CC000", "30/12/1899"},  // midnight: the date alone
        {"014F35A9A8742980", "calcul date impossible < 1/1/1899"},
        {"0000000000000000", "calcul date impossible < 1/1/1899"},
        {"01DA6B6B66BA2980", "29/02/2024 23:59:59"},
        {"019DB1DED53E8000", "01/01/1970"},
        {"014F3672D3768000", "31/12/1899"},  // exactly one day: its row's own text
        {"24C85A5ED127AA00", "31/12/9999 23:59:59"},
        {"24C85A5ED2C00000", "calcul date impossible > 31/12/9999"},
        {"FFFFFFFFFFFFFFFF", "calcul date impossible > 31/12/9999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatHexDate(HexSubtract(c.stamp, Epoch1899Offset), host), c.expected) << c.stamp;

    // These differences are passed directly: "non" counts as too early, while an empty text and 1
    // both fall on the starting day.
    EXPECT_EQ(FormatHexDate("non", host), "calcul date impossible < 1/1/1899");
    EXPECT_EQ(FormatHexDate("1", host), "30/12/1899");
    EXPECT_EQ(FormatHexDate("c92a69c000", host), "31/12/1899");
    EXPECT_EQ(FormatHexDate("", host), "30/12/1899");
    // Twenty digits, as a long value named WM/EncodingTime can give: no date, and at once.
    EXPECT_EQ(FormatHexDate("FFFFFFFFFFFFFFFFFFFF", host), "calcul date impossible > 31/12/9999");
    EXPECT_THROW(FormatHexDate("12345X", host), ConvertError);
}

// The counts as the unit rows give them by repeated subtraction, for as long
// as the difference is not "non".
std::vector<int> CountsBySubtraction(std::string t) {
    std::vector<int> counts;
    for (const TimeUnit& unit : TimeUnits) {
        int n = 0;
        // When t equals the unit's text the answer is 1, not 0. That leaves one 100-nanosecond
        // tick, less than the smallest unit, so no later row counts it.
        for (std::string d = HexSubtract(t, unit.text); d != "non"; d = HexSubtract(t, unit.text)) {
            ++n;
            t = d;
        }
        counts.push_back(n);
    }
    return counts;
}

TEST(FormatHexDate, CountsOfTheWorkedExamples) {
    // Days: 36500 + 7 * 365 + 21 = 39076, which is 25/12/2006. Seconds: 36000 + 4 * 3600 + 3 * 60
    // + 20 + 7 = 50607, which is 14:03:27.
    EXPECT_EQ(CountsBySubtraction("077F283C9DE6180"), (std::vector<int>{1, 0, 7, 0, 0, 21, 1, 4, 0, 3, 1, 7}));
    EXPECT_EQ(CountsBySubtraction(HexSubtract("01DA6B6B66BA2980", Epoch1899Offset)),
              (std::vector<int>{1, 2, 4, 0, 3, 1, 2, 3, 2, 19, 2, 19}));
}

// Date and time of a count of units by subtraction and whole seconds, the
// civil date from the standard library: an independent reading of the same
// definition, over stamps from 1900 to 9999.
TEST(FormatHexDate, AgreesWithRepeatedSubtractionAndTheCivilCalendar) {
    using namespace std::chrono;
    RecordingHost host{DateForms::French};
    // The fixed seed gives the same stamps on each run, so a failure can be repeated.
    std::mt19937_64 rng(20240229);
    const uint64_t first = 0x014F35A9A90CC000ULL, last = 0x24C85A5ED127AA00ULL;
    // The edges: midnight of the first day, one tick later, the last tick of that day, and the
    // last second of 9999.
    std::vector<uint64_t> stamps = {first, first + 1, first + 864000000000ULL - 1, last};
    // The remainder keeps the random stamps below last, so none gets the too-late answer.
    for (int i = 0; i < 300; ++i) stamps.push_back(first + rng() % (last - first));
    for (uint64_t stamp : stamps) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(stamp));
        const std::string t = HexSubtract(hex, Epoch1899Offset);
        const std::vector<int> c = CountsBySubtraction(t);
        // The weights follow the order of the rows in TimeUnits, six day units and then six time
        // units; a change to that table must be repeated here.
        const int days = 36500 * c[0] + 3650 * c[1] + 365 * c[2] + 100 * c[3] + 30 * c[4] + c[5];
        const int seconds = 36000 * c[6] + 3600 * c[7] + 1200 * c[8] + 60 * c[9] + 20 * c[10] + c[11];
        const year_month_day ymd{sys_days{1899y / December / 30} + std::chrono::days{days}};
        char expected[40];
        int n = std::snprintf(expected, sizeof expected, "%02u/%02u/%04d", static_cast<unsigned>(ymd.day()),
                              static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
        // Fractions of a second are not counted, so one tick past midnight still shows the date
        // alone.
        if (seconds != 0)
            std::snprintf(expected + n, sizeof expected - n, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                          seconds % 60);
        ASSERT_EQ(FormatHexDate(t, host), expected) << hex;
    }
}

TEST(StrToInt, DecimalTextToInt32) {
    EXPECT_EQ(StrToInt("215"), 215);
    EXPECT_EQ(StrToInt("-1"), -1);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    // Unlike in HexToDecimal, an empty text is refused here, and the limit is 32 bits.
    for (const char* bad : {"", "2147483648", "12a", " 1"}) EXPECT_THROW(StrToInt(bad), ConvertError) << bad;
}

}  // namespace
