// The two ways of decoding a picture agree: with its pixels (the window,
// --save-picture) and without (the report). Over the test pictures, every
// cut of them and damaged copies, and over whole files: the same verdict,
// the same size, the same failure, the same lines and messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "pictures/JpegUnit.h"
#include "pictures/PictureStore.h"
#include "pictures/PngUnit.h"
#include "support/Bombs.h"
#include "support/Fixtures.h"
#include "support/Images.h"

namespace sondeur {
// How a verdict reads in a failed check.
void PrintTo(const PictureVerdict& v, std::ostream* os) {
    *os << (v.decoded ? "decoded " : "refused ") << v.width << " x " << v.height << " '" << v.failure << "'";
}
}  // namespace sondeur

using namespace sondeur;
using namespace sondeur::test;

namespace {

PictureVerdict Decode(PictureKind kind, const std::vector<uint8_t>& bytes, bool pixels) {
    TBitmap b;
    return DecodePicture(kind, bytes.data(), bytes.size(), pixels, b);
}

struct Picture {
    std::string what;
    PictureKind kind;
    std::vector<uint8_t> bytes;
};

std::vector<Picture> TestPictures() {
    std::vector<Picture> p;
    auto png = [&](const char* what, PngSpec s) { p.push_back({what, PictureKind::Png, EncodePng(s)}); };
    PngSpec s;
    s.width = 5, s.height = 4, s.colorType = 2;
    for (int i = 0; i < 5 * 4 * 3; ++i) s.rows.push_back(static_cast<uint8_t>(i * 37));
    png("RGB 8", s);
    s.interlaced = true;
    png("interlaced RGB 8", s);
    s = {};
    s.width = 3, s.height = 2, s.colorType = 6, s.bitDepth = 16;
    s.rows.assign(3 * 2 * 8, 0x5A);
    png("RGB with alpha 16", s);
    s = {};
    s.width = 9, s.height = 3, s.colorType = 0, s.bitDepth = 1;
    s.rows.assign(2 * 3, 0xA5);
    png("grey 1", s);
    s = {};
    s.width = 4, s.height = 2, s.colorType = 3, s.bitDepth = 2;
    s.palette = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}, {{250, 251, 252}}};
    s.paletteAlpha = {255, 0};
    s.rows = {0x1B, 0xE4};
    png("palette of 2 bits with tRNS", s);
    s = {};
    s.width = 2, s.height = 2, s.colorType = 4;
    s.rows = {0, 255, 9, 0, 200, 128, 1, 2};
    png("grey with alpha 8", s);

    const std::vector<uint8_t> rgb = SolidRgb(24, 16, 30, 160, 90);
    p.push_back({"JPEG", PictureKind::Jpeg, EncodeJpeg(24, 16, rgb)});
    p.push_back({"progressive JPEG", PictureKind::Jpeg, EncodeProgressiveJpeg(24, 16, rgb)});
    std::vector<uint8_t> cmyk;
    for (int i = 0; i < 16 * 8; ++i) cmyk.insert(cmyk.end(), {255, 0, 255, 128});
    p.push_back({"CMYK JPEG", PictureKind::Jpeg, EncodeCmykJpeg(16, 8, cmyk, true)});
    p.push_back({"JPEG claiming more rows", PictureKind::Jpeg, JpegClaiming(16, 600, JpegCoding::Baseline)});
    p.push_back({"progressive JPEG claiming more rows", PictureKind::Jpeg, JpegClaiming(16, 600, JpegCoding::Progressive)});
    p.push_back({"arithmetic JPEG claiming more rows", PictureKind::Jpeg, JpegClaiming(16, 600, JpegCoding::Arithmetic)});
    p.push_back({"arithmetic JPEG", PictureKind::Jpeg, EncodeArithmeticJpeg(24, 16, rgb)});
    p.push_back({"JPEG beyond the bound", PictureKind::Jpeg, JpegClaiming(26000, 26000, JpegCoding::Baseline)});
    p.push_back({"BMP", PictureKind::Bmp, EncodeBmp(3, 2, SolidRgb(3, 2, 1, 2, 3))});
    return p;
}

// The picture, each of its cuts, and copies with one byte changed.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Variants(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> v;
    v.push_back({"whole", bytes});
    for (size_t n = 0; n < bytes.size(); ++n) v.push_back({"cut at " + std::to_string(n), {bytes.begin(), bytes.begin() + n}});
    for (size_t at = 0; at < bytes.size(); ++at)
        for (uint8_t x : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
            std::vector<uint8_t> damaged = bytes;
            damaged[at] ^= x;
            v.push_back({"byte " + std::to_string(at) + " ^ " + std::to_string(x), std::move(damaged)});
        }
    return v;
}

TEST(PictureVerdict, WithAndWithoutPixelsOverEveryCutAndDamage) {
    size_t decoded = 0, refused = 0;
    for (const Picture& p : TestPictures()) {
        ASSERT_TRUE(Decode(p.kind, p.bytes, true).decoded || p.what == "JPEG beyond the bound") << p.what;
        for (const auto& [how, bytes] : Variants(p.bytes)) {
            const PictureVerdict full = Decode(p.kind, bytes, true);
            EXPECT_EQ(full, Decode(p.kind, bytes, false)) << p.what << ", " << how;
            ++(full.decoded ? decoded : refused);
        }
    }
    // Both verdicts are met often: the comparison is not only of failures.
    EXPECT_GT(decoded, 1000u);
    EXPECT_GT(refused, 1000u);
}

struct Seen {
    bool visible;
    int32_t width, height;
    std::vector<std::string> memo1, memo2, memo3, messages, errors;
    bool operator==(const Seen&) const = default;
};

Seen Analyse(const std::string& path, bool pixels) {
    Analysis a;
    a.form.Form2.PixelsWanted = pixels;
    a.open(path);
    const TBitmap& p = a.form.Form2.Image1.Picture;
    return {a.form.Form2.Visible, p.Width, p.Height, a.memo1(), a.memo2(), a.memo3(), a.host.messages,
            a.host.errors};
}

TEST(PictureVerdict, WholeFilesShowTheSameWithAndWithoutPixels) {
    TempDir dir;
    std::vector<std::string> paths;
    for (const char* folder : {SONDEUR_TEST_DATA, SONDEUR_SAMPLES})
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.is_regular_file()) paths.push_back(e.path().string());
    for (const PictureBomb& b : PictureBombs())
        if (b.file.size() < 4096) paths.push_back(dir.write(b.fileName, b.file));
    for (const Picture& p : TestPictures()) {
        const char* mime = p.kind == PictureKind::Png ? "image/png" : p.kind == PictureKind::Jpeg ? "image/jpeg" : "image/bmp";
        paths.push_back(dir.write("p" + std::to_string(paths.size()) + ".mp3", Mp3WithPictures(mime, {p.bytes})));
    }
    size_t withPicture = 0;
    for (const std::string& path : paths) {
        const Seen full = Analyse(path, true);
        EXPECT_TRUE(full == Analyse(path, false)) << path;
        if (full.width > 0) ++withPicture;
    }
    EXPECT_GE(withPicture, 10u);
}

// Noise compresses badly: a JPEG of it is larger than the first bytes that
// the report reads of a cover.
std::vector<uint8_t> NoiseRgb(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint32_t x = 12345;
    for (uint8_t& b : rgb) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    return rgb;
}

// From a picture's first bytes alone, the verdict is given only where the
// decoder did not want more, and then it is the whole decode's.
TEST(PictureVerdict, FromTheFirstBytesOnlyWhatTheWholeDecodeSays) {
    size_t given = 0, withheld = 0;
    for (const Picture& p : TestPictures()) {
        if (p.kind != PictureKind::Jpeg) continue;
        for (const auto& [how, bytes] : Variants(p.bytes)) {
            const PictureVerdict whole = Decode(p.kind, bytes, false);
            for (size_t n = 0; n <= bytes.size(); n += 7) {
                TBitmap b;
                const std::optional<bool> v = JpegVerdictFromPrefix(bytes.data(), n, b);
                if (!v) {
                    ++withheld;
                    continue;
                }
                ++given;
                EXPECT_EQ(*v, whole.decoded) << p.what << ", " << how << ", first " << n;
                if (*v) {
                    EXPECT_EQ(std::make_pair(b.Width, b.Height), std::make_pair(whole.width, whole.height)) << p.what;
                }
            }
        }
    }
    EXPECT_GT(given, 1000u);
    EXPECT_GT(withheld, 1000u);
    // A single-scan picture's header suffices; one of several scans needs them all.
    TBitmap b;
    const std::vector<uint8_t> rgb = NoiseRgb(200, 200);
    const std::vector<uint8_t> baseline = EncodeJpeg(200, 200, rgb), progressive = EncodeProgressiveJpeg(200, 200, rgb);
    ASSERT_GT(baseline.size(), 20000u);
    EXPECT_EQ(JpegVerdictFromPrefix(baseline.data(), 4096, b), std::optional<bool>(true));
    EXPECT_EQ(std::make_pair(b.Width, b.Height), std::make_pair(200, 200));
    EXPECT_EQ(JpegVerdictFromPrefix(progressive.data(), progressive.size() - 1, b), std::nullopt);
}

// Covers larger than the first bytes read: the report passes over the rest
// of a single-scan one, reads all of a progressive one, and shows the same.
TEST(PictureVerdict, LargeCoversShowTheSameWithAndWithoutPixels) {
    TempDir dir;
    const std::vector<uint8_t> rgb = NoiseRgb(200, 200);
    const std::vector<uint8_t> baseline = EncodeJpeg(200, 200, rgb), progressive = EncodeProgressiveJpeg(200, 200, rgb);
    std::vector<uint8_t> cut = baseline;
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> badTable = baseline;
    for (size_t i = 0; i + 1 < badTable.size(); ++i)
        if (badTable[i] == 0xFF && badTable[i + 1] == 0xC4) {
            badTable[i + 4] = 0x7F;  // a Huffman table of a class that does not exist
            break;
        }
    const std::vector<std::vector<uint8_t>> covers[] = {{baseline}, {progressive}, {cut}, {badTable}, {baseline, cut}};
    for (const auto& pictures : covers) {
        const std::string path = dir.write("c" + std::to_string(pictures.size()) + "-" + std::to_string(pictures[0].size()) + ".mp3",
                                           Mp3WithPictures("image/jpeg", pictures));
        const Seen full = Analyse(path, true);
        EXPECT_TRUE(full == Analyse(path, false)) << path;
    }
    EXPECT_EQ(Analyse(dir.write("b.mp3", Mp3WithPictures("image/jpeg", {baseline})), false).width, 200);
}

}  // namespace

namespace {

// The shortcuts for JPEGs of several scans (the verdict on a 16 x 16 frame,
// the first rows on a frame of their height) against the decoder over the
// whole claimed size: the same verdict and the same pixels, on wide
// pictures cut after a few rows' worth of bytes and on pictures that claim
// far more than they hold.
TEST(PictureVerdict, ShortcutsOfSeveralScansGiveWhatTheWholeDecodeGives) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
    for (const auto& [w, h] : {std::pair{1600, 400}, std::pair{999, 130}, std::pair{2048, 64}}) {
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
        uint32_t x = 12345;
        for (auto& b : rgb) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
        const std::vector<uint8_t> jpeg = EncodeProgressiveJpeg(w, h, rgb);
        for (size_t cut : {size_t{300}, size_t{700}, size_t{1500}, size_t{3000}, size_t{6000}, jpeg.size() / 3,
                           jpeg.size() - 2, jpeg.size()})
            pictures.push_back({std::to_string(w) + " x " + std::to_string(h) + " cut at " + std::to_string(cut),
                                std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + std::min(cut, jpeg.size()))});
    }
    for (const auto& [w, h] : {std::pair{5176, 5176}, std::pair{3000, 40}, std::pair{16, 600}})
        pictures.push_back({"claiming " + std::to_string(w) + " x " + std::to_string(h),
                            JpegClaiming(w, h, JpegCoding::Progressive)});
    for (const auto& [what, bytes] : pictures) {
        SCOPED_TRACE(what);
        for (const bool pixels : {true, false}) {
            TBitmap quick, whole;
            const bool q = DecodeJpeg(bytes.data(), bytes.size(), pixels, quick);
            const bool w = DecodeJpegWhole(bytes.data(), bytes.size(), pixels, whole);
            ASSERT_EQ(q, w) << pixels;
            EXPECT_EQ(quick.Width, whole.Width);
            EXPECT_EQ(quick.Height, whole.Height);
            EXPECT_TRUE(quick.Rgb == whole.Rgb) << pixels;
        }
    }
}

}  // namespace
