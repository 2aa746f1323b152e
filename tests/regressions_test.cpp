// The inputs kept from fuzzing and from the worst cases of the walks, in
// fuzz/regressions/ (where they also seed the fuzz runs): each ends sanely,
// and each finding keeps the behaviour that fixed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pictures/PngUnit.h"
#include "io/Text.h"
#include "support/Fixtures.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Lines = std::vector<std::string>;

std::string Regression(const char* name) { return std::string(SONDEUR_FUZZ_REGRESSIONS) + "/" + name; }

size_t CountStartingWith(const Lines& lines, std::string_view lead) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(lead, 0) == 0; }));
}

TEST(Regressions, EveryKeptInputEndsSanely) {
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(SONDEUR_FUZZ_REGRESSIONS)) {
        const std::string path = e.path().string();
        const std::string ext = UpperCase(e.path().extension().string());
        ++kept;
        if (ext == ".PNG") {
            TBitmap b;
            try {
                LoadPngFile(path, b);
            } catch (const PngError&) {
            }
            EXPECT_LE(b.Rgb.size(), static_cast<size_t>(MaxPicturePixelBytes)) << path;
            continue;
        }
        ASSERT_TRUE(AcceptedExtension(path)) << "no way to replay " << path;
        Analysis a;
        a.open(path);
        EXPECT_NE(a.form.LastOutcome, RunOutcome::None) << path;
        EXPECT_FALSE(a.form.InputFile.IsOpen()) << path;
        EXPECT_EQ(std::find(a.host.errors.begin(), a.host.errors.end(), "Mémoire insuffisante"), a.host.errors.end())
            << path;
        EXPECT_LE(ShownBytes(a), 16 * static_cast<size_t>(e.file_size()) + 4096) << path;
    }
    EXPECT_GT(kept, 0);
}

// APE headers 64 bytes apart, each with one item whose value runs over the
// headers after it. Each of them was listed, with the rest of the value: the
// lines grew with the square of the file's size.
TEST(Regressions, ApeHeadersNestedInAValueAreNotListedAgain) {
    Analysis a;
    a.open(Regression("ape-nested-headers.mp3"));
    EXPECT_EQ(CountStartingWith(a.memo1(), "Tag APE à la position : "), 1u);
    EXPECT_EQ(CountStartingWith(a.memo1(), "Tag APE à la position : 000440"), 1u);
    ASSERT_FALSE(a.memo1().empty());
    EXPECT_EQ(a.memo1().back(), "Probleme pas de tag de fin");
    EXPECT_EQ(a.form.LastOutcome, RunOutcome::Completed);
}

}  // namespace
