// The code page of old text in the window: the menu and the preference, kept;
// Détails with each value's bytes and other readings; the library's column
// and its filter in the chosen reading.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "gui/details/DetailsTree.h"
#include "gui/library/LibraryModel.h"
#include "gui/library/LibraryRunner.h"
#include "gui/library/LibraryView.h"
#include "gui/window/MainWindow.h"
#include "gui/window/Pane.h"
#include "gui/window/Preferences.h"
#include "support/WindowTests.h"

using namespace sondeur;
using namespace sondeur::gui;
using namespace sondeur::test;

namespace {

const std::string kData = SONDEUR_TEST_DATA;
// Made by tests/data/make-codepage: tags in Windows-1251 and in Shift-JIS.
const std::string kRussian = kData + "/codepage-cp1251.mp3";
const std::string kJapanese = kData + "/codepage-shift_jis.mp3";

class CodePageWindow : public ::testing::Test {
protected:
    // The start sits in its own function so that Restart can use it too. A failed ASSERT here
    // makes gtest skip the test body; the same failure reached through Restart just returns from
    // Start, and the test goes on.
    void SetUp() override { Start(); }
    void Start() {
        window = std::make_unique<MainWindow>(&settings.qsettings);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The old window is destroyed before the settings are synced, and the new one is built on the
    // same QSettings: what it shows afterwards has come through the stored preferences, not
    // through widget state.
    void Restart() {
        window->close();
        window.reset();
        settings.qsettings.sync();
        Start();
    }
    QAction* action(const QString& name) { return window->findChild<QAction*>(name); }
    // Any memo number but 1 means Memo2. An index past the end gives an empty string, so a memo
    // that is too short fails the comparison instead of reading out of bounds. The index must not
    // be negative.
    std::string line(int memo, int i) {
        const auto& lines = memo == 1 ? window->Form().Memo1.Lines() : window->Form().Memo2.Lines();
        return i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)] : std::string();
    }

    // Declared before the window, hence destroyed after it: the window holds a pointer to these
    // settings.
    TempSettings settings;
    std::unique_ptr<MainWindow> window;
};

TEST_F(CodePageWindow, TheMenuReadsTheFileAgainInThePageAndKeepsIt) {
    ModalWatcher boxes;
    window->OpenFile(kRussian);
    // The default: the seed's Western reading.
    EXPECT_EQ(line(1, 0), "Titre: Ãðóïïà êðîâè");
    ASSERT_NE(action("PageDeCodes-WINDOWS-1252"), nullptr);
    EXPECT_TRUE(action("PageDeCodes-WINDOWS-1252")->isChecked());

    // No OpenFile follows the trigger, so the new lines below show that the menu itself rereads
    // the file already open.
    action("PageDeCodes-WINDOWS-1251")->trigger();
    EXPECT_EQ(line(1, 0), "Titre: Группа крови");
    EXPECT_EQ(line(2, 2), "TIT2 : Группа крови");
    EXPECT_EQ(window->Prefs().textCodePage, "WINDOWS-1251");
    EXPECT_TRUE(action("PageDeCodes-WINDOWS-1251")->isChecked());
    EXPECT_FALSE(action("PageDeCodes-WINDOWS-1252")->isChecked());

    Restart();
    EXPECT_EQ(window->Prefs().textCodePage, "WINDOWS-1251");
    EXPECT_TRUE(action("PageDeCodes-WINDOWS-1251")->isChecked());
    // "Automatique" reads each file in its own page.
    action("PageDeCodes-auto")->trigger();
    // Two files in different pages, one after the other with the menu untouched: a page kept from
    // the first would garble the second.
    window->OpenFile(kJapanese);
    EXPECT_EQ(line(1, 0), "Titre: 丸の内サディスティック");
    window->OpenFile(kRussian);
    EXPECT_EQ(line(1, 0), "Titre: Группа крови");
    EXPECT_TRUE(window->Form().Facts.summary.textCodePage.guessed);
    EXPECT_EQ(boxes.seen, 0);
}

TEST_F(CodePageWindow, ThePreferencesChooseThePageToo) {
    {
        // The callback must be in place before the trigger, since it is what fills in and accepts
        // the dialog. An ASSERT inside it leaves the lambda, not the test.
        ModalWatcher dialogs([](QWidget* modal) {
            auto* pages = modal->findChild<QComboBox*>("PageDeCodes");
            ASSERT_NE(pages, nullptr);
            // "Automatique" and every offered page.
            EXPECT_EQ(pages->count(), static_cast<int>(CodePage::OfferedPages().size()) + 1);
            // Looked up by the item's data, not its visible label. A missing page would give -1,
            // which clears the selection.
            pages->setCurrentIndex(pages->findData("SHIFT_JIS"));
            static_cast<QDialog*>(modal)->accept();
        });
        action("Preferences")->trigger();
    }
    EXPECT_EQ(window->Prefs().textCodePage, "SHIFT_JIS");
    EXPECT_TRUE(action("PageDeCodes-SHIFT_JIS")->isChecked());
    ModalWatcher boxes;
    window->OpenFile(kJapanese);
    EXPECT_EQ(line(2, 3), "TPE1 : 椎名林檎");
}

TEST(CodePagePreference, HandEditedNamesBroughtBackToKnownOnes) {
    struct Case { const char* stored; const char* kept; };
    // An alias and a lower-case name come back in canonical form, "auto" stays, and an unknown or
    // empty name falls back to WINDOWS-1252.
    for (const Case& c : {Case{"cp1251", "WINDOWS-1251"}, Case{"auto", "auto"}, Case{"klingon", "WINDOWS-1252"},
                          Case{"", "WINDOWS-1252"}, Case{"koi8-r", "KOI8-R"}}) {
        TempSettings settings;
        settings.qsettings.setValue("preferences/page-de-codes", c.stored);
        const Preferences p = Preferences::Load(settings.qsettings);
        EXPECT_EQ(p.textCodePage, c.kept) << c.stored;
        // A null page stands for "auto", and the equality checks both ways: null for "auto",
        // non-null for the rest. The std::string makes it compare text, not addresses.
        EXPECT_EQ(p.TextCodePage() == nullptr, std::string(c.kept) == "auto") << c.stored;
    }
}

// Searches direct children, not deeper levels, and returns the first match or null. The pointer
// leads into the caller's tree, which must outlive it.
const DetailsNode* Child(const DetailsNode& n, const std::string& label) {
    for (const DetailsNode& c : n.children)
        if (c.label == label) return &c;
    return nullptr;
}

TEST(CodePageDetails, EachOldValueWithItsBytesAndItsOtherReadings) {
    RecordingHost host;
    TForm1 form(host);
    // Null asks for the page to be guessed; it is set before OpenFile so that the reading already
    // uses it.
    form.TextCodePage = nullptr;
    form.OpenFile(kRussian);
    const std::vector<DetailsNode> tree = DetailsTreeOf(form.Facts);
    const auto old = std::find_if(tree.begin(), tree.end(), [](const DetailsNode& n) { return n.label == "Texte ancien"; });
    ASSERT_NE(old, tree.end());
    // Tests the prefix alone, leaving the rest of the guess's wording free.
    EXPECT_EQ(old->value.rfind("lu en WINDOWS-1251 (devinée", 0), 0u) << old->value;
    const DetailsNode* title = Child(*old, "ID3v1 title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->value, "Группа крови");
    const DetailsNode* bytes = Child(*title, "Octets");
    ASSERT_NE(bytes, nullptr);
    // "Группа крови" as Python's cp1251 codec writes it.
    EXPECT_EQ(bytes->value, "C3 F0 F3 EF EF E0 20 EA F0 EE E2 E8");
    const DetailsNode* others = Child(*title, "Autres lectures");
    ASSERT_NE(others, nullptr);
    ASSERT_EQ(others->children.size(), 3u);
    // An alternative must differ in text as well as in page, or it would tell the reader nothing
    // new.
    for (const DetailsNode& r : others->children) {
        EXPECT_NE(r.label, "WINDOWS-1251");
        EXPECT_NE(r.value, title->value);
    }
    EXPECT_NE(others->children[0].value, others->children[1].value);
    // The ID3v2 frames too, and the summary says the page.
    EXPECT_NE(Child(*old, "ID3v2 TIT2"), nullptr);
    const DetailsNode& summary = tree.front();
    const DetailsNode* page = Child(summary, "Page de codes du texte ancien");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->value.rfind("WINDOWS-1251 (devinée", 0), 0u);
}

TEST(CodePageLibrary, TheColumnSaysThePageAndTheFilterFindsTheReading) {
    TempDir dir;
    TempSettings settings;
    std::filesystem::copy_file(kRussian, dir.path() + "/ru.mp3");
    std::filesystem::copy_file(kJapanese, dir.path() + "/ja.mp3");
    LibraryView view(settings.qsettings, nullptr, 2);
    // Hiding a section affects the header and view, not the model, so the cells can still be read
    // by column below.
    EXPECT_TRUE(view.Table().horizontalHeader()->isSectionHidden(static_cast<int>(LibraryColumn::CodePage)));
    view.SetTextCodePage(nullptr);
    view.Open(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Runner().CurrentPhase() == LibraryRunner::Phase::Done; }, 30000));
    std::map<std::string, std::string> pages;
    // Keyed by file name, so the order of the rows doesn't matter.
    for (int r = 0; r < view.Proxy().rowCount(); ++r)
        pages[view.Proxy().index(r, 0).data().toString().toStdString()] =
            view.Proxy().index(r, static_cast<int>(LibraryColumn::CodePage)).data().toString().toStdString();
    EXPECT_EQ(pages, (std::map<std::string, std::string>{{"ja.mp3", "SHIFT_JIS (devinée)"}, {"ru.mp3", "WINDOWS-1251 (devinée)"}}));
    view.Proxy().SetText("крови");
    ASSERT_EQ(view.Proxy().rowCount(), 1);
    EXPECT_EQ(view.Proxy().index(0, 0).data().toString(), "ru.mp3");
    view.Proxy().SetText("椎名");
    ASSERT_EQ(view.Proxy().rowCount(), 1);
    EXPECT_EQ(view.Proxy().index(0, 0).data().toString(), "ja.mp3");

    // In the default page the same table holds the Western readings.
    view.SetTextCodePage(&CodePage::Western());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Runner().CurrentPhase() == LibraryRunner::Phase::Done; }, 30000));
    view.Proxy().SetText("крови");
    EXPECT_EQ(view.Proxy().rowCount(), 0);
    // The same bytes in the other page: C3 F0 F3 EF EF E0 is "Группа" in Windows-1251 and "Ãðóïïà"
    // in Windows-1252.
    view.Proxy().SetText("Ãðóïïà");
    EXPECT_EQ(view.Proxy().rowCount(), 1);
}

}  // namespace
