#include "pictures/PictureStore.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pictures/BmpUnit.h"
#include "pictures/JpegUnit.h"
#include "pictures/PictureFrames.h"
#include "pictures/PngUnit.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

struct KindEntry {
    PictureKind kind;
    const char* fileName;  // the name of its picture file in the original program, a type text of its own
    uint8_t signature[4];
    size_t signatureLength;
    const char* mismatch;
};

constexpr KindEntry kKinds[] = {
    {PictureKind::Jpeg, "mp3imagemp3.jpg", {0xFF, 0xD8}, 2, "Incohérence image/mime jpg"},
    {PictureKind::Bmp, "mp3imagemp3.bmp", {0x42, 0x4D}, 2, "Incohérence image/mime bmp"},
    {PictureKind::Png, "mp3imagemp3.png", {0x89, 0x50, 0x4E, 0x47}, 4, "Incohérence image/mime png"},
};

struct TypeName {
    const char* text;
    bool anyCase;  // bare names; MIME types are compared exactly
    PictureKind kind;
};

constexpr TypeName kTypeNames[] = {
    {"image/jpg", false, PictureKind::Jpeg}, {"image/jpeg", false, PictureKind::Jpeg},
    {"image/bmp", false, PictureKind::Bmp},  {"image/png", false, PictureKind::Png},
    {"JPG", true, PictureKind::Jpeg},        {"JPEG", true, PictureKind::Jpeg},
    {"BMP", true, PictureKind::Bmp},         {"PNG", true, PictureKind::Png},
};

const KindEntry& EntryOf(PictureKind kind) {
    return *std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindEntry& e) { return e.kind == kind; });
}

}  // namespace

namespace {
void NoteDecoded(TForm1& form, const std::string& typeText, int64_t bytes, std::optional<int64_t> offset,
                 const TBitmap* bitmap);
void NoteBeyondLimit(TForm1& form, PictureKind kind, const std::string& typeText, int32_t count);
}  // namespace
// A picture read whole, with where its bytes lie.
void ShowPicture(TForm1& form, std::vector<uint8_t> picture, const std::string& typeText, std::optional<int64_t> offset);

PictureKind PictureKindOf(const std::string& typeText) {
    for (const KindEntry& e : kKinds)
        if (typeText == e.fileName) return e.kind;
    const std::string upper = UpperCase(typeText);
    for (const TypeName& t : kTypeNames)
        if (t.anyCase ? upper == t.text : typeText == t.text) return t.kind;
    return PictureKind::Unknown;
}

namespace {

bool Decode(PictureKind kind, const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap) {
    switch (kind) {
        case PictureKind::Png:
            LoadPngData(data, size, pixels, bitmap);
            return true;
        case PictureKind::Jpeg:
            return DecodeJpeg(data, size, pixels, bitmap);
        case PictureKind::Bmp:
            // Small by nature (every pixel is in the bytes): always decoded whole.
            if (!DecodeBmp(data, size, bitmap)) return false;
            if (!pixels) bitmap = SizeOnly(bitmap.Width, bitmap.Height);
            return true;
        case PictureKind::Unknown:
            break;
    }
    return false;
}

}  // namespace

PictureVerdict DecodePicture(PictureKind kind, const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap) {
    PictureVerdict v;
    try {
        v.decoded = Decode(kind, data, size, pixels, bitmap);
    } catch (const PngError& e) {
        v.failure = e.what();
    }
    if (v.decoded) {
        v.width = bitmap.Width;
        v.height = bitmap.Height;
    }
    return v;
}

std::pair<int32_t, int32_t> StatedPictureSize(PictureKind kind, const uint8_t* d, size_t n) {
    auto be = [&](size_t at) { return static_cast<int32_t>(d[at] << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3]); };
    auto le = [&](size_t at) { return static_cast<int32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | d[at + 3] << 24); };
    switch (kind) {
        case PictureKind::Png:
            // The IHDR chunk comes first: width and height at 16 and 20.
            if (n >= 24 && std::equal(d + 12, d + 16, "IHDR")) return {be(16), be(20)};
            break;
        case PictureKind::Bmp:
            if (n >= 26) return {le(18), le(22) < 0 ? -le(22) : le(22)};
            break;
        case PictureKind::Jpeg: {
            // Markers up to the first start of frame (SOF0..SOF15 but DHT, JPG and DAC).
            size_t i = 2;
            while (i + 9 <= n && d[i] == 0xFF) {
                const uint8_t m = d[i + 1];
                const size_t length = static_cast<size_t>(d[i + 2] << 8 | d[i + 3]);
                if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
                    return {d[i + 7] << 8 | d[i + 8], d[i + 5] << 8 | d[i + 6]};
                if (length < 2) break;
                i += 2 + length;
            }
            break;
        }
        case PictureKind::Unknown:
            break;
    }
    return {0, 0};
}

void NoteCover(TForm1& form, const std::string& mime, int64_t bytes, std::optional<int64_t> offset, int32_t width,
               int32_t height, bool shown) {
    Summary& s = form.Facts.summary;
    if (s.cover) return;
    CoverFacts c;
    c.mime = mime;
    c.bytes = bytes;
    c.offset = offset;
    c.width = width;
    c.height = height;
    c.shown = shown;
    s.cover = std::move(c);
}

void NotePictureProblem(TForm1& form, const char* code, std::string message) {
    form.Facts.AddProblem(code, std::nullopt, std::move(message));
}

namespace {

// A picture that is not shown: its type refused, or its bytes not those of its type.
void NoteRefused(TForm1& form, const std::string& typeText, int64_t bytes, std::optional<int64_t> offset,
                 const char* code, const std::string& message) {
    NoteCover(form, typeText, bytes, offset, 0, 0, false);
    NotePictureProblem(form, code, message);
}

}  // namespace

void ShowPicture(TForm1& form, int32_t count, const std::string& typeText) {
    const PictureKind kind = PictureKindOf(typeText);
    if (kind == PictureKind::Unknown) {
        NoteRefused(form, typeText, count, form.InputFile.Position(), "picture_unknown_type",
                    "image d'un type inconnu : « " + typeText + " »");
        form.InputFile.Skip(count);
        form.host.ShowMessage("Type image inconnu:" + typeText);
        return;
    }
    // The frame's text fields ran past its end: the picture cannot be read.
    if (count < 0) throw IoError("Lecture au-delà de la fin du fichier");
    // The frame readers never pass more; no buffer is made by a larger size.
    if (count > form.PictureBytesLimit) {
        NoteBeyondLimit(form, kind, typeText, count);
        form.InputFile.Skip(count);
        form.host.ShowMessage(PictureTooLarge(form.PictureBytesLimit));
        return;
    }

    TInputFile& file = form.InputFile;
    const int64_t offset = file.Position();
    // Without pixels, a single-scan JPEG's verdict is in its first bytes:
    // the rest is passed over, not read.
    constexpr int32_t kJpegPrefix = 16 << 10;
    if (!form.Form2.PixelsWanted && kind == PictureKind::Jpeg && count > kJpegPrefix) {
        const int64_t end = file.Position() + count;
        if (end > file.Size()) throw IoError("Lecture au-delà de la fin du fichier");  // as the whole read would
        std::vector<uint8_t> picture(static_cast<size_t>(kJpegPrefix));
        file.Read(picture.data(), kJpegPrefix);
        const KindEntry& entry = EntryOf(kind);
        TBitmap bitmap;
        if (std::equal(entry.signature, entry.signature + entry.signatureLength, picture.begin())) {
            std::optional<bool> decoded;
            try {
                decoded = JpegVerdictFromPrefix(picture.data(), picture.size(), bitmap);
            } catch (...) {
                decoded = false;  // as a failure of the whole decode is taken
            }
            if (decoded) {
                file.Seek(end);
                NoteDecoded(form, typeText, count, offset, *decoded ? &bitmap : nullptr);
                if (*decoded) form.Form2.SetPicture(std::move(bitmap), count);
                form.Form2.Show();
                return;
            }
        }
        picture.resize(static_cast<size_t>(count));
        file.Read(picture.data() + kJpegPrefix, count - kJpegPrefix);
        ShowPicture(form, std::move(picture), typeText, offset);
        return;
    }

    // A limit raised to hundreds of megabytes: nothing is allocated for
    // bytes that the file does not hold.
    if (count > file.Size() - file.Position()) throw IoError("Lecture au-delà de la fin du fichier");
    std::vector<uint8_t> picture(static_cast<size_t>(count));
    file.Read(picture.data(), count);
    ShowPicture(form, std::move(picture), typeText, offset);
}

void ShowPicture(TForm1& form, std::vector<uint8_t> picture, const std::string& typeText) {
    ShowPicture(form, std::move(picture), typeText, std::nullopt);
}

void ShowPicture(TForm1& form, std::vector<uint8_t> picture, const std::string& typeText, std::optional<int64_t> offset) {
    const PictureKind kind = PictureKindOf(typeText);
    const auto bytes = static_cast<int64_t>(picture.size());
    if (kind == PictureKind::Unknown) {
        NoteRefused(form, typeText, bytes, offset, "picture_unknown_type", "image d'un type inconnu : « " + typeText + " »");
        form.host.ShowMessage("Type image inconnu:" + typeText);
        return;
    }
    const KindEntry& entry = EntryOf(kind);
    if (picture.size() < entry.signatureLength ||
        !std::equal(entry.signature, entry.signature + entry.signatureLength, picture.begin())) {
        NoteRefused(form, typeText, bytes, offset, "picture_type_mismatch",
                    "les octets de l'image ne sont pas ceux d'une image « " + typeText + " »");
        form.host.ShowMessage(entry.mismatch);
        return;
    }

    // The decoders read the picture where it was read to: nothing is written
    // to disk for it, so nothing can be left behind, however the analysis ends.
    bool decoded = false;
    try {
        // The verdict first, without pixels (the same verdict, at the cost of
        // the bytes the picture holds); the pixels when they are looked at.
        TBitmap bitmap;
        if (DecodePicture(kind, picture.data(), picture.size(), false, bitmap).decoded) {
            decoded = true;
            NoteDecoded(form, typeText, bytes, offset, &bitmap);
            if (!form.Form2.PixelsWanted) {
                form.Form2.SetPicture(std::move(bitmap), bytes);
            } else {
                const int32_t w = bitmap.Width, h = bitmap.Height;
                form.Form2.SetPendingPicture(std::move(bitmap), bytes, [kind, w, h, picture = std::move(picture)] {
                    TBitmap pixels;
                    try {
                        if (DecodePicture(kind, picture.data(), picture.size(), true, pixels).decoded &&
                            pixels.Width == w && pixels.Height == h)
                            return pixels;
                    } catch (...) {
                    }
                    // Never seen: the verdicts with and without pixels agree. The size stays, in white.
                    return WhiteBitmap(w, h);
                });
            }
        }
    } catch (...) {
        // An undecodable picture is not reported: the window keeps what it showed.
    }
    if (!decoded) NoteDecoded(form, typeText, bytes, offset, nullptr);
    form.Form2.Show();
}

namespace {

void NoteDecoded(TForm1& form, const std::string& typeText, int64_t bytes, std::optional<int64_t> offset,
                 const TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty()) {
        NoteCover(form, typeText, bytes, offset, 0, 0, false);
        NotePictureProblem(form, "picture_undecodable", "l'image « " + typeText + " » ne se décode pas");
        return;
    }
    NoteCover(form, typeText, bytes, offset, bitmap->Width, bitmap->Height, true);
}

// A picture over the size limit is not taken, but the cover still tells its
// size, from its first bytes.
void NoteBeyondLimit(TForm1& form, PictureKind kind, const std::string& typeText, int32_t count) {
    NotePictureProblem(form, "picture_over_limit",
                       "image de " + std::to_string(count) + " octets, au-delà de la limite : non affichée");
    if (form.Facts.summary.cover) return;
    TInputFile& file = form.InputFile;
    const int64_t at = file.Position();
    const int64_t n = std::min<int64_t>({count, int64_t{64} << 10, file.Size() - at});
    std::vector<uint8_t> head(static_cast<size_t>(std::max<int64_t>(n, 0)));
    if (!head.empty()) file.Read(head.data(), static_cast<int32_t>(head.size()));
    file.Seek(at);
    const auto [w, h] = StatedPictureSize(kind, head.data(), head.size());
    NoteCover(form, typeText, count, at, w, h, false);
}

}  // namespace

}  // namespace sondeur
