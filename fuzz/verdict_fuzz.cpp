// The two ways of decoding a picture on the same bytes: with its pixels, as
// the window and --save-picture decode it, and without, as the report does.
// Their verdicts (decoded or not, width, height, the failure's message) must
// be the same, and so must a JPEG's verdict from its first bytes alone where
// it is given; any difference ends the run. The first byte picks the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "pictures/JpegUnit.h"
#include "pictures/PictureStore.h"
#include "io/Bitmap.h"

namespace {

sondeur::PictureVerdict Decode(sondeur::PictureKind kind, const uint8_t* data, size_t size, bool pixels) {
    sondeur::TBitmap b;
    const sondeur::PictureVerdict v = sondeur::DecodePicture(kind, data, size, pixels, b);
    const size_t expected = pixels && v.decoded ? static_cast<size_t>(b.Width) * b.Height * 3 : 0;
    if (b.Rgb.size() != expected) {
        std::fprintf(stderr, "pixels: %zu bytes for %d x %d\n", b.Rgb.size(), b.Width, b.Height);
        std::abort();
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    constexpr sondeur::PictureKind kKinds[] = {sondeur::PictureKind::Jpeg, sondeur::PictureKind::Png,
                                               sondeur::PictureKind::Bmp};
    const sondeur::PictureKind kind = kKinds[data[0] % 3];
    const sondeur::PictureVerdict full = Decode(kind, data + 1, size - 1, true);
    const sondeur::PictureVerdict sized = Decode(kind, data + 1, size - 1, false);
    if (!(full == sized)) {
        std::fprintf(stderr, "verdicts differ (decoder %d): %d %dx%d '%s' with pixels, %d %dx%d '%s' without\n",
                     static_cast<int>(kind), full.decoded, full.width, full.height, full.failure.c_str(), sized.decoded, sized.width,
                     sized.height, sized.failure.c_str());
        std::abort();
    }
    // The shortcuts for JPEGs of several scans, with pixels and without, give
    // what the decoder over the whole claimed size gives, pixel for pixel.
    if (kind == sondeur::PictureKind::Jpeg) {
        sondeur::TBitmap quick, whole, wholeSized;
        const bool q = sondeur::DecodeJpeg(data + 1, size - 1, true, quick);
        const bool w = sondeur::DecodeJpegWhole(data + 1, size - 1, true, whole);
        const bool ws = sondeur::DecodeJpegWhole(data + 1, size - 1, false, wholeSized);
        if (q != w || ws != sized.decoded || (q && (quick.Width != whole.Width || quick.Height != whole.Height ||
                                                    quick.Rgb != whole.Rgb))) {
            std::fprintf(stderr, "the shortcuts differ from the whole decode: %d %d %d\n", q, w, ws);
            std::abort();
        }
    }
    // A JPEG's verdict from its first bytes alone, where given, is the whole one.
    if (kind == sondeur::PictureKind::Jpeg) {
        for (size_t n : {(size - 1) / 2, size - 1}) {
            sondeur::TBitmap b;
            const std::optional<bool> v = sondeur::JpegVerdictFromPrefix(data + 1, n, b);
            if (v && (*v != sized.decoded || (*v && (b.Width != sized.width || b.Height != sized.height)))) {
                std::fprintf(stderr, "first %zu bytes: %d %dx%d, the whole: %d %dx%d\n", n, *v, b.Width, b.Height,
                             sized.decoded, sized.width, sized.height);
                std::abort();
            }
        }
    }
    return 0;
}
