// The inputs kept from fuzzing and from the worst cases of the walks, in
// fuzz/regressions/ (where they also seed the fuzz runs): each ends sanely,
// and each finding keeps the behaviour that fixed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pictures/PictureStore.h"
#include "pictures/PngUnit.h"
#include "stream/StreamWalk.h"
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
        const PictureKind kind = PictureKindOf(ext.empty() ? ext : ext.substr(1));
        if (kind != PictureKind::Unknown) {
            // A picture: decoded with and without its pixels, to the same verdict.
            const std::vector<uint8_t> bytes = ReadWholeFile(path);
            TBitmap full, sized;
            const PictureVerdict v = DecodePicture(kind, bytes.data(), bytes.size(), true, full);
            EXPECT_TRUE(v == DecodePicture(kind, bytes.data(), bytes.size(), false, sized)) << path;
            EXPECT_LE(full.Rgb.size(), static_cast<size_t>(MaxPicturePixelBytes)) << path;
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

// A BMP header that claims no pixels a row and millions of rows: the
// decoder walked every empty row, for a second, before it gave a picture of
// width 0. A picture of no pixels is refused before the decoder runs.
TEST(Regressions, ABmpOfNoWidthIsNoPicture) {
    for (const char* name : {"bmp-no-width-many-rows.bmp", "bmp-no-width-many-rows-2.bmp"}) {
        const std::vector<uint8_t> bytes = ReadWholeFile(Regression(name));
        TBitmap b;
        EXPECT_FALSE(DecodePicture(PictureKind::Bmp, bytes.data(), bytes.size(), true, b).decoded) << name;
        EXPECT_TRUE(b.Empty()) << name;
    }
}

}  // namespace

namespace {

// A Data object that declares 2^63 - 1 bytes in a file of 184: its end was
// summed before it was bounded by the file, an overflow that gave
// 576 460 752 303 423 484 whole packets. The file holds none after the
// object's header.
TEST(Regressions, AnAsfDataObjectOf2To63BytesCountsThePacketsOfTheFile) {
    const std::string path = Regression("asf-data-object-of-2-63-bytes.wma");
    Analysis a;
    a.open(path);
    const auto s = AnalyseStream(path, StreamOriginOf(a.form));
    ASSERT_TRUE(s && s->asfPackets);
    EXPECT_EQ(s->asfPackets->data, 3);
    EXPECT_EQ(s->asfPackets->wholeInFile, 0);
    EXPECT_EQ(StreamStatusLine(s), "Durée exacte : 1,000 s · 0 paquets entiers dans le fichier, 3 annoncés");
}

}  // namespace
