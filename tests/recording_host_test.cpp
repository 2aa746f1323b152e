// The host of the report command and of the tests: what it keeps, and its
// two choices of date forms.
#include <gtest/gtest.h>

#include "io/RecordingHost.h"

using namespace sondeur;

namespace {

// The forms the window would show, from the locale.
struct LocaleHost : Host {
    void ShowMessage(const std::string&) override {}
    void ShowError(const std::string&) override {}
};

TEST(RecordingHost, KeepsMessagesAndErrorsInOrderUntilReset) {
    RecordingHost host;
    Host& h = host;
    h.ShowMessage("un");
    h.ShowError("Erreur");
    h.ShowMessage("deux");
    EXPECT_EQ(host.messages, (std::vector<std::string>{"un", "deux"}));
    EXPECT_EQ(host.errors, std::vector<std::string>{"Erreur"});
    host.Reset();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.errors.empty());
}

TEST(RecordingHost, FrenchFormsWhateverTheLocale) {
    const RecordingHost host(DateForms::French);
    EXPECT_EQ(host.ShortDate({2006, 12, 25}), "25/12/2006");
    EXPECT_EQ(host.ShortDate({1601, 1, 1}), "01/01/1601");
    EXPECT_EQ(host.LongTime({14, 3, 27}), "14:03:27");
    EXPECT_EQ(host.LongTime({0, 0, 0}), "00:00:00");
}

TEST(RecordingHost, UserFormsAreTheLocales) {
    const RecordingHost host;
    const LocaleHost locale;
    for (const CivilDate d : {CivilDate{2006, 12, 25}, CivilDate{1601, 1, 1}})
        EXPECT_EQ(host.ShortDate(d), locale.ShortDate(d));
    EXPECT_EQ(host.LongTime({14, 3, 27}), locale.LongTime({14, 3, 27}));
}

}  // namespace
