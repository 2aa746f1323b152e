// PNG decoding: every pixel layout that libpng hands over, composed over
// white, and the failures of a read.
#include <gtest/gtest.h>

#include <cstdio>

#include "pictures/PngUnit.h"
#include "support/AllocationProbe.h"
#include "support/Fixtures.h"
#include "support/Images.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Rgb = std::array<uint8_t, 3>;

// Rows are taken as packed without padding, so pixel (x, y) sits at index y * Width + x. Testing i
// + 2 against the size, instead of subtracting from it, keeps the loop from wrapping round on an
// empty bitmap.
std::vector<Rgb> PixelsOf(const TBitmap& b) {
    std::vector<Rgb> px;
    for (size_t i = 0; i + 2 < b.Rgb.size(); i += 3) px.push_back({b.Rgb[i], b.Rgb[i + 1], b.Rgb[i + 2]});
    return px;
}

// Turns the outcome of a load into a string, so that one comparison checks both that it failed and
// with which message. Only PngError is caught: an exception of another type leaves the helper and
// fails the test.
std::string Failure(const std::string& path) {
    TBitmap b;
    try {
        LoadPngFile(path, b);
    } catch (const PngError& e) {
        return e.what();
    }
    // Differs from both messages the tests expect, so a load that wrongly succeeds shows up as a
    // mismatch.
    return "(no failure)";
}

struct LayoutCase {
    const char* name;
    PngSpec spec;
    int32_t bytesPerPixel;  // as the layout table of the decoder gives it
    std::vector<Rgb> expected;
};

const Rgb kWhite{255, 255, 255};

// Each case starts again from s = {}, otherwise a palette, key or bit depth set for one would leak
// into the next. Cases that set no height hold a single row.
std::vector<LayoutCase> Layouts() {
    std::vector<LayoutCase> cases;
    // The spec comes in by value, so the caller can go on reusing s after the call.
    auto add = [&](const char* name, PngSpec s, int32_t bpp, std::vector<Rgb> expected) {
        cases.push_back({name, std::move(s), bpp, std::move(expected)});
    };
    PngSpec s;

    s = {};
    s.width = 2, s.height = 2, s.colorType = 2;
    s.rows = {255, 0, 0, 0, 255, 0, /**/ 0, 0, 255, 10, 20, 30};
    add("RGB 8", s, 3, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}});

    // Opaque, transparent, black at opacity 128, and a colour at opacity 64:
    // (255 x 191 + c x 64) div 255.
    s = {};
    s.width = 4, s.colorType = 6;
    s.rows = {10, 20, 30, 255, 0, 0, 0, 0, 0, 0, 0, 128, 200, 100, 50, 64};
    // The division truncates: for the last blue value, (48705 + 3200) div 255 = 203, though the
    // quotient is about 203.5.
    add("RGB with alpha 8 over white", s, 4, {{10, 20, 30}, kWhite, {127, 127, 127}, {241, 216, 203}});

    s = {};
    s.width = 3, s.colorType = 3;
    s.palette = {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 0}}};
    s.paletteAlpha = {255, 0, 128};
    s.rows = {0, 1, 2};
    // One byte of index per pixel in the file, but four once decoded: the palette colour and the
    // opacity listed for its index.
    add("palette with tRNS", s, 4, {{255, 0, 0}, kWhite, {127, 127, 127}});

    s = {};
    s.width = 4, s.colorType = 3, s.bitDepth = 2;
    s.palette = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}, {{250, 251, 252}}};
    s.rows = {0x1B};  // indices 0, 1, 2, 3
    add("palette of 2 bits", s, 3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 251, 252}});

    s = {};
    s.width = 3, s.colorType = 0;
    s.rows = {0, 128, 255};
    add("grey 8", s, 1, {{0, 0, 0}, {128, 128, 128}, kWhite});

    s = {};
    s.width = 8, s.colorType = 0, s.bitDepth = 1;
    s.rows = {0xA0};
    // Bits are read from the highest down: 0xA0 is 1010 0000, so the first and third pixels are
    // white.
    add("grey 1", s, 1, {kWhite, {0, 0, 0}, kWhite, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});

    s = {};
    s.width = 4, s.colorType = 0, s.bitDepth = 2;
    s.rows = {0x1B};
    // The same 0, 1, 2, 3 as in the 2-bit palette, but here they are levels scaled by 85 to fill 0
    // to 255.
    add("grey 2", s, 1, {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, kWhite});

    s = {};
    s.width = 3, s.colorType = 4;
    s.rows = {0, 255, 0, 0, 0, 128};
    add("grey with alpha 8", s, 2, {{0, 0, 0}, kWhite, {127, 127, 127}});

    s = {};
    s.width = 2, s.colorType = 0;
    s.rows = {128, 0};
    s.trnsKey = std::array<uint16_t, 3>{128, 0, 0};
    // The grey equal to the key becomes transparent and shows the white beneath; the key thus adds
    // an alpha byte to each pixel.
    add("grey 8 with tRNS", s, 2, {kWhite, {0, 0, 0}});

    s = {};
    s.width = 2, s.colorType = 0, s.bitDepth = 16;
    s.rows = {0x12, 0x34, 0xFF, 0xFF};
    add("grey 16", s, 2, {{0x12, 0x12, 0x12}, kWhite});

    // Opacity 0x8000: inverted 0x7FFF, whose high byte 127 blends black to 127.
    s = {};
    s.width = 2, s.colorType = 4, s.bitDepth = 16;
    s.rows = {0x00, 0x00, 0x80, 0x00, 0xAB, 0xCD, 0xFF, 0xFF};
    add("grey with alpha 16", s, 4, {{127, 127, 127}, {0xAB, 0xAB, 0xAB}});

    s = {};
    s.width = 1, s.colorType = 2, s.bitDepth = 16;
    s.rows = {0xFF, 0x00, 0x80, 0x00, 0x01, 0xFF};
    // Just the high byte of a sample counts: 0x01FF gives 1, where rounding to the nearest 8-bit
    // level would give 2.
    add("RGB 16", s, 6, {{255, 128, 1}});

    s = {};
    s.width = 2, s.colorType = 6, s.bitDepth = 16;
    s.rows = {0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0xFF, 0xFF, /**/ 0, 0, 0, 0, 0, 0, 0, 0};
    add("RGB with alpha 16", s, 8, {{0x12, 0x34, 0x56}, kWhite});

    s = {};
    s.width = 2, s.colorType = 2, s.bitDepth = 16;
    s.rows = {0, 1, 0, 2, 0, 3, /**/ 0x40, 0, 0x50, 0, 0x60, 0};
    s.trnsKey = std::array<uint16_t, 3>{1, 2, 3};
    add("RGB 16 with tRNS", s, 8, {kWhite, {0x40, 0x50, 0x60}});

    s = {};
    s.width = 2, s.colorType = 2;
    s.rows = {1, 2, 3, 4, 5, 6};
    s.trnsKey = std::array<uint16_t, 3>{1, 2, 3};
    add("RGB 8 with tRNS", s, 4, {kWhite, {4, 5, 6}});

    // Adam7 spreads the pixels over seven passes; every one must land in place.
    s = {};
    // Five by five is the smallest square in which none of the seven passes is empty.
    s.width = 5, s.height = 5, s.colorType = 2, s.interlaced = true;
    std::vector<Rgb> grid;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // Each position gets its own colour, so a misplaced pixel cannot go unnoticed; the
            // largest value, 200, fits a byte.
            Rgb p{static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 50), 100};
            s.rows.insert(s.rows.end(), p.begin(), p.end());
            grid.push_back(p);
        }
    add("interlaced RGB 8", s, 3, grid);
    return cases;
}

TEST(Png, EveryLayoutComposedOverWhite) {
    TempDir dir;
    for (const LayoutCase& c : Layouts()) {
        const std::string path = dir.write("p.png", EncodePng(c.spec));
        TPngImage image;
        // Read twice: this call exposes the decoded layout before composition, LoadPngFile below
        // gives the finished bitmap.
        ReadPngFile(path, image);
        EXPECT_EQ(image.BytesPerPixel, c.bytesPerPixel) << c.name;
        TBitmap b;
        LoadPngFile(path, b);
        EXPECT_EQ(b.Width, c.spec.width) << c.name;
        EXPECT_EQ(b.Height, c.spec.height) << c.name;
        EXPECT_EQ(PixelsOf(b), c.expected) << c.name;
    }
}

TEST(Png, DrawingBlendsOverTheCanvasAndClipsToIt) {
    TempDir dir;
    PngSpec s;
    s.width = 2, s.colorType = 6;
    s.rows = {0, 0, 0, 128, 9, 9, 9, 255};
    TPngImage image;
    ReadPngFile(dir.write("p.png", EncodePng(s)), image);
    TBitmap canvas = WhiteBitmap(2, 1);
    // Replaces the white with one black and one grey pixel, keeping the 2 x 1 size.
    canvas.Rgb = {0, 0, 0, 100, 100, 100};
    // Only the first image pixel lands, on the second canvas pixel: half black over 100.
    DrawPngImage(image, canvas, 1, 0);
    // 100 x 127 div 255 = 49. The opaque second image pixel would fall at x = 2, outside the
    // canvas, and the pixel left of the drawing stays black.
    EXPECT_EQ(PixelsOf(canvas), (std::vector<Rgb>{{0, 0, 0}, {49, 49, 49}}));
}

TEST(Png, FailuresOfARead) {
    TempDir dir;
    // A file that cannot be opened is reported with its path; the later failures share one message
    // without it.
    EXPECT_EQ(Failure(dir.path() + "/absent.png"), "Error Opening File " + dir.path() + "/absent.png!");
    const Bytes text = Bytes().text("not a picture at all, only text");
    EXPECT_EQ(Failure(dir.write("t.png", text)), "Error Reading File!");

    PngSpec s;
    s.width = 64, s.height = 64;
    // Varied bytes compress poorly, so the image data is long enough for the middle of the file,
    // where it is cut or damaged below, to lie within it.
    for (int i = 0; i < 64 * 64 * 3; ++i) s.rows.push_back(static_cast<uint8_t>(i * 7919 >> 3));
    std::vector<uint8_t> png = EncodePng(s);
    std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    EXPECT_EQ(Failure(dir.write("cut.png", cut)), "Error Reading File!");
    std::vector<uint8_t> damaged = png;
    damaged[damaged.size() / 2] ^= 0x55;  // inside the image data: its CRC no longer matches
    EXPECT_EQ(Failure(dir.write("bad.png", damaged)), "Error Reading File!");
}

TEST(Png, SizesBeyondTheBoundAreRefusedBeforeAnyAllocation) {
    TempDir dir;
    struct Case { const char* name; int colorType; uint32_t width, height; };
    const Case cases[] = {
        {"pixel buffer past 32 bits", 6, 1000000, 1000000},
        {"pixel buffer just past 32 bits", 6, 46341, 11586},  // 4 x 46341 x 11586 > 2^31 - 1
        {"bitmap past 32 bits", 0, 30000, 30000},             // 900 MB of grey, 2.7 GB as RGB
        {"wider than libpng takes", 0, 1000001, 1},
    };
    for (const Case& c : cases) {
        PngSpec s;
        s.colorType = c.colorType;
        // Enough samples for one pixel: four with alpha, one for grey. The huge size is written
        // into the header afterwards.
        s.rows.assign(c.colorType == 6 ? 4 : 1, 0);
        std::vector<uint8_t> png = EncodePng(s);
        SetPngSize(png, c.width, c.height);
        const std::string path = dir.write("huge.png", png);
        // Set up after the file is encoded and written, right before the load it is to watch.
        AllocationProbe probe;
        EXPECT_EQ(Failure(path), "Error Reading File!") << c.name;
        // A limit of 1 MiB leaves room for small working memory, yet the pixel buffers of the
        // first three cases would need 900 MB or more.
        EXPECT_LT(probe.largest(), size_t{1} << 20) << c.name;
    }
    // Within the bounds but with the data of a 1 x 1 picture: the read fails.
    PngSpec small;
    small.rows = {1, 2, 3};
    std::vector<uint8_t> png = EncodePng(small);
    // As RGB this makes 1,200,000,000 bytes, below 2^31 - 1, so the size alone does not get it
    // refused.
    SetPngSize(png, 20000, 20000);
    EXPECT_EQ(Failure(dir.write("lying.png", png)), "Error Reading File!");
}

TEST(Png, SavedBitmapReadsBackTheSame) {
    TempDir dir;
    TBitmap b;
    b.Width = 3, b.Height = 2;
    for (int i = 0; i < 18; ++i) b.Rgb.push_back(static_cast<uint8_t>(i * 14));
    // ASSERT rather than EXPECT: without the file, the load that follows would only throw.
    ASSERT_TRUE(SavePngFile(dir.path() + "/out.png", b));
    TBitmap back;
    LoadPngFile(dir.path() + "/out.png", back);
    EXPECT_EQ(back.Width, 3);
    EXPECT_EQ(back.Height, 2);
    EXPECT_EQ(back.Rgb, b.Rgb);

    // Above 4 megapixels it goes out with one filter at zlib's fastest
    // level: the pixels read back the same all the same.
    TBitmap large = WhiteBitmap(2100, 2100);
    // A step of 7 is no multiple of 3, so the changed bytes fall on red, green and blue in turn.
    for (size_t i = 0; i < large.Rgb.size(); i += 7) large.Rgb[i] = static_cast<uint8_t>(i * 31);
    ASSERT_TRUE(SavePngFile(dir.path() + "/large.png", large));
    TBitmap largeBack;
    LoadPngFile(dir.path() + "/large.png", largeBack);
    EXPECT_EQ(largeBack.Width, 2100);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two vectors of 13,230,000
    // bytes.
    EXPECT_TRUE(largeBack.Rgb == large.Rgb);
    // Removed so that the directory listing at the end can expect out.png alone.
    std::remove((dir.path() + "/large.png").c_str());

    EXPECT_FALSE(SavePngFile(dir.path() + "/no/such/folder/out.png", b));
    EXPECT_FALSE(SavePngFile(dir.path() + "/empty.png", TBitmap{}));
    // Neither refused save may leave a file behind, not even an empty one.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.png"});
}

}  // namespace
