// Pictures that claim far more than they hold: nothing is allocated beyond
// the bound, the picture is undecodable beyond it, the analysis completes,
// and the rows that a truncated picture lacks are not computed.
#include <gtest/gtest.h>

#include <algorithm>

#include "pictures/JpegUnit.h"
#include "pictures/PngUnit.h"
#include "support/AllocationProbe.h"
#include "support/Bombs.h"
#include "support/Fixtures.h"
#include "support/Images.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

// Built at the first call and then shared by reference, so the tests that walk the list pay for
// making the pictures once. Nothing may change an entry.
const std::vector<PictureBomb>& Bombs() {
    static const std::vector<PictureBomb> bombs = PictureBombs();
    return bombs;
}

TEST(PictureBombs, NothingBeyondTheBoundAndTheAnalysisCompletes) {
    TempDir dir;
    for (const PictureBomb& b : Bombs()) {
        // The file itself stays below 102400 bytes, so a large allocation seen further down can
        // only come from what the picture claims.
        EXPECT_LT(b.file.size(), size_t{100} << 10) << b.what;
        const std::string path = dir.write(b.fileName, b.file);
        for (bool pixels : {true, false}) {
            const std::string what = b.what + (pixels ? ", with pixels" : ", size only");
            Analysis a;
            // This has to be set before open, which runs the whole analysis.
            a.form.Form2.PixelsWanted = pixels;
            size_t largest;
            {
                // The probe gets its own block around open alone. The strings are made before it
                // and the checks run after it, so their allocations do not count towards the
                // largest one.
                AllocationProbe probe;
                a.open(path);
                largest = probe.largest();
            }
            // The file's bytes and the lines: well under a megabyte, unless the
            // bitmap of a picture within the bound is made.
            if (b.decodes && pixels) {
                EXPECT_LE(largest, static_cast<size_t>(MaxPicturePixelBytes)) << what;
            } else {
                EXPECT_LT(largest, size_t{1} << 20) << what;
            }
            EXPECT_EQ(a.form.LastOutcome, RunOutcome::Completed) << what;
            EXPECT_EQ(a.host.errors, std::vector<std::string>{}) << what;
            EXPECT_TRUE(a.form.Form2.Visible) << what;
            const TBitmap& p = a.form.Form2.Image1.Picture;
            EXPECT_EQ(p.Width, b.width) << what;
            EXPECT_EQ(p.Height, b.height) << what;
            // Three bytes a pixel when pixels are wanted, none otherwise. The cast comes first so
            // that the product is computed in size_t and a large claimed size cannot overflow an
            // int.
            EXPECT_EQ(p.Rgb.size(), pixels ? static_cast<size_t>(b.width) * b.height * 3 : 0) << what;
        }
    }
}

TEST(PictureBombs, EveryFrameAfterTheFirstIsAnnouncedAndNoneDecodes) {
    TempDir dir;
    for (const PictureBomb& b : Bombs()) {
        // The bomb is looked up by its file name. The return at the end of the loop body leaves
        // the test after the one match, so FAIL is reached only if no entry bears that name, and a
        // renamed bomb cannot make the test pass unnoticed.
        if (b.fileName != "twenty.mp3") continue;
        Analysis a;
        a.open(dir.write(b.fileName, b.file));
        EXPECT_EQ(a.host.messages, std::vector<std::string>(19, "OK"));
        // With a start of 0, rfind tries the first position only, so this counts the lines that
        // begin with the prefix. The first frame gives a line but no message, hence 20 lines
        // against 19 messages.
        EXPECT_EQ(std::count_if(a.memo2().begin(), a.memo2().end(),
                                [](const std::string& l) { return l.rfind("APIC : ", 0) == 0; }),
                  20);
        EXPECT_TRUE(a.form.Form2.Image1.Picture.Empty());
        return;
    }
    FAIL() << "no bomb of twenty frames";
}

TEST(PictureBombs, ATruncatedJpegComputesOnlyTheRowsItsDataReaches) {
    for (bool progressive : {false, true}) {
        const std::vector<uint8_t> jpeg = JpegClaiming(16, 4096, progressive ? JpegCoding::Progressive : JpegCoding::Baseline);
        TBitmap b;
        ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), true, b)) << progressive;
        // The size is asserted, not just expected, because rowIs indexes the pixels without a
        // check. Row 4095 ends at byte 4095 * 48 + 47 = 196607, the last of 16 * 4096 * 3.
        ASSERT_EQ(b.Width, 16);
        ASSERT_EQ(b.Height, 4096);
        auto rowIs = [&](int y, auto&& test) {
            for (int x = 0; x < 16 * 3; x += 3)
                if (!test(&b.Rgb[static_cast<size_t>(y) * 16 * 3 + x])) return false;
            return true;
        };
        // Red is given wide margins since JPEG is lossy. White is compared exactly, because rows
        // without data are filled and not decoded.
        auto red = [](const uint8_t* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; };
        auto white = [](const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };
        // The data holds the first 16 rows.
        EXPECT_TRUE(rowIs(0, red)) << progressive;
        EXPECT_TRUE(rowIs(15, red)) << progressive;
        // White is required from row 64 on; nothing is asserted about rows 16 to 63.
        for (int y : {64, 1000, 4095}) EXPECT_TRUE(rowIs(y, white)) << progressive << " row " << y;

        // Without pixels the same truncated data must still count as decodable and report the full
        // claimed height, with no pixel buffer behind it.
        TBitmap sized;
        ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), false, sized));
        EXPECT_EQ(sized.Width, 16);
        EXPECT_EQ(sized.Height, 4096);
        EXPECT_TRUE(sized.Rgb.empty());
    }
}

TEST(PictureBombs, ACompleteJpegKeepsEveryRow) {
    // 16 x 48 in three bands: the last rows are decoded, not left white.
    std::vector<uint8_t> rgb = SolidRgb(16, 16, 250, 0, 0);
    for (const auto& band : {SolidRgb(16, 16, 0, 250, 0), SolidRgb(16, 16, 0, 0, 250)})
        rgb.insert(rgb.end(), band.begin(), band.end());
    for (bool progressive : {false, true}) {
        const std::vector<uint8_t> jpeg = progressive ? EncodeProgressiveJpeg(16, 48, rgb) : EncodeJpeg(16, 48, rgb);
        TBitmap b;
        ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), true, b));
        // Row 47, column 15 gives (752 + 15) * 3 = 2301, the first byte of the last pixel among
        // 2304. It belongs to the blue band, so low red and green and high blue show that the
        // third band was decoded.
        const uint8_t* last = &b.Rgb[(47 * 16 + 15) * 3];
        EXPECT_LT(last[0], 40) << progressive;
        EXPECT_LT(last[1], 40) << progressive;
        EXPECT_GT(last[2], 200) << progressive;
    }
}

TEST(PictureBombs, ManyTinyPicturesAllDecode) {
    TempDir dir;
    const std::string path = dir.write("tiny.mp3", Mp3WithTinyPictures(2000));
    for (bool pixels : {true, false}) {
        Analysis a;
        a.form.Form2.PixelsWanted = pixels;
        a.open(path);
        EXPECT_EQ(a.form.LastOutcome, RunOutcome::Completed);
        // One message fewer than there are pictures, since the first one is shown without any.
        EXPECT_EQ(a.host.messages.size(), 1999u);
        EXPECT_EQ(a.form.Form2.Image1.Picture.Width, 1);
        const std::vector<uint8_t> expected = pixels ? std::vector<uint8_t>{10, 20, 30} : std::vector<uint8_t>{};
        EXPECT_EQ(a.form.Form2.Image1.Picture.Rgb, expected);
    }
}

}  // namespace

namespace sondeur::test {
namespace {

// Pictures replace one another: only the last one's pixels are ever made,
// however large the ones before it claim to be.
TEST(PictureBombs, OnlyThePictureLeftShownHasItsPixelsMade) {
    TempDir dir;
    const std::vector<uint8_t> big = JpegClaiming(5792, 5792, JpegCoding::Progressive);
    const std::vector<uint8_t> last = JpegClaiming(64, 32, JpegCoding::Baseline);
    // The small picture has to come last. If one of the big ones did, its bitmap would be the one
    // made, and the bound on the largest allocation would fail.
    const std::string path = dir.write("many.mp3", Mp3WithPictures("image/jpeg", {big, big, big, last}));
    Analysis a;
    size_t largest;
    {
        AllocationProbe probe;
        a.open(path);
        largest = probe.largest();
    }
    // A bitmap of 5792 x 5792 would be 100 MB.
    EXPECT_LT(largest, size_t{1} << 20);
    const TBitmap& p = a.form.Form2.Image1.Picture;
    EXPECT_EQ(p.Width, 64);
    EXPECT_EQ(p.Height, 32);
    // That is 6144 bytes. They are there without any further call, so open made them while the
    // probe was counting, and the bound above covers them too.
    EXPECT_EQ(p.Rgb.size(), size_t{64} * 32 * 3);
}

}  // namespace
}  // namespace sondeur::test
